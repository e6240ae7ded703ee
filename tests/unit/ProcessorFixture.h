/*
 * Creates processors for a given wrapper type, sets their layout and parameters, and drives them
 * with seeded noise in host-sized blocks under a transport whose state the test sets. A processor
 * has to be prepared by the test before processInBlocks is called.
 */
#pragma once

#include "engine/PluginProcessor.h"

#include <memory>
#include <random>

// Builds processors the way a host does, and fills buffers with reproducible programme-like noise.
namespace ProcessorFixture
{
inline std::unique_ptr<PluginProcessor> makeProcessor (juce::AudioProcessor::WrapperType wrapper
                                                       = juce::AudioProcessor::wrapperType_VST3)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (wrapper);
    auto processor = std::make_unique<PluginProcessor>();
    // The type is a setting that outlives this call, so it is put back for processors made
    // elsewhere.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return processor;
}

inline bool setLayout (juce::AudioProcessor& processor, const juce::AudioChannelSet& set)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    return processor.setBusesLayout (layout);
}

inline void setParameter (PluginProcessor& processor, const juce::String& id, float plainValue)
{
    auto* parameter = processor.valueTreeState.getParameter (id);
    // The host-facing setter takes a normalised value from 0 to 1, hence the conversion from plain
    // units such as dB.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

template <typename Sample>
void fillNoise (juce::AudioBuffer<Sample>& buffer, double amplitude, unsigned seed)
{
    // Channels are filled one after another from a single generator, so a different length also
    // changes the noise of the second channel.
    std::mt19937 random (seed);
    std::uniform_real_distribution<double> uniform (-amplitude, amplitude);
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, (Sample) uniform (random));
}

// Runs a long buffer through the processor in host blocks of the given size.
template <typename Sample>
void processInBlocks (juce::AudioProcessor& processor, juce::AudioBuffer<Sample>& audio, int blockSize)
{
    juce::MidiBuffer midi;
    for (int start = 0; start < audio.getNumSamples(); start += blockSize)
    {
        // The last block may be shorter: 48000 samples at 256 give 187 full blocks and one of 128.
        const int n = std::min (blockSize, audio.getNumSamples() - start);
        // Refers to the memory of audio without copying, so the output replaces the input in
        // place.
        juce::AudioBuffer<Sample> block (audio.getArrayOfWritePointers(), audio.getNumChannels(), start, n);
        processor.processBlock (block, midi);
    }
}

// A play head that reports a fixed transport state.
struct FixedPlayHead final : juce::AudioPlayHead
{
    bool playing = false;
    std::optional<double> bpm;
    bool hasPosition = true;

    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! hasPosition)
            return {};
        PositionInfo info;
        info.setIsPlaying (playing);
        // Without a value the tempo is left out of the position rather than reported as 0.
        if (bpm)
            info.setBpm (*bpm);
        return info;
    }
};
} // namespace ProcessorFixture
