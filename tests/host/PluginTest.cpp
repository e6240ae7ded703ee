// The built bundle as a host sees it: description, parameters, layouts, latency and audio.

#include "host/BundleFixture.h"

#include <random>

using namespace BundleFixture;

namespace
{
// Repeatable noise: the same arguments give the same buffer. Values are drawn as double and
// narrowed last, one channel after the other, so the float version is the rounded double version.
template <typename Sample>
juce::AudioBuffer<Sample> noise (int channels, int samples, double amplitude, unsigned seed)
{
    juce::AudioBuffer<Sample> buffer (channels, samples);
    std::mt19937 random (seed);
    std::uniform_real_distribution<double> uniform (-amplitude, amplitude);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (ch, i, (Sample) uniform (random));
    return buffer;
}

// Asks for one input and one output bus of the same set and returns whether the plugin accepted
// it.
bool setLayout (juce::AudioPluginInstance& plugin, const juce::AudioChannelSet& set)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    return plugin.setBusesLayout (layout);
}
} // namespace

TEST (Plugin, Description)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundle().getFullPathName());
    // The factory holds three classes, but JUCE lists just the audio effect class as a plugin, so
    // one description is expected.
    ASSERT_EQ (found.size(), 1);
    const auto& d = *found[0];
    EXPECT_EQ (d.name, "Q58 Dravo");
    EXPECT_EQ (d.manufacturerName, "Fennoq Trevane");
    EXPECT_EQ (d.version, "1.0.4");
    EXPECT_EQ (d.category, "Fx|Dynamics|Surround");
    EXPECT_FALSE (d.isInstrument);
}

TEST (Plugin, ParametersAsTheHostSeesThem)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    // Name and default text in the host's parameter order. The position counts: index 7 is used
    // below as the bypass and index 9 as the meter.
    const std::pair<const char*, const char*> expected[] = {
        { "Gain", "0.0 dB" },      { "Composure", "50" }, { "Grip", "50" },   { "Energy", "50" },
        { "Foresight", "50" },     { "Ceiling", "-1.0 dB" }, { "Trim", "0.0 dB" }, { "Bypass", "OFF" },
        { "Match", "OFF" },        { "Gain Reduction", "0.000" },
    };
    const auto& parameters = plugin->getParameters();
    ASSERT_EQ (parameters.size(), 10);
    for (int i = 0; i < 10; ++i)
    {
        auto* p = parameters[i];
        SCOPED_TRACE (expected[i].first);
        EXPECT_EQ (p->getName (100), expected[i].first);
        // The default is a normalised value, so this checks the default and the plugin's text
        // conversion together.
        EXPECT_EQ (p->getText (p->getDefaultValue(), 100), expected[i].second);
        // The meter at index 9 is the one parameter a host may not automate.
        EXPECT_EQ (p->isAutomatable(), i != 9);
    }
    // Checks identity, not just the name: the host must have recognised the bypass flag on this
    // very parameter to switch it from its own bypass button.
    EXPECT_EQ (plugin->getBypassParameter(), parameters[7]);

    // Ranges, seen through the edit controller's own text conversion at both ends.
    auto* ceiling = parameters[5];
    // 0.0 and 1.0 are the ends of the normalised range, so their texts show the plain limits: -24
    // dB and 0 dB for the ceiling.
    EXPECT_EQ (ceiling->getText (0.0f, 100), "-24.0 dB");
    EXPECT_EQ (ceiling->getText (1.0f, 100), "0.0 dB");
    EXPECT_EQ (parameters[0]->getText (0.0f, 100), "-12.0 dB");
    EXPECT_EQ (parameters[6]->getText (1.0f, 100), "6.0 dB");
    EXPECT_EQ (parameters[1]->getText (1.0f, 100), "100");
    EXPECT_EQ (parameters[7]->getText (1.0f, 100), "ON");
    // The way back, from text to normalised value, which setPlain relies on.
    EXPECT_NEAR (parameters[7]->getValueForText ("ON"), 1.0f, 1e-6);
}

TEST (Plugin, LayoutsOfferedAndRefused)
{
    using S = juce::AudioChannelSet;
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    // All sets are tried in turn on one instance, so each request also tests the change from the
    // layout before it.
    for (const auto& set : { S::mono(), S::stereo(), S::createLCR(), S::quadraphonic(), S::create5point1(),
                             S::create7point1(), S::create5point1point2(), S::create5point1point4(),
                             S::create7point1point2(), S::create7point1point4(), S::create9point1point6() })
    {
        EXPECT_TRUE (setLayout (*plugin, set)) << set.getDescription();
        EXPECT_EQ (plugin->getMainBusNumInputChannels(), set.size());
    }
    // The channel count alone does not decide: LRS has three channels like the accepted LCR, and
    // 16 discrete channels are as many as 9.1.6, yet both are refused.
    for (const auto& set : { S::createLRS(), S::create7point0(), S::create6point1(), S::discreteChannels (16) })
        EXPECT_FALSE (setLayout (*plugin, set)) << set.getDescription();

    // Two sets that are each accepted on their own are refused as a pair, because input and output
    // must have the same layout.
    juce::AudioProcessor::BusesLayout mismatched;
    mismatched.inputBuses.add (S::create5point1());
    mismatched.outputBuses.add (S::stereo());
    EXPECT_FALSE (plugin->setBusesLayout (mismatched));
}

TEST (Plugin, LatencyTailAndMidi)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 512);
    EXPECT_EQ (plugin->getLatencySamples(), 3);
    EXPECT_DOUBLE_EQ (plugin->getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
    EXPECT_TRUE (plugin->supportsDoublePrecisionProcessing());

    // Prepares again with bypass on, so that a latency worked out during preparation would show a
    // difference. Hosts align tracks by this number, and a change with bypass would shift the
    // plugin's track.
    setPlain (*plugin, "Bypass", "ON");
    plugin->releaseResources();
    plugin->prepareToPlay (48000.0, 512);
    EXPECT_EQ (plugin->getLatencySamples(), 3);
    plugin->releaseResources();
}

// Renders noise with bypass on and demands each sample back unchanged. Sample and precision have
// to agree: double with doublePrecision, float with singlePrecision.
template <typename Sample>
void expectBypassIsIdentity (juce::AudioProcessor::ProcessingPrecision precision)
{
    auto plugin = load (44100.0, 256);
    ASSERT_NE (plugin, nullptr);
    setPlain (*plugin, "Bypass", "ON");
    // Gain and Trim are moved off 0 dB on purpose: if bypass still let either of them act, the
    // samples would change.
    setPlain (*plugin, "Gain", "6");
    setPlain (*plugin, "Trim", "-3");
    plugin->setProcessingPrecision (precision);
    plugin->prepareToPlay (44100.0, 256);

    auto audio = noise<Sample> (2, 256 * 20, 0.99, 17);
    // render works in place, so the input is copied first.
    const auto input = audio;
    render (*plugin, audio, 256);
    plugin->releaseResources();

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            ASSERT_EQ (audio.getSample (ch, i), input.getSample (ch, i)) << "channel " << ch << " sample " << i;
}

TEST (Plugin, BypassIsBitIdenticalAndUndelayed64)
{
    expectBypassIsIdentity<double> (juce::AudioProcessor::doublePrecision);
}

TEST (Plugin, BypassIsBitIdenticalAndUndelayed32)
{
    expectBypassIsIdentity<float> (juce::AudioProcessor::singlePrecision);
}

// Gain multiplies what enters the chain and Trim what leaves it, each by its single-precision factor.
TEST (Plugin, GainAndTrimAreExactFactors)
{
    // Each call loads a new instance and makes the same noise from the same seed, so the renders
    // differ by gain, trim and input scale alone and no state carries over from one to the next.
    auto renderWith = [] (const char* gain, const char* trim, double inputScale)
    {
        auto plugin = load (48000.0, 512);
        setPlain (*plugin, "Gain", gain);
        setPlain (*plugin, "Trim", trim);
        plugin->setProcessingPrecision (juce::AudioProcessor::doublePrecision);
        plugin->prepareToPlay (48000.0, 512);
        auto audio = noise<double> (2, 512 * 8, 0.05, 23);
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::multiply (audio.getWritePointer (ch), inputScale, audio.getNumSamples());
        render (*plugin, audio, 512);
        plugin->releaseResources();
        return audio;
    };
    // pow runs in float and the result is widened afterwards. For 4.5 dB that is 10^0.225, about
    // 1.679; the same power taken in double would differ in its last digits and break the exact
    // comparisons below.
    const auto factor = [] (float db) { return (double) std::pow (10.0f, db * 0.05f); };

    const auto reference = renderWith ("0", "0", 1.0);
    const auto gained = renderWith ("4.5", "0", 1.0);
    // Scales the input by hand by what Gain should apply, to compare with the render above.
    const auto prescaled = renderWith ("0", "0", factor (4.5f));
    const auto trimmed = renderWith ("0", "-2.5", 1.0);

    for (int ch = 0; ch < 2; ++ch)
    {
        for (int i = 0; i < reference.getNumSamples(); ++i)
        {
            // Equal output shows that Gain acts ahead of the whole chain: raising the parameter
            // and raising the input cannot be told apart.
            ASSERT_EQ (gained.getSample (ch, i), prescaled.getSample (ch, i));
            // Trim is the last step, so the untrimmed output times its factor, about 0.75 for -2.5
            // dB, must match to the last bit.
            ASSERT_EQ (trimmed.getSample (ch, i), reference.getSample (ch, i) * factor (-2.5f));
        }
    }
}
