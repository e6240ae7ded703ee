#include "engine/dsp/GripCompressor.h"

#include "engine/dsp/DecibelKernels.h"
#include "engine/dsp/PeakKernels.h"

#include <algorithm>
#include <cstring>
#include <cmath>

namespace
{
// A peak this far below a knee edge (about 8.7e-9 dB) reads below it whatever the rounding of
// log10 (a few ulp, under 1e-12 dB at these levels), so the logarithm can be skipped for it.
constexpr double belowEdgeMargin = 1.0 - 1.0e-9;

// Linear magnitude at or below which a level in dB, floored at -150 dB, is certainly <= edgeDb;
// -1 (never) when that cannot be shown for this edge.
double peakSurelyBelow (double edgeDb) noexcept
{
    if (! (edgeDb >= -150.0 && edgeDb <= 1000.0))
        return -1.0;
    return std::pow (10.0, edgeDb * 0.05) * belowEdgeMargin;
}
} // namespace

GripCompressor::GripCompressor()
{
    attackCoefficient = std::exp (-1.0 / (sampleRate8x * 0.01 * 0.001));
    setParameters (0.0f, 0.0f);
}

void GripCompressor::prepare (double newSampleRate8x, const ChannelPlan& plan)
{
    sampleRate8x = newSampleRate8x;
    numChannels = plan.numChannels;

    numLinkedChannels = std::min ((int) plan.linkedChannels.size(), maxLinkedChannels);
    for (int k = 0; k < numLinkedChannels; ++k)
        linkedChannels[(size_t) k] = plan.linkedChannels[(size_t) k];

    attackCoefficient = std::exp (-1.0 / (sampleRate8x * 0.01 * 0.001));
    reset();
}

void GripCompressor::reset() noexcept
{
    envelopeDb = 0.0;
    maxGainReductionDb = 0.0f;
}

void GripCompressor::setParameters (float grip, float ceilingDb) noexcept
{
    const double g = grip;
    thresholdDb = (double) ceilingDb - 6.0 * g;
    knee = 0.8 - 0.6000000000000001 * g;
    kneeWidthDb = 6.0 * knee;
    kneeLowerDb = thresholdDb - kneeWidthDb * 0.5;
    kneeUpperDb = thresholdDb + kneeWidthDb * 0.5;
    releaseCoefficient = std::exp (-1.0 / ((50.0 - 45.0 * g) * sampleRate8x * 0.001));
    belowKneePeak = peakSurelyBelow (kneeLowerDb);
}

double GripCompressor::computeOvershoot (double levelDb) const noexcept
{
    if (levelDb <= kneeLowerDb)
        return 0.0;
    if (levelDb >= kneeUpperDb)
        return levelDb - thresholdDb;

    // Only reached with a knee wider than 0, so the division is safe.
    const double intoKnee = levelDb - kneeLowerDb;
    return intoKnee * intoKnee / (kneeWidthDb + kneeWidthDb);
}

// computeOvershoot over an array, two samples per step: both forms are computed and one is picked
// by masks, so the pass has no branch to mispredict. The same operations, so the same bits.
void GripCompressor::staticCurve (const double* peak, const double* level, double* overshoot, int n) const noexcept
{
    typedef double Vec2 __attribute__ ((vector_size (16)));
    const Vec2 lower { kneeLowerDb, kneeLowerDb }, upper { kneeUpperDb, kneeUpperDb };
    const Vec2 threshold { thresholdDb, thresholdDb }, doubleWidth { kneeWidthDb + kneeWidthDb, kneeWidthDb + kneeWidthDb };
    const Vec2 surelyBelow { belowKneePeak, belowKneePeak };
    int i = 0;
    for (; i + 2 <= n; i += 2)
    {
        Vec2 l, p;
        std::memcpy (&l, level + i, sizeof (Vec2));
        std::memcpy (&p, peak + i, sizeof (Vec2));
        const Vec2 intoKnee = l - lower;
        const Vec2 inKnee = intoKnee * intoKnee / doubleWidth;
        const Vec2 above = l - threshold;
        Vec2 o = l >= upper ? above : inKnee;
        o = l <= lower ? Vec2 {} : o;
        o = p <= surelyBelow ? Vec2 {} : o;
        std::memcpy (overshoot + i, &o, sizeof (Vec2));
    }
    for (; i < n; ++i)
        overshoot[i] = peak[i] <= belowKneePeak ? 0.0 : computeOvershoot (level[i]);
}

int GripCompressor::takeChannels (juce::AudioBuffer<double>& buffer8x, std::array<double*, maxLinkedChannels>& channels) const noexcept
{
    const int bufferChannels = buffer8x.getNumChannels();
    if (numLinkedChannels == 0 || bufferChannels == 0)
        return 0;

    int numTaken = 0;
    for (int k = 0; k < numLinkedChannels; ++k)
    {
        const int index = linkedChannels[(size_t) k];
        if (index >= 0 && index < bufferChannels)
            channels[(size_t) numTaken++] = buffer8x.getWritePointer (index);
    }
    buffer8x.setNotClear();
    return numTaken;
}

// Detection and gain run over whole chunks (several samples per instruction); only the envelope
// recursion between them is serial.
void GripCompressor::process (juce::AudioBuffer<double>& buffer8x, int numSamples, SlopeDetector::Follower* companion,
                              const double* companionInput, double* companionOutput) noexcept
{
    jassert (numSamples <= buffer8x.getNumSamples());
    std::array<double*, maxLinkedChannels> channels {};
    const int numTaken = takeChannels (buffer8x, channels);
    if (numTaken == 0)
    {
        if (companion != nullptr)
            for (int i = 0; i < numSamples; ++i)
                companionOutput[i] = companion->step (companionInput != nullptr ? companionInput[i] : 0.0);
        return;
    }

    double envelope = envelopeDb;
    double runningMax = (double) maxGainReductionDb;
    double* const peak = peakScratch.data();
    double* const level = levelScratch.data();
    double* const gain = gainScratch.data();

    for (int start = 0; start < numSamples; start += chunkSize)
    {
        const int n = std::min (chunkSize, numSamples - start);

        PeakKernels::largestAcross (channels.data(), numTaken, start, n, peak); // the linked peaks

        const double loudest = PeakKernels::peakMagnitude (peak, n); // every peak is >= 0

        // The static curve first, as a pass without a recursion in it (level then holds the
        // overshoot); only the envelope below depends on the sample before.
        double* const overshoot = level;
        if (! (loudest <= belowKneePeak))
        {
            DecibelKernels::magnitudesToDecibels (peak, level, n);
            staticCurve (peak, level, overshoot, n);
        }
        else
        {
            std::fill (overshoot, overshoot + n, 0.0);
        }

        // From here on gain holds the envelope, turned into gains in place below.
        const double attack = attackCoefficient, release = releaseCoefficient;
        const auto follow = [&] (int i) noexcept
        {
            const double o = overshoot[i];
            const double coefficient = o > envelope ? attack : release;
            envelope = std::max (0.0, o + (envelope - o) * coefficient);
            gain[i] = envelope;
        };
        if (companion != nullptr)
        {
            SlopeDetector::Follower other = *companion;
            const double* in = companionInput != nullptr ? companionInput + start : peak;
            double* out = companionOutput + start;
            for (int i = 0; i < n; ++i)
            {
                follow (i);
                out[i] = other.step (in[i]);
            }
            *companion = other;
        }
        else
        {
            for (int i = 0; i < n; ++i)
                follow (i);
        }
        const double loudestEnvelope = PeakKernels::peakMagnitude (gain, n); // the envelope is >= 0
        if (loudestEnvelope > 0.001)
        {
            runningMax = std::max (runningMax, loudestEnvelope);
            DecibelKernels::reductionsToGains (gain, gain, n);
            for (int c = 0; c < numTaken; ++c)
                PeakKernels::multiply (channels[(size_t) c] + start, gain, n);
        }
    }

    envelopeDb = envelope;
    if (runningMax > (double) maxGainReductionDb)
        maxGainReductionDb = (float) runningMax;
}

void GripCompressor::processPlain (juce::AudioBuffer<double>& buffer8x, int numSamples) noexcept
{
    std::array<double*, maxLinkedChannels> channels {};
    const int numTaken = takeChannels (buffer8x, channels);
    if (numTaken == 0)
        return;

    double envelope = envelopeDb;
    double runningMax = (double) maxGainReductionDb;
    double* const peak = peakScratch.data();
    double* const gain = gainScratch.data();

    for (int start = 0; start < numSamples; start += chunkSize)
    {
        const int n = std::min (chunkSize, numSamples - start);

        PeakKernels::largestAcross (channels.data(), numTaken, start, n, peak); // the linked peaks

        bool anyReduction = false;
        for (int i = 0; i < n; ++i)
        {
            const double p = peak[i];
            double overshoot = 0.0;
            if (! (p <= belowKneePeak))
            {
                const double levelDb = p > 1.0e-20 ? std::max (20.0 * std::log10 (p), -150.0) : -150.0;
                overshoot = computeOvershoot (levelDb);
            }

            const double coefficient = overshoot > envelope ? attackCoefficient : releaseCoefficient;
            envelope = std::max (0.0, overshoot + (envelope - overshoot) * coefficient);

            if (envelope > 0.001)
            {
                gain[i] = juce::Decibels::decibelsToGain (-envelope, -100.0);
                runningMax = std::max (runningMax, envelope);
                anyReduction = true;
            }
            else
            {
                gain[i] = 1.0; // x * 1 is x: untouched samples stay bit-identical
            }
        }

        if (anyReduction)
        {
            for (int c = 0; c < numTaken; ++c)
            {
                double* x = channels[(size_t) c] + start;
                for (int i = 0; i < n; ++i)
                    x[i] *= gain[i];
            }
        }
    }

    envelopeDb = envelope;
    if (runningMax > (double) maxGainReductionDb)
        maxGainReductionDb = (float) runningMax;
}
