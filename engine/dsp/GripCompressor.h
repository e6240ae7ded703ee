#pragma once

#include "engine/dsp/ChannelPlan.h"
#include "engine/dsp/SlopeDetector.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

// The fast peak compressor behind Grip: feed-forward, one envelope for all linked channels,
// quadratic soft knee, 0.01 ms attack and a Grip-dependent release. Runs on the 8x buffer.
class GripCompressor
{
public:
    // Linked channels beyond this many are neither detected nor reduced (the largest layout has 15).
    static constexpr int maxLinkedChannels = 16;

    GripCompressor();

    void prepare (double newSampleRate8x, const ChannelPlan& plan);
    void reset() noexcept;

    // grip is Grip / 100 and is not clamped. Call once per block before process.
    void setParameters (float grip, float ceilingDb) noexcept;

    // With a companion, a second envelope recursion runs in the same loop, so that the two serial
    // chains overlap: companionOutput[i] = companion->step (companionInput[i]) for every sample,
    // linked channels or not. With no companionInput it reads the linked channels' largest
    // magnitude before the gain, which Grip measures anyway (0 where none is linked).
    void process (juce::AudioBuffer<double>& buffer8x, int numSamples, SlopeDetector::Follower* companion = nullptr,
                  const double* companionInput = nullptr, double* companionOutput = nullptr) noexcept;

    // The same with the C library's log10 and pow per sample: the reference the fast form is
    // checked against (outputs within 1e-12, readouts within 1e-9 dB).
    void processPlain (juce::AudioBuffer<double>& buffer8x, int numSamples) noexcept;

    // The static curve alone: gain reduction in dB for a peak level in dB.
    double computeOvershoot (double levelDb) const noexcept;

    // Largest gain reduction applied since the last clearMaxGainReduction (dB, >= 0).
    float getMaxGainReductionDb() const noexcept { return maxGainReductionDb; }
    void clearMaxGainReduction() noexcept { maxGainReductionDb = 0.0f; }

    double getEnvelopeDb() const noexcept { return envelopeDb; }
    int getNumChannels() const noexcept { return numChannels; }
    double getThresholdDb() const noexcept { return thresholdDb; }
    double getKneeWidthDb() const noexcept { return kneeWidthDb; }

private:
    // The envelope loop is serial; detection and gain run as vectorisable passes over chunks.
    static constexpr int chunkSize = 256;

    double sampleRate8x = 384000.0;
    int numChannels = 2;
    std::array<int, maxLinkedChannels> linkedChannels {};
    int numLinkedChannels = 0;

    double thresholdDb = 0.0;
    double knee = 0.8;
    double kneeWidthDb = 4.8;
    double kneeLowerDb = -2.4;
    double kneeUpperDb = 2.4;
    double releaseCoefficient = 0.0;
    double attackCoefficient = 0.0;

    // Peaks at or below this read below the knee for certain, so their logarithm is skipped;
    // negative when that shortcut cannot be proven for the current threshold.
    double belowKneePeak = -1.0;

    double envelopeDb = 0.0;
    float maxGainReductionDb = 0.0f;

    // overshoot[i]: 0 for peaks surely below the knee, else computeOvershoot (level[i]).
    void staticCurve (const double* peak, const double* level, double* overshoot, int n) const noexcept;

    int takeChannels (juce::AudioBuffer<double>& buffer8x, std::array<double*, maxLinkedChannels>& channels) const noexcept;

    std::array<double, chunkSize> peakScratch {};
    std::array<double, chunkSize> levelScratch {};
    std::array<double, chunkSize> gainScratch {};
};
