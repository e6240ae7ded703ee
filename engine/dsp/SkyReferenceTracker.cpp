/*
 * Follows the power of a set of linked channels with two one-pole averages: a K-weighted one with
 * an adjustable time constant and an unweighted one fixed at 50 ms. process feeds per-sample sums
 * of squares from limitedSquareSums into both, and the getters convert the averages to decibels.
 * adaptTau and setTau leave the averages alone; they publish a new coefficient through an atomic,
 * which process picks up on its next call.
 */
#include "engine/dsp/SkyReferenceTracker.h"

#include "engine/measurement/KWeightingKernels.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr double silencePower = 1.0e-20;

    // Step size with which an average covers about 63 % of a jump in the given number of samples:
    // 2400 samples, or 50 ms at 48 kHz, give about 0.000417. Zero or less gives 1, which follows
    // the input directly.
    double onePoleCoefficient (double samples) noexcept
    {
        return samples > 0.0 ? 1.0 - std::exp (-1.0 / samples) : 1.0;
    }
}

SkyReferenceTracker::SkyReferenceTracker()
{
    prepare (sampleRate, ChannelPlan {});
}

void SkyReferenceTracker::prepare (double newSampleRate, const ChannelPlan& plan)
{
    sampleRate = newSampleRate;
    channels = plan.linkedChannels;
    filters.assign (channels.size(), KWeightingFilter {});
    for (auto& filter : filters)
        filter.prepare (sampleRate);
    takenChannels.assign (channels.size(), 0);
    takenFilters.assign (channels.size(), nullptr);
    takenInputs.assign (channels.size(), nullptr);
    invChannels = channels.empty() ? 0.0 : 1.0 / static_cast<double> (channels.size());

    updateCoefficient();
    // Guarded like the other coefficients: an unprepared rate must not make the follower diverge.
    coefficient50 = sampleRate > 0.0 ? onePoleCoefficient (sampleRate * 0.05) : 1.0;
    // These two act once per adaptTau call, not per sample: about 9.5 % of the remaining distance
    // when tau falls and 2.5 % when it rises. The glide speed thus depends on how often adaptTau
    // is called.
    fallCoefficient = sampleRate > 0.0 ? 1.0 - std::exp (-0.1) : 1.0;
    riseCoefficient = sampleRate > 0.0 ? 1.0 - std::exp (-0.025) : 1.0;

    reset();
}

void SkyReferenceTracker::reset() noexcept
{
    for (auto& filter : filters)
        filter.reset();
    weightedPower = 0.0;
    plainPower50 = 0.0;
    tau.store (1.0, std::memory_order_relaxed);
    tauTarget.store (1.0, std::memory_order_relaxed);
    // Matches the tau of 1 second stored above, for which the length in samples equals the sample
    // rate.
    tauCoefficient.store (sampleRate > 0.0 ? onePoleCoefficient (sampleRate) : 1.0, std::memory_order_relaxed);
}

void SkyReferenceTracker::adaptTau (float slopeLong, float foresight) noexcept
{
    // Non-finite arguments count as 0 so that the time constant can never become NaN.
    const double slope = std::isfinite (slopeLong) ? std::abs (static_cast<double> (slopeLong)) : 0.0;
    // NaN fails the comparison and gives 0; values above 1 count as 1.
    const double f = foresight > 0.0f ? std::min (static_cast<double> (foresight), 1.0) : 0.0;

    // Steeper slopes shorten the time constant: a slope of 80 gives r = 0.5, and a foresight of
    // 0.5 then moves the target halfway from 1, to 0.75. The 0.25 floor avoids dividing by zero on
    // a flat slope.
    const double r = juce::jlimit (minTau, maxTau, 1.0 / std::max (slope / 40.0, 0.25));
    const double target = (r - 1.0) * f + 1.0;
    tauTarget.store (target, std::memory_order_relaxed);

    double t = tau.load (std::memory_order_relaxed);
    t += (target - t) * (t > target ? fallCoefficient : riseCoefficient);
    tau.store (juce::jlimit (minTau, maxTau, t), std::memory_order_relaxed);

    updateCoefficient();
}

void SkyReferenceTracker::updateCoefficient() noexcept
{
    const double t = tau.load (std::memory_order_relaxed);
    tauCoefficient.store (sampleRate > 0.0 && t > 0.0 ? onePoleCoefficient (sampleRate * t) : 1.0,
                          std::memory_order_relaxed);
}

void SkyReferenceTracker::setTau (float seconds) noexcept
{
    if (std::isnan (seconds))
        return; // nothing sensible to clamp

    const float v = juce::jlimit (0.3f, 3.0f, seconds);
    if (juce::approximatelyEqual (getTau(), static_cast<double> (v)))
        return;

    // Tau and its target are set together, so the value takes effect without a glide.
    tau.store (v, std::memory_order_relaxed);
    tauTarget.store (v, std::memory_order_relaxed);
    updateCoefficient();
}

void SkyReferenceTracker::process (const juce::AudioBuffer<double>& buffer, int numSamples) noexcept
{
    const int available = buffer.getNumChannels();
    if (channels.empty() || available < 1 || numSamples < 1)
        return;

    // Read once, so a change made during the call waits for the next one.
    const double weightedCoefficient = tauCoefficient.load (std::memory_order_relaxed);
    double weighted = weightedPower;
    double plain = plainPower50;

    // The listed channels the buffer has, in list order: the per-sample sums add them so.
    int numTaken = 0;
    // The pointers are gathered afresh on each call because the buffer's channel count may differ
    // between calls.
    for (size_t k = 0; k < channels.size(); ++k)
        if (channels[k] < available)
        {
            takenChannels[(size_t)numTaken] = channels[k];
            takenFilters[(size_t)numTaken++] = &filters[k];
        }

    // Over short chunks, so the filters run side by side with their states in registers.
    for (int start = 0; start < numSamples; start += chunkSize)
    {
        const int n = std::min (chunkSize, numSamples - start);
        for (int k = 0; k < numTaken; ++k)
            takenInputs[(size_t)k] = buffer.getReadPointer (takenChannels[(size_t)k], start);
        KWeightingKernels::limitedSquareSums (takenFilters.data(), takenInputs.data(), numTaken, sampleLimit,
                                              plainSums.data(), weightedSums.data(), n);

        for (int i = 0; i < n; ++i)
        {
            // The mean is over all planned channels, so one that the buffer lacks counts as
            // silence: one of two present gives half the power.
            weighted += (invChannels * weightedSums[(size_t) i] - weighted) * weightedCoefficient;
            plain += (invChannels * plainSums[(size_t) i] - plain) * coefficient50;
        }
    }

    weightedPower = weighted;
    plainPower50 = plain;
}

float SkyReferenceTracker::getWeightedLoudness() const noexcept
{
    // The threshold keeps zero away from log10. The 0.691 is the offset from the K-weighted
    // loudness standard: a power of 0.01 reads -20.691.
    return static_cast<float> (weightedPower <= silencePower ? -140.0 - 0.691
                                                             : 10.0 * std::log10 (weightedPower) - 0.691);
}

float SkyReferenceTracker::getUnweightedLevel() const noexcept
{
    return static_cast<float> (plainPower50 <= silencePower ? -140.0 : 10.0 * std::log10 (plainPower50));
}
