/*
 * Turns a bundle path into a running VST3 instance and gives the tools name-based access to its
 * layouts and parameters. Loading scans the path for module classes, keeps the first description
 * and instantiates it; that description can be passed to instantiate again for further instances.
 * Failures come back as a null result, an empty optional, false or an error text, so callers check
 * before going on.
 */
#include "BundleLoader.h"

#include <filesystem>

namespace BundleLoader
{
const std::vector<NamedLayout>& namedLayouts()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<NamedLayout> layouts {
        { "mono", juce::AudioChannelSet::mono() },
        { "stereo", juce::AudioChannelSet::stereo() },
        { "lcr", juce::AudioChannelSet::createLCR() },
        { "quad", juce::AudioChannelSet::quadraphonic() },
        { "5.1", juce::AudioChannelSet::create5point1() },
        { "7.1", juce::AudioChannelSet::create7point1() },
        { "5.1.2", juce::AudioChannelSet::create5point1point2() },
        { "5.1.4", juce::AudioChannelSet::create5point1point4() },
        { "7.1.2", juce::AudioChannelSet::create7point1point2() },
        { "7.1.4", juce::AudioChannelSet::create7point1point4() },
        { "9.1.6", juce::AudioChannelSet::create9point1point6() },
    };
    return layouts;
}

// Letter case is ignored: "LCR" and "lcr" give the same set. An unknown or empty name gives no
// value.
std::optional<juce::AudioChannelSet> layoutFromName (const juce::String& name)
{
    for (const auto& layout : namedLayouts())
        if (layout.name.equalsIgnoreCase (name))
            return layout.set;
    return std::nullopt;
}

std::unique_ptr<juce::AudioPluginInstance> instantiate (const juce::PluginDescription& description,
                                                        double sampleRate, int blockSize, juce::String& error)
{
    juce::VST3PluginFormat vst3;
    return vst3.createInstanceFromDescription (description, sampleRate, blockSize, error);
}

LoadedPlugin load (const juce::String& path, double sampleRate, int blockSize)
{
    // Paths such as ".../Contents/x86_64-linux/../.." name the bundle too.
    std::error_code ignored;
    // The error_code overload reports failure as an empty path instead of throwing, and the path
    // is then used as given.
    const auto canonical = std::filesystem::weakly_canonical (std::filesystem::path (path.toStdString()), ignored);
    const auto bundlePath = canonical.empty() ? path : juce::String (canonical.string());

    LoadedPlugin loaded;
    juce::VST3PluginFormat vst3;
    juce::OwnedArray<juce::PluginDescription> found;
    vst3.findAllTypesForFile (found, bundlePath);
    if (found.isEmpty())
    {
        loaded.error = "no VST3 module in " + bundlePath;
        return loaded;
    }

    // Copied because the array deletes its descriptions on return. It stays filled even if
    // instantiation fails.
    loaded.description = *found[0];
    juce::String error;
    loaded.instance = instantiate (loaded.description, sampleRate, blockSize, error);
    if (loaded.instance == nullptr)
        loaded.error = "cannot instantiate: " + error;
    return loaded;
}

bool setMainLayout (juce::AudioPluginInstance& plugin, const juce::AudioChannelSet& set)
{
    juce::AudioProcessor::BusesLayout buses;
    buses.inputBuses.add (set);
    buses.outputBuses.add (set);
    return plugin.setBusesLayout (buses);
}

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& id)
{
    // JUCE's wrapper publishes the 31-bit hash of the string ID as the VST3 parameter ID.
    const auto vst3Id = juce::String (static_cast<juce::uint32> (id.hashCode()) & 0x7fffffffu);
    for (auto* p : plugin.getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (p))
            if (hosted->getParameterID() == vst3Id || hosted->getParameterID() == id)
                return p;
    return nullptr;
}
} // namespace BundleLoader
