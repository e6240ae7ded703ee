/*
 * Limits level in decibels with settings derived once per threshold change. setThreshold stores
 * the ceiling and has updateKnee recompute the knee edges and the pass magnitude. process then
 * uses the pass magnitude to skip whole channels and single samples before paying for a logarithm.
 */
#include "engine/dsp/CeilingSoftClipper.h"

#include "engine/dsp/PeakKernels.h"

#include <algorithm>
#include <cmath>

void CeilingSoftClipper::setThreshold (float dB) noexcept
{
    thresholdDb = dB;
    updateKnee();
}

void CeilingSoftClipper::updateKnee() noexcept
{
    const double threshold = thresholdDb;
    kneeLower = threshold - kneeWidthDb * 0.5;
    kneeUpper = threshold + kneeWidthDb * 0.5;
    // The curve meets the straight part at the upper edge. With the ceiling at -1 dB the knee runs
    // from -1.1 to -0.9 and the scale is 2.5, so at -0.9 the excess is 0.2 × 0.2 × 2.5 = 0.1 dB,
    // just what level minus threshold gives.
    kneeScale = kneeWidthDb > 0.0 ? 1.0 / (kneeWidthDb + kneeWidthDb) : 1.0;

    // Below 1e-20 nothing is touched. A magnitude about 8.7e-9 dB under the knee reads below it
    // whatever the rounding of log10 (a few ulp, under 1e-12 dB here), so it is left alone too.
    const double silence = std::nextafter (1.0e-20, 0.0);
    passMagnitude = silence;
    // Levels are floored at -150 dB, so with a lower knee edge only the silence bound can be
    // skipped for certain.
    if (kneeLower >= -150.0 && kneeLower <= 1000.0)
        passMagnitude = std::max (silence, std::pow (10.0, kneeLower * 0.05) * (1.0 - 1.0e-9));
}

double CeilingSoftClipper::process (juce::AudioBuffer<double>& buffer, int numSamples, const double* knownPeaks) noexcept
{
    jassert (numSamples <= buffer.getNumSamples());
    const double threshold = thresholdDb;
    const double pass = passMagnitude;
    double largest = 0.0;

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        double* x = buffer.getWritePointer (ch);

        const bool known = knownPeaks != nullptr && knownPeaks[ch] >= 0.0;
        const double peak = known ? knownPeaks[ch] : PeakKernels::peakMagnitude (x, numSamples);
        if (!(peak > pass))
        {
            largest = std::max (largest, peak);
            continue;
        }

        for (int i = 0; i < numSamples; ++i)
        {
            const double magnitude = std::abs (x[i]);
            if (magnitude <= pass)
                continue;

            const double levelDb = magnitude > 0.0 ? std::max (20.0 * std::log10 (magnitude), -150.0) : -150.0;

            double over = 0.0;
            if (levelDb <= kneeLower)
                continue;
            if (levelDb < kneeUpper)
            {
                const double intoKnee = levelDb - kneeLower;
                over = intoKnee * intoKnee * kneeScale;
            }
            else
            {
                over = levelDb - threshold;
            }

            // With the ceiling at -1 dB, a sample at +5 dB is 6 dB over; its gain of about 0.501
            // takes 1.778 to 0.891, which is -1 dB.
            if (over > 0.0)
                x[i] *= juce::Decibels::decibelsToGain (-over, -100.0);
        }
        // The peak known before the loop is stale once gains were applied, so the channel is
        // scanned again.
        largest = std::max (largest, PeakKernels::peakMagnitude (x, numSamples));
    }

    buffer.setNotClear();
    return largest;
}
