/*
 * Finds the built VST3 bundle, creates a plugin instance from it and lets tests set parameters by
 * name and run audio through it in blocks. A test calls load, then setPlain for its settings, then
 * prepareToPlay on the instance, then render, which overwrites the buffer with the output. The
 * caller owns the instance, and nothing is shared between two loads.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

// Loads the built bundle as a host does, through JUCE's VST3 hosting.
namespace BundleFixture
{
inline juce::File bundle()
{
    // Follows a symbolic link to the real bundle; a path that is no link comes back unchanged.
    return juce::File (Q58_BUNDLE_PATH).getLinkedTarget();
}

inline std::unique_ptr<juce::AudioPluginInstance> load (double sampleRate = 48000.0, int blockSize = 512)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundle().getFullPathName());
    // An unreadable bundle gives null, so callers test the result.
    if (found.isEmpty())
        return nullptr;
    juce::String error;
    return format.createInstanceFromDescription (*found[0], sampleRate, blockSize, error);
}

inline juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* p : plugin.getParameters())
        if (p->getName (100) == name)
            return p;
    return nullptr;
}

inline void setPlain (juce::AudioPluginInstance& plugin, const juce::String& name, const juce::String& text)
{
    auto* p = parameterNamed (plugin, name);
    // A failed ASSERT leaves this helper, not the calling test.
    ASSERT_NE (p, nullptr) << name;
    p->setValueNotifyingHost (p->getValueForText (text));
}

template <typename Sample>
void render (juce::AudioPluginInstance& plugin, juce::AudioBuffer<Sample>& audio, int blockSize)
{
    juce::MidiBuffer midi;
    for (int start = 0; start < audio.getNumSamples(); start += blockSize)
    {
        // The last block may be shorter than blockSize.
        const int n = std::min (blockSize, audio.getNumSamples() - start);
        juce::AudioBuffer<Sample> block (audio.getArrayOfWritePointers(), audio.getNumChannels(), start, n);
        plugin.processBlock (block, midi);
    }
}
} // namespace BundleFixture
