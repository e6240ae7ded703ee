#pragma once

#include "engine/dsp/OversamplingStage2x.h"

#include <juce_audio_basics/juce_audio_basics.h>

// Raises a block to eight times the host rate through three two-times stages (host ↔ 2x ↔ 4x ↔ 8x)
// and brings it back through the same stages in reverse. The 2x, 4x and 8x signals live in buffers
// of its own; the processor works on the 8x buffer between the two directions.
class Oversampler8x
{
public:
    Oversampler8x();

    // Allocates the buffers (numChannels × 2, 4 and 8 × blockSize) and clears every history.
    void prepare (double sampleRate, int blockSize, int numChannels);
    void reset() noexcept;

    // Host block → 2x → 4x → 8x buffer, first numChannels channels; returns 8 × numSamples.
    int processUp (const juce::AudioBuffer<double>& input, int numSamples) noexcept;
    // 8x buffer → 4x → 2x → output's first numChannels channels (numSamples samples).
    void processDown (juce::AudioBuffer<double>& output, int numSamples) noexcept;

    juce::AudioBuffer<double>& getBuffer2x() noexcept { return buffer2x; }
    juce::AudioBuffer<double>& getBuffer4x() noexcept { return buffer4x; }
    juce::AudioBuffer<double>& getBuffer8x() noexcept { return buffer8x; }
    const juce::AudioBuffer<double>& getBuffer8x() const noexcept { return buffer8x; }

    OversamplingStage2x& getStage1() noexcept { return stage1; } // host ↔ 2x, 65 taps
    OversamplingStage2x& getStage2() noexcept { return stage2; } // 2x ↔ 4x, 49 taps
    OversamplingStage2x& getStage3() noexcept { return stage3; } // 4x ↔ 8x, 33 taps

    // The same kernels for all three stages.
    void setInstructionSet (OversamplingStage2x::InstructionSet set) noexcept;

    int getLatencySamples() const noexcept { return latency; }
    int getNumChannels() const noexcept { return numChannels; }
    int getBlockSize() const noexcept { return blockSize; }
    double getRate8x() const noexcept { return rate8x; }

    // The three stages' tables.
    static const double stage1Taps[65];
    static const double stage2Taps[49];
    static const double stage3Taps[33];

private:
    OversamplingStage2x stage1, stage2, stage3;
    juce::AudioBuffer<double> buffer2x, buffer4x, buffer8x;
    int latency = 3; // round (3.375) host samples
    double rate8x = 0.0;
    int numChannels = 0;
    int blockSize = 0;
};
