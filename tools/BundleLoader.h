#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <optional>
#include <vector>

// Loading a VST3 bundle through JUCE's hosting and the host-side helpers the offline tools share.
namespace BundleLoader
{
struct NamedLayout
{
    juce::String name;
    juce::AudioChannelSet set;
};

// Every layout the module is built for, by the names the tools take on their command lines.
const std::vector<NamedLayout>& namedLayouts();
std::optional<juce::AudioChannelSet> layoutFromName (const juce::String& name);

struct LoadedPlugin
{
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::PluginDescription description;
    juce::String error; // set when instance is null
};

// The first module class in the bundle, instantiated at the given rate and block size.
LoadedPlugin load (const juce::String& bundlePath, double sampleRate, int blockSize);

// A fresh instance of a class loaded before.
std::unique_ptr<juce::AudioPluginInstance> instantiate (const juce::PluginDescription& description,
                                                        double sampleRate, int blockSize, juce::String& error);

// The same set on the main input and output bus; false when the module refuses it.
bool setMainLayout (juce::AudioPluginInstance& plugin, const juce::AudioChannelSet& set);

// A hosted parameter by the module's string ID (or the VST3 ID JUCE's wrapper derives from it).
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& id);
} // namespace BundleLoader
