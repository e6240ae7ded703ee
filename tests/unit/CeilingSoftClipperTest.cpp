#include "engine/dsp/CeilingSoftClipper.h"
#include "engine/dsp/GripCompressor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{
double dbToLinear (double dB) { return std::pow (10.0, dB / 20.0); }

std::string formatted (double value)
{
    std::ostringstream text;
    text.precision (12);
    text << value;
    return text.str();
}

// Output level in dB for one sample at levelDb (of either sign) through the clipper.
double clippedLevelDb (CeilingSoftClipper& clipper, double levelDb, double sign = 1.0)
{
    juce::AudioBuffer<double> one (1, 1);
    one.setSample (0, 0, sign * dbToLinear (levelDb));
    clipper.process (one, 1);
    return 20.0 * std::log10 (sign * one.getSample (0, 0));
}

// Straight per-sample form: one logarithm per sample above 1e-20.
void plainClip (juce::AudioBuffer<double>& buffer, int numSamples, float thresholdDb)
{
    const double T = thresholdDb, W = 0.2;
    const double lower = T - W * 0.5, upper = T + W * 0.5, scale = 1.0 / (W + W);
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < numSamples; ++i)
        {
            double& s = buffer.getWritePointer (ch)[i];
            const double x = std::abs (s);
            if (x < 1e-20)
                continue;
            const double L = x > 0.0 ? std::max (20.0 * std::log10 (x), -150.0) : -150.0;
            double over = 0.0;
            if (L > lower && L < upper)
                over = (L - lower) * (L - lower) * scale;
            else if (L >= upper)
                over = L - T;
            if (over > 0.0)
                s *= -over <= -100.0 ? 0.0 : std::pow (10.0, -over * 0.05);
        }
}

constexpr float thresholds[] = { 0.0f, -0.1f, -1.0f, -6.0f, -12.3f, -24.0f };
} // namespace

TEST (CeilingSoftClipper, KneeCurveAndItsEdges)
{
    CeilingSoftClipper clipper;
    EXPECT_EQ (clipper.getThresholdDb(), -1.0f);
    EXPECT_NEAR (clipper.getKneeLowerDb(), -1.1, 1e-12);
    EXPECT_NEAR (clipper.getKneeUpperDb(), -0.9, 1e-12);

    for (const float threshold : thresholds)
    {
        SCOPED_TRACE ("ceiling " + std::to_string (threshold));
        clipper.setThreshold (threshold);
        const double T = threshold;

        // Input above the ceiling by ..., and the output level expected.
        const std::pair<double, double> points[] = {
            { -5.0, T - 5.0 },
            { -0.1 - 1e-6, T - 0.1 - 1e-6 },       // just under the knee: untouched
            { -0.05, T - 0.05 - 0.00625 },         // (0.05)^2 / 0.4
            { 0.0, T - 0.025 },                    // at the ceiling: (W/2)^2 / 2W
            { 0.05, T + 0.05 - 0.05625 },          // (0.15)^2 / 0.4
            { 0.1, T },                            // upper edge
            { 1.0, T }, { 20.0, T }, { 60.0, T },  // above: exactly on the ceiling
        };
        for (const auto& [above, expected] : points)
            for (const double sign : { 1.0, -1.0 })
                EXPECT_NEAR (clippedLevelDb (clipper, T + above, sign), expected, 1e-9) << "above " << above << ", sign " << sign;

        // Each side is at most quadratic in dB, so three-point extrapolations are exact: the value
        // meets at each edge, and the slope is 1 at the lower edge and 0 at the upper one from both sides.
        const double h = 1e-4;
        auto f = [&] (double L) { return clippedLevelDb (clipper, L); };
        const std::pair<double, double> edges[] = { { clipper.getKneeLowerDb(), 1.0 }, { clipper.getKneeUpperDb(), 0.0 } };
        for (const auto& [edge, slope] : edges)
        {
            const double fromBelow = 3 * f (edge - h) - 3 * f (edge - 2 * h) + f (edge - 3 * h);
            const double fromAbove = 3 * f (edge + h) - 3 * f (edge + 2 * h) + f (edge + 3 * h);
            EXPECT_NEAR (fromBelow, fromAbove, 1e-9) << "edge " << edge;
            EXPECT_NEAR (fromBelow, f (edge), 1e-9) << "edge " << edge;
            const double slopeBelow = (3 * f (edge) - 4 * f (edge - h) + f (edge - 2 * h)) / (2 * h);
            const double slopeAbove = (-3 * f (edge) + 4 * f (edge + h) - f (edge + 2 * h)) / (2 * h);
            EXPECT_NEAR (slopeBelow, slope, 1e-6) << "edge " << edge;
            EXPECT_NEAR (slopeAbove, slope, 1e-6) << "edge " << edge;
        }
    }
}

TEST (CeilingSoftClipper, SilenceAndSamplesUnderTheKneePassUntouched)
{
    CeilingSoftClipper clipper;
    clipper.setThreshold (-1.0f);
    const double values[] = { 0.0, -0.0, 1e-21, -9.9e-21, std::numeric_limits<double>::denorm_min(), 1e-300,
                              -1e-10, dbToLinear (-1.1 - 1e-6), -dbToLinear (-1.1 - 1e-6), 0.5 };
    juce::AudioBuffer<double> buffer (3, (int) std::size (values));
    for (int ch = 0; ch < 3; ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, values[i]);
    clipper.process (buffer, buffer.getNumSamples());
    for (int ch = 0; ch < 3; ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            EXPECT_EQ (std::memcmp (buffer.getReadPointer (ch) + i, values + i, sizeof (double)), 0) << "sample " << values[i];
}

// The skipped logarithm for quiet channels and samples changes nothing: bit for bit the straight
// form, also for magnitudes a hair either side of the knee and for a threshold below the -150 dB floor.
TEST (CeilingSoftClipper, MatchesPlainFormBitForBit)
{
    const int total = 8192;
    for (const float threshold : { 0.0f, -0.1f, -1.0f, -12.3f, -24.0f, -149.95f, -200.0f })
    {
        SCOPED_TRACE ("ceiling " + std::to_string (threshold));
        const double edge = dbToLinear ((double) threshold - 0.1);
        std::mt19937 rng (7);
        std::uniform_real_distribution<double> unit (-1.0, 1.0);
        juce::AudioBuffer<double> source (4, total);
        for (int ch = 0; ch < 4; ++ch)
            for (int i = 0; i < total; ++i)
                source.setSample (ch, i, unit (rng) * dbToLinear (threshold + 15.0 * unit (rng) + 3.0));
        source.clear (2, 0, total); // a silent channel
        for (int k = -40; k <= 40; ++k)
        {
            source.setSample (3, 100 + k, edge * (1.0 + k * 5.0e-11));
            source.setSample (2, 300 + k, k < 0 ? 1e-20 * (1.0 + k * 1e-16) : 1e-20 * (1.0 + k * 1e-16));
        }
        juce::AudioBuffer<double> expected (source);
        plainClip (expected, total, threshold);

        CeilingSoftClipper clipper;
        clipper.setThreshold (threshold);
        juce::AudioBuffer<double> buffer (source);
        const double largest = clipper.process (buffer, total);
        double expectedLargest = 0.0;
        for (int ch = 0; ch < 4; ++ch)
            for (int i = 0; i < total; ++i)
            {
                ASSERT_EQ (buffer.getSample (ch, i), expected.getSample (ch, i)) << "channel " << ch << ", sample " << i;
                expectedLargest = std::max (expectedLargest, std::abs (expected.getSample (ch, i)));
            }
        // What the true-peak meter reads: the largest magnitude after clipping, clipped channels or not.
        EXPECT_EQ (largest, expectedLargest);

        // Peaks the caller measured stand for the clipper's own scan; negative ones are measured.
        double knownPeaks[4] = { -1.0, -1.0, -1.0, -1.0 };
        for (const int ch : { 0, 2 })
            for (int i = 0; i < total; ++i)
                knownPeaks[ch] = std::max (knownPeaks[ch], std::abs (source.getSample (ch, i)));
        juce::AudioBuffer<double> withKnown (source);
        EXPECT_EQ (clipper.process (withKnown, total, knownPeaks), expectedLargest);
        for (int ch = 0; ch < 4; ++ch)
            for (int i = 0; i < total; ++i)
                ASSERT_EQ (withKnown.getSample (ch, i), expected.getSample (ch, i)) << "channel " << ch << ", sample " << i;
    }
    CeilingSoftClipper clipper;
    juce::AudioBuffer<double> empty (2, 0);
    EXPECT_EQ (clipper.process (empty, 0), 0.0);
}

// Grip 50 and above, then the clipper, on cosine bursts that start at full level: at the 8x rate
// every channel's peak lands on the ceiling (the onset overshoots Grip's 0.01 ms attack and the
// clipper takes it) and never above it. The LFE channel gets no Grip and is clipped alone.
TEST (CeilingSoftClipper, BurstsOverTheCeilingPeakAtTheCeiling)
{
    const auto plan = makeChannelPlanForLayout (juce::AudioChannelSet::create5point1());
    double worstDeviation = 0.0;

    for (const double hostRate : { 44100.0, 48000.0, 96000.0 })
    {
        const double rate = 8.0 * hostRate;
        for (const float gripAmount : { 0.5f, 0.75f, 1.0f })
        {
            for (const float ceiling : { 0.0f, -1.0f, -6.0f, -24.0f })
            {
                for (const double overDb : { 6.0, 12.0, 24.0 })
                {
                    GripCompressor grip;
                    CeilingSoftClipper clipper;
                    grip.prepare (rate, plan);

                    const int onset = 4000, length = (int) (0.02 * rate), total = onset + length + 4000;
                    juce::AudioBuffer<double> buffer (plan.numChannels, total);
                    for (int ch = 0; ch < plan.numChannels; ++ch)
                        for (int i = 0; i < total; ++i)
                        {
                            const double phase = 2.0 * juce::MathConstants<double>::pi * (997.0 + 50.0 * ch) * (i - onset) / rate;
                            const bool inBurst = i >= onset && i < onset + length;
                            buffer.setSample (ch, i, dbToLinear (ceiling + (inBurst ? overDb : -40.0)) * std::cos (phase));
                        }

                    for (int start = 0; start < total; start += 4096)
                    {
                        const int n = std::min (4096, total - start);
                        juce::AudioBuffer<double> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, n);
                        grip.setParameters (gripAmount, ceiling);
                        grip.process (block, n);
                        clipper.setThreshold (ceiling);
                        clipper.process (block, n);
                        grip.clearMaxGainReduction();
                    }

                    const double ceilingLinear = dbToLinear (ceiling);
                    for (int ch = 0; ch < plan.numChannels; ++ch)
                    {
                        const auto range = buffer.findMinMax (ch, 0, total);
                        const double peak = std::max (-range.getStart(), range.getEnd());
                        const double deviation = peak / ceilingLinear - 1.0;
                        worstDeviation = std::max (worstDeviation, std::abs (deviation));
                        EXPECT_NEAR (deviation, 0.0, 1e-12) << "rate " << rate << ", grip " << gripAmount << ", ceiling "
                                                            << ceiling << ", over " << overDb << ", channel " << ch;
                    }
                }
            }
        }
    }
    testing::Test::RecordProperty ("worstPeakDeviationFromCeiling", formatted (worstDeviation));
}

// With a 0 dB ceiling a full-scale sine and one 6 dB hotter stay at or below 0 dBFS sample by sample.
TEST (CeilingSoftClipper, FullScaleSineStaysAtOrBelowZeroDb)
{
    CeilingSoftClipper clipper;
    clipper.setThreshold (0.0f);
    for (const double amplitude : { 1.0, 2.0 })
    {
        juce::AudioBuffer<double> buffer (1, 384000 / 10);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (0, i, amplitude * std::sin (2.0 * juce::MathConstants<double>::pi * 1000.3 * i / 384000.0));
        clipper.process (buffer, buffer.getNumSamples());
        const double peak = buffer.getMagnitude (0, 0, buffer.getNumSamples());
        testing::Test::RecordProperty ("peakMinusOne_amplitude" + std::to_string ((int) amplitude), formatted (peak - 1.0));
        EXPECT_LE (peak, 1.0 + 4 * std::numeric_limits<double>::epsilon()) << "amplitude " << amplitude;
        EXPECT_GT (peak, dbToLinear (-0.03)) << "amplitude " << amplitude; // the knee takes at most 0.025 dB here
    }
}

// A burst on the LFE alone: Grip reduces nothing anywhere, the clipper still holds the LFE at the ceiling.
TEST (CeilingSoftClipper, LfeIsClippedButGetsNoGrip)
{
    const auto plan = makeChannelPlanForLayout (juce::AudioChannelSet::create7point1point4());
    ASSERT_EQ (plan.lfeChannels.size(), 1u);
    const int lfe = plan.lfeChannels.front(), total = 4096;

    juce::AudioBuffer<double> buffer (plan.numChannels, total);
    for (int ch = 0; ch < plan.numChannels; ++ch)
        for (int i = 0; i < total; ++i)
            buffer.setSample (ch, i, (ch == lfe ? 8.0 : 0.05) * std::sin (0.01 * i + ch));
    const juce::AudioBuffer<double> input (buffer);

    GripCompressor grip;
    CeilingSoftClipper clipper;
    grip.prepare (384000.0, plan);
    grip.setParameters (1.0f, -3.0f);
    grip.process (buffer, total);
    clipper.setThreshold (-3.0f);
    clipper.process (buffer, total);

    EXPECT_EQ (grip.getMaxGainReductionDb(), 0.0f);
    for (int ch = 0; ch < plan.numChannels; ++ch)
        for (int i = 0; i < total; ++i)
            if (ch != lfe)
                ASSERT_EQ (buffer.getSample (ch, i), input.getSample (ch, i)) << "channel " << ch;
    EXPECT_NEAR (buffer.getMagnitude (lfe, 0, total), dbToLinear (-3.0), 1e-12);
}
