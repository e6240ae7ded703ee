#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// The last gain stage before downsampling: a memoryless soft-knee clipper at the Ceiling, per
// sample and per channel, LFE included. Above the knee every sample lands exactly on the ceiling.
class CeilingSoftClipper
{
public:
    static constexpr double kneeWidthDb = 0.2;

    CeilingSoftClipper() noexcept { updateKnee(); }

    void setThreshold (float dB) noexcept;
    void updateKnee() noexcept;

    // Every channel of the buffer. Returns the largest magnitude left in it (0 for no samples),
    // which the clipper's own scan mostly knows already.
    // knownPeaks, where given, holds each channel's largest magnitude, or a negative value where
    // the clipper is to measure it.
    double process (juce::AudioBuffer<double>& buffer, int numSamples, const double* knownPeaks = nullptr) noexcept;

    float getThresholdDb() const noexcept { return thresholdDb; }
    double getKneeLowerDb() const noexcept { return kneeLower; }
    double getKneeUpperDb() const noexcept { return kneeUpper; }

private:
    float thresholdDb = -1.0f;
    double kneeLower = 0.0;
    double kneeUpper = 0.0;
    double kneeScale = 1.0;

    // Magnitudes at or below this are left alone for certain (silence, or below the knee),
    // which lets quiet channels skip the logarithm.
    double passMagnitude = 0.0;
};
