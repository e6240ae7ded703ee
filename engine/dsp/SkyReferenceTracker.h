#pragma once

#include "engine/dsp/ChannelPlan.h"
#include "engine/measurement/KWeightingFilter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <vector>

// The sky reference: one-pole mean-square followers over the linked channels at the host rate.
// The K-weighted one, with an adaptive 0.3 … 3 s time constant, is the sky loudness that sets the
// Composure target's base; the plain one, at 50 ms, is the level that opens the target.
class SkyReferenceTracker
{
public:
    SkyReferenceTracker();

    // One K-weighting filter per linked channel of the plan; ends with reset().
    void prepare (double sampleRate, const ChannelPlan& plan);

    // Filter states and powers to 0, time constant back to 1 s.
    void reset() noexcept;

    // Once per block, before process(), with the long slope the SlopeDetector left in the previous
    // block and foresight = Foresight / 100: retargets and glides the time constant.
    void adaptTau (float slopeLong, float foresight) noexcept;

    // The host-rate block after Gain.
    void process (const juce::AudioBuffer<double>& buffer, int numSamples) noexcept;

    // Message thread: sets the time constant (clamped to 0.3 … 3 s), which the next adaptTau
    // glides on from. A value equal to the current one changes nothing.
    void setTau (float seconds) noexcept;

    void updateCoefficient() noexcept;

    // 10·log10 of the K-weighted power - 0.691; -140.691 for silence.
    float getWeightedLoudness() const noexcept;

    // 10·log10 of the plain 50 ms power; -140 for silence.
    float getUnweightedLevel() const noexcept;

    double getTau() const noexcept { return tau.load (std::memory_order_relaxed); }
    double getTauTarget() const noexcept { return tauTarget.load (std::memory_order_relaxed); }
    double getTauCoefficient() const noexcept { return tauCoefficient.load (std::memory_order_relaxed); }
    double getCoefficient50() const noexcept { return coefficient50; }

    static constexpr double minTau = 0.30000001192092896; // 0.3f widened
    static constexpr double maxTau = 3.0;

    // Samples beyond ±1e100 (+2000 dBFS) are held there: their squares would overflow to infinity
    // and leave both powers NaN for good. No real signal comes near.
    static constexpr double sampleLimit = 1.0e100;

private:
    double sampleRate = 48000.0;
    std::vector<KWeightingFilter> filters; // filter k belongs to channels[k]
    std::vector<int> channels;
    // Per block: the listed channels the buffer has, their filters and read pointers.
    std::vector<int> takenChannels;
    std::vector<KWeightingFilter*> takenFilters;
    std::vector<const double*> takenInputs;
    double invChannels = 0.0;
    double weightedPower = 0.0;
    double plainPower50 = 0.0;
    double coefficient50 = 0.0;
    double fallCoefficient = 0.0;
    double riseCoefficient = 0.0;

    // setTau writes these from the message thread; the next block overwrites them.
    std::atomic<double> tau { 1.0 };
    std::atomic<double> tauTarget { 1.0 };
    std::atomic<double> tauCoefficient { 0.0 };

    static constexpr int chunkSize = 256;
    std::array<double, chunkSize> plainSums {}, weightedSums {};
};
