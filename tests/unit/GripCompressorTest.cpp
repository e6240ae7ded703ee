/*
 * Checks a linked-channel compressor against its static curve, its time constants measured from
 * audio, and a slow reference model that runs the same recursion one sample at a time. Tests build
 * a buffer, set threshold and knee through setParameters, run it in place in blocks, then compare
 * audio, envelope and maximum gain reduction with expected values. The compressor keeps its
 * envelope and maximum between process calls, so block order matters and tests use reset or a new
 * object where they need a fresh start. A switch for the vector kernels is shared state too, and
 * the test that changes it sets it back.
 */
#include "engine/dsp/CeilingSoftClipper.h"
#include "engine/dsp/DecibelKernels.h"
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
// Tests that use these rates multiply them by 8 before prepare, so 48000 becomes the 384000 that
// other tests pass directly.
constexpr double hostRates[] = { 44100.0, 48000.0, 96000.0, 192000.0 };

double dbToLinear (double dB) { return std::pow (10.0, dB / 20.0); }

// Keeps 12 significant digits for the recorded properties; std::to_string would print six decimals
// and turn an attack near 0.01 ms into 0.010000, hiding the deviation the test measures.
std::string formatted (double value)
{
    std::ostringstream text;
    text.precision (12);
    text << value;
    return text.str();
}
// Needs a positive argument: zero gives minus infinity and a negative value gives NaN, so callers
// undo any sign first.
double linearToDb (double x) { return 20.0 * std::log10 (x); }

// Feeds one compressor consecutive slices, so its envelope runs on across the block borders. The
// last slice may be short: 3000 samples in blocks of 256 give eleven full blocks and one of 184.
// blockSize must be positive, or the loop would not advance.
void processInBlocks (GripCompressor& grip, juce::AudioBuffer<double>& buffer, int blockSize)
{
    const int total = buffer.getNumSamples();
    for (int start = 0; start < total; start += blockSize)
    {
        const int n = std::min (blockSize, total - start);
        // This constructor refers to the caller's memory instead of copying it, so the result
        // lands directly in buffer.
        juce::AudioBuffer<double> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, n);
        grip.process (block, n);
    }
}

// Straight per-sample form of the compressor, one logarithm per sample, no chunking: the
// optimised class must match it bit for bit.
struct PlainGrip
{
    // Rate at which process runs, used to turn the release time from milliseconds into samples.
    double sampleRate8x = 384000.0;
    std::vector<int> linked;
    // Until setParameters is called the release coefficient is 0, which makes the envelope drop to
    // its goal in one sample.
    double thresholdDb = 0.0, knee = 0.8, releaseCoefficient = 0.0, attackCoefficient = 0.0;
    // Current gain reduction in dB, zero or positive, carried from one process call to the next.
    double envelope = 0.0;
    // Largest reduction applied so far. Nothing in this struct clears it, so it covers the whole
    // life of the object.
    float blockMax = 0.0f;

    // The attack coefficient is exp(-1 / samples in 0.01 ms). At 384000 that is 3.84 samples,
    // giving about 0.771, the share of the distance to the goal that remains after each step.
    PlainGrip (double rate, const ChannelPlan& plan)
        : sampleRate8x (rate), linked (plan.linkedChannels),
          attackCoefficient (std::exp (-1.0 / (rate * 0.01 * 0.001)))
    {
    }

    // Grip 0.5 with ceiling -1 gives threshold -4, knee 0.5 (3 dB wide) and a release of 27.5 ms,
    // or 10560 samples at 384000. The literal 0.6000000000000001 is a different double from 0.6;
    // rounding it would move the knee's last bits and could break the exact comparison.
    void setParameters (float grip, float ceilingDb)
    {
        thresholdDb = ceilingDb - 6.0 * grip;
        knee = 0.8 - 0.6000000000000001 * grip;
        releaseCoefficient = std::exp (-1.0 / ((50 - 45 * (double) grip) * sampleRate8x * 0.001));
    }

    // Overshoot in dB for a level in dB. The parabola meets both straight parts: at the lower edge
    // d is 0, at the upper edge d is K and K*K/2K equals K/2, which is L - T there. With T = -4
    // and K = 3, a level of -4 gives d = 1.5 and 2.25/6 = 0.375 dB.
    double curve (double L) const
    {
        const double T = thresholdDb, K = 6.0 * knee;
        if (L <= T - K / 2)
            return 0.0;
        if (L >= T + K / 2)
            return L - T;
        const double d = L - (T - K / 2);
        return d * d / (2 * K);
    }

    void process (juce::AudioBuffer<double>& buffer, int numSamples)
    {
        // The limit of 16 counts positions in the linked list, not channel numbers, and an entry
        // beyond the buffer still uses up its position.
        std::vector<int> taken;
        for (size_t k = 0; k < linked.size() && k < 16; ++k)
            if (linked[k] < buffer.getNumChannels())
                taken.push_back (linked[k]);

        // Starting from the stored maximum makes it accumulate over calls. The loop works in
        // double and narrows to float once at the end.
        double e = envelope, runningMax = blockMax;
        for (int i = 0; i < numSamples; ++i)
        {
            double peak = 0.0;
            for (int ch : taken)
                peak = std::max (peak, std::abs (buffer.getSample (ch, i)));
            // The guard keeps log10 away from zero, and the floor puts silence and anything
            // quieter than -150 dB on the same level, so the curve gets a finite input.
            const double L = peak > 1e-20 ? std::max (20.0 * std::log10 (peak), -150.0) : -150.0;
            const double o = curve (L);
            // A goal above the envelope means more reduction is wanted, so the fast attack
            // applies; otherwise the release does.
            const double c = o > e ? attackCoefficient : releaseCoefficient;
            // One-pole step towards o. From rest with a goal of 12 dB and a coefficient of 0.771,
            // the first sample reaches 12 - 12 * 0.771, about 2.75 dB. The clamp keeps the
            // envelope from going below zero.
            e = std::max (0.0, o + (e - o) * c);
            // At or below 0.001 dB the samples stay untouched bit for bit and the maximum is not
            // updated, though the envelope itself still moves.
            if (e > 0.001)
            {
                // A reduction of 100 dB or more mutes outright instead of scaling by a tiny
                // factor; below that the gain is 10^(-e/20), about 0.5 for 6 dB.
                const double g = -e <= -100.0 ? 0.0 : std::pow (10.0, -e * 0.05);
                for (int ch : taken)
                    buffer.getWritePointer (ch)[i] *= g;
                runningMax = std::max (runningMax, e);
            }
        }
        // Stored even when no gain was applied, so small remainders keep decaying in the next
        // call.
        envelope = e;
        if (runningMax > blockMax)
            blockMax = (float) runningMax;
    }
};

// Parameters with the threshold and knee width they must produce. The grip and ceiling values used
// here are exact in float, which lets the test demand agreement within 1e-12.
struct CurveCase
{
    float grip, ceilingDb;
    double thresholdDb, kneeWidthDb;
};

// Threshold = Ceiling - 6 x grip; knee width = 6 x (0.8 - 0.6 x grip).
constexpr CurveCase curveCases[] = {
    { 0.0f, 0.0f, 0.0, 4.8 },
    { 0.5f, -1.0f, -4.0, 3.0 },
    { 1.0f, -6.0f, -12.0, 1.2 },
    { 0.25f, -24.0f, -25.5, 3.9 },
};
} // namespace

// Queries the curve directly after setParameters; no prepare is needed because threshold, knee and
// overshoot don't depend on the sample rate.
TEST (GripCompressor, StaticCurveBelowInsideAndAboveKnee)
{
    GripCompressor grip;
    for (const auto& c : curveCases)
    {
        SCOPED_TRACE ("grip " + std::to_string (c.grip) + ", ceiling " + std::to_string (c.ceilingDb));
        grip.setParameters (c.grip, c.ceilingDb);
        EXPECT_NEAR (grip.getThresholdDb(), c.thresholdDb, 1e-12);
        EXPECT_NEAR (grip.getKneeWidthDb(), c.kneeWidthDb, 1e-12);

        const double T = c.thresholdDb, K = c.kneeWidthDb;
        const std::pair<double, double> points[] = {
            { T - K / 2 - 3.0, 0.0 },  // below the knee
            { T - K / 2, 0.0 },        // lower edge
            { T - K / 4, K / 32 },     // inside: (K/4)^2 / 2K
            { T, K / 8 },              // centre: (K/2)^2 / 2K
            { T + K / 4, 9 * K / 32 }, // inside: (3K/4)^2 / 2K
            { T + K / 2, K / 2 },      // upper edge
            { T + 10.0, 10.0 },        // above: L - T
            { -150.0, 0.0 },
        };
        for (const auto& [level, expected] : points)
            EXPECT_NEAR (grip.computeOvershoot (level), expected, 1e-12) << "level " << level;

        // Value and slope continuous at both edges: slope 0 below the knee, 1 above it.
        const double h = 1e-6;
        // Inside the knee the slope changes by 1/K per dB, so the two differences around an edge
        // may differ by a term of order h*h/K. A corner with a slope jump of 1 would make them
        // differ by about 1e-6, far above the bound. The second check catches a jump in value, as
        // the slope may not exceed 1.
        for (const double edge : { T - K / 2, T + K / 2 })
        {
            const double below = grip.computeOvershoot (edge - h);
            const double at = grip.computeOvershoot (edge);
            const double above = grip.computeOvershoot (edge + h);
            EXPECT_NEAR (at - below, above - at, 2 * h * h / K + 1e-12) << "edge " << edge;
            EXPECT_LE (std::abs (above - below), 2.0 * h * 1.000001) << "edge " << edge;
        }
        // One-sided slopes taken within the knee: they miss 0 and 1 by h/2K, about 4e-7 for the
        // narrowest knee of 1.2 dB, well inside 1e-5.
        EXPECT_NEAR ((grip.computeOvershoot (T - K / 2 + h) - grip.computeOvershoot (T - K / 2)) / h, 0.0, 1e-5);
        EXPECT_NEAR ((grip.computeOvershoot (T + K / 2) - grip.computeOvershoot (T + K / 2 - h)) / h, 1.0, 1e-5);
    }
}

// A steady level settles on the curve's reduction, measured from the audio.
TEST (GripCompressor, SteadyLevelIsReducedByTheCurve)
{
    const auto plan = makeChannelPlanForCount (2);
    for (const double hostRate : hostRates)
    {
        for (const auto& c : curveCases)
        {
            GripCompressor grip;
            grip.prepare (8.0 * hostRate, plan);
            grip.setParameters (c.grip, c.ceilingDb);
            const double T = c.thresholdDb, K = c.kneeWidthDb;

            // Levels cover the region below the knee, three points inside it, and two above it.
            for (const double level : { T - K / 2 - 1.0, T - K / 4, T, T + K / 4, T + K / 2 + 0.5, T + 20.0 })
            {
                // Starts each level from rest. The release can last 50 ms, which is 19200 samples
                // at 384000, so leftover reduction from another level would not fade within the
                // 4000 samples used here.
                grip.reset();
                // Even at 8 x 192000 the attack constant is 15.36 samples, so the last sample lies
                // some 260 constants after the start and the envelope has settled.
                const int total = 4000, last = total - 1;
                juce::AudioBuffer<double> buffer (2, total);
                for (int i = 0; i < total; ++i)
                {
                    buffer.setSample (0, i, dbToLinear (level));
                    // Half the level and inverted, so channel 0 sets the linked peak. Multiplying
                    // by -2 in the check below restores the level, and both channels must show the
                    // same reduction.
                    buffer.setSample (1, i, -0.5 * dbToLinear (level));
                }
                processInBlocks (grip, buffer, 1000);

                const double expected = grip.computeOvershoot (level);
                EXPECT_NEAR (level - linearToDb (buffer.getSample (0, last)), expected, 1e-9)
                    << "host rate " << hostRate << ", level " << level;
                EXPECT_NEAR (level - linearToDb (-2.0 * buffer.getSample (1, last)), expected, 1e-9);
                // The maximum is read as a float, hence a wider tolerance than for the audio.
                EXPECT_NEAR (grip.getMaxGainReductionDb(), expected, 1e-5);
                // Under the knee no gain is multiplied in, so the sample must come back exactly.
                if (expected == 0.0)
                    EXPECT_EQ (buffer.getSample (0, last), dbToLinear (level));
            }
        }
    }
}

namespace
{
// Time constant of a one-pole approach, in samples, from the distance to its goal before the step
// (d[0]) and after each sample (d[1], ...): where it falls to d[0] / e, interpolated in the log domain.
double timeConstantSamples (const std::vector<double>& distance)
{
    // Example with a 12 dB step and a factor of 0.7707 per sample: the target is 4.415, and the
    // distances run 12, 9.25, 7.13, 5.49, 4.23. The crossing lies between samples 3 and 4, and the
    // log interpolation gives 3.84. Since the decay is exponential, this is exact up to rounding
    // rather than a straight-line estimate.
    const double target = distance[0] / std::exp (1.0);
    for (size_t k = 1; k < distance.size(); ++k)
        if (distance[k] <= target)
            return (double) (k - 1) + std::log (distance[k - 1] / target) / std::log (distance[k - 1] / distance[k]);
    // The distance never reached the target; the negative time then fails the caller's comparison.
    return -1.0;
}
} // namespace

// Steps between a level under the knee and one 12 dB over the threshold: the gain reduction read
// from the audio approaches its goal with the 0.01 ms attack and the (50 - 45 x grip) ms release.
TEST (GripCompressor, AttackAndReleaseTimesOnSteps)
{
    const auto plan = makeChannelPlanForCount (2);
    for (const double hostRate : hostRates)
    {
        for (const float gripAmount : { 0.0f, 0.5f, 1.0f })
        {
            const double rate = 8.0 * hostRate;
            GripCompressor grip;
            grip.prepare (rate, plan);
            grip.setParameters (gripAmount, -1.0f);
            const double T = grip.getThresholdDb(), K = grip.getKneeWidthDb();
            // The quiet level lies below the knee, so the release goal is exactly 0. The loud one
            // lies above the knee, whose half width is at most 2.4 dB, so the attack goal is
            // exactly 12 dB.
            const double quiet = dbToLinear (T - K / 2 - 6.0), loud = dbToLinear (T + 12.0);

            const double releaseMs = 50.0 - 45.0 * gripAmount;
            // Silence until 200, quiet until 1000, loud until 3000, then quiet again. Reduction is
            // read from sample 1000 on, because the silent part would divide zero by zero.
            const int quietStart = 200, loudStart = 1000;
            const int releaseStart = loudStart + 2000;
            // Six release constants bring 12 dB down to about 0.03 dB, well past the 12/e that the
            // measurement looks for.
            const int total = releaseStart + (int) (6.0 * releaseMs * 0.001 * rate);
            juce::AudioBuffer<double> buffer (2, total);
            for (int i = 0; i < total; ++i)
            {
                const double x = i < quietStart ? 0.0 : (i >= loudStart && i < releaseStart ? loud : quiet);
                buffer.setSample (0, i, x);
                buffer.setSample (1, i, x);
            }
            // Processing overwrites buffer, so the gain can be measured only against this copy.
            const juce::AudioBuffer<double> input (buffer);
            processInBlocks (grip, buffer, 512);

            auto reductionAt = [&] (int i) { return linearToDb (input.getSample (1, i) / buffer.getSample (1, i)); };

            // The first entry is the distance before the step, when the envelope is still 0.
            // Sample loudStart already contains one attack step and so becomes entry 1; leaving
            // out the 12.0 would shift the count by one.
            std::vector<double> attackDistance { 12.0 };
            for (int i = loudStart; i < releaseStart; ++i)
                attackDistance.push_back (12.0 - reductionAt (i));
            // The last loud sample plays the same part for the release.
            std::vector<double> releaseDistance { reductionAt (releaseStart - 1) };
            for (int i = releaseStart; i < total && reductionAt (i) > 0.01; ++i)
                releaseDistance.push_back (reductionAt (i));

            const double attackMeasuredMs = timeConstantSamples (attackDistance) / rate * 1000.0;
            const double releaseMeasuredMs = timeConstantSamples (releaseDistance) / rate * 1000.0;
            const auto label = std::to_string ((int) hostRate) + "_grip" + std::to_string ((int) (gripAmount * 100));
            testing::Test::RecordProperty ("attackMs_" + label, formatted (attackMeasuredMs));
            testing::Test::RecordProperty ("releaseMs_" + label, formatted (releaseMeasuredMs));

            // Confirms that the 2000 loud samples, at least 130 attack constants, were enough for
            // the release to start from the full 12 dB.
            EXPECT_NEAR (releaseDistance[0], 12.0, 1e-9) << "settled before the release";
            EXPECT_NEAR (attackMeasuredMs, 0.01, 0.01 * 1e-6) << label;
            EXPECT_NEAR (releaseMeasuredMs, releaseMs, releaseMs * 1e-6) << label;
            EXPECT_NEAR (grip.getMaxGainReductionDb(), 12.0, 1e-5);
        }
    }
}

// A peak on one linked channel reduces every linked channel by the same gain, sample by sample;
// LFE channels neither drive nor receive it, nor do linked channels past the 16th.
TEST (GripCompressor, LinkedChannelsShareOneGainAndLfeIsLeftAlone)
{
    // The 18-channel plan has more channels than the cap of 16, which is what lets the test reach
    // linked channels past it.
    const std::pair<const char*, ChannelPlan> layouts[] = {
        { "stereo", makeChannelPlanForLayout (juce::AudioChannelSet::stereo()) },
        { "5.1", makeChannelPlanForLayout (juce::AudioChannelSet::create5point1()) },
        { "7.1.4", makeChannelPlanForLayout (juce::AudioChannelSet::create7point1point4()) },
        { "9.1.6", makeChannelPlanForLayout (juce::AudioChannelSet::create9point1point6()) },
        { "18 discrete", makeChannelPlanForCount (18) },
    };

    for (const auto& [name, plan] : layouts)
    {
        const size_t numTaken = std::min ((size_t) plan.numLinked, (size_t) 16);
        // Captured by name: clang 14 cannot capture a structured binding.
        auto isReduced = [&plan = plan, numTaken] (int ch)
        {
            // Searches just the first numTaken linked entries, the ones that take part; anything
            // else counts as not reduced.
            return std::find (plan.linkedChannels.begin(), plan.linkedChannels.begin() + (long) numTaken, ch)
                != plan.linkedChannels.begin() + (long) numTaken;
        };

        // Each burst pairs a channel with whether it should cause reduction. The first and the
        // last participating channel test both ends of the capped list.
        std::vector<std::pair<int, bool>> bursts { { plan.linkedChannels.front(), true },
                                                   { plan.linkedChannels[numTaken - 1], true } };
        for (int ch : plan.lfeChannels)
            bursts.push_back ({ ch, false });
        for (size_t k = numTaken; k < plan.linkedChannels.size(); ++k)
            bursts.push_back ({ plan.linkedChannels[k], false });

        for (const auto& [burstChannel, reduces] : bursts)
        {
            SCOPED_TRACE (std::string (name) + ", burst on channel " + std::to_string (burstChannel));
            GripCompressor grip;
            grip.prepare (384000.0, plan);
            grip.setParameters (0.5f, -1.0f);

            const int total = 3000;
            juce::AudioBuffer<double> buffer (plan.numChannels, total);
            // Amplitudes differ per channel and are nonzero, so the gain can be found by division.
            // The largest, 0.18 on 18 channels, is about -15 dB, below the knee's lower edge at
            // -5.5 dB.
            for (int ch = 0; ch < plan.numChannels; ++ch)
                for (int i = 0; i < total; ++i)
                    buffer.setSample (ch, i, 0.01 * (ch + 1) * (i % 2 == 0 ? 1.0 : -1.0)); // under the knee
            for (int i = 500; i < 1500; ++i)
                buffer.setSample (burstChannel, i, 4.0 * std::sin (0.05 * i)); // peaks 16 dB over the threshold
            const juce::AudioBuffer<double> input (buffer);
            processInBlocks (grip, buffer, 256);

            EXPECT_EQ (grip.getMaxGainReductionDb() > 10.0f, reduces) << grip.getMaxGainReductionDb();

            // Picks a participating channel other than the bursting one, so the common gain is
            // read from a channel that did not cause it.
            const int reference = plan.linkedChannels[plan.linkedChannels.front() == burstChannel ? 1 : 0];
            for (int ch = 0; ch < plan.numChannels; ++ch)
            {
                for (int i = 0; i < total; ++i)
                {
                    const double in = input.getSample (ch, i), out = buffer.getSample (ch, i);
                    // Channels outside the link, and every channel when the burst must not count,
                    // have to be bit-identical. The reduced ones get 1e-14 of room because forming
                    // the ratios rounds.
                    if (! reduces || ! isReduced (ch))
                    {
                        ASSERT_EQ (out, in) << "channel " << ch << ", sample " << i;
                        continue;
                    }
                    const double gain = buffer.getSample (reference, i) / input.getSample (reference, i);
                    ASSERT_NEAR (out / in, gain, 1e-14) << "channel " << ch << ", sample " << i;
                }
            }
        }
    }
}

// Chunking, the skipped logarithm below the knee and the block split change nothing: the plain
// form matches the straight per-sample one bit for bit, and the fast form (vector logarithms and
// powers, baseline and AVX2 kernels) stays within 1e-12 of it in every sample and 1e-9 dB in the
// readouts, including peaks a hair either side of the knee.
TEST (GripCompressor, MatchesPlainFormAtAnyBlockSize)
{
    const auto plan = makeChannelPlanForLayout (juce::AudioChannelSet::create5point1());
    const int total = 20000, edgeRegion = 4000;
    const std::pair<float, float> settings[] = { { 0.0f, 0.0f }, { 0.5f, -1.0f }, { 0.333f, -12.7f }, { 1.0f, -24.0f } };

    for (const auto& [gripAmount, ceiling] : settings)
    {
        // Takes the knee's edge from the class itself, so the test peaks sit where its own
        // comparison switches.
        GripCompressor probe;
        probe.setParameters (gripAmount, ceiling);
        const double kneeLower = probe.getThresholdDb() - probe.getKneeWidthDb() * 0.5;
        const double edgePeak = std::pow (10.0, kneeLower * 0.05);

        std::mt19937 rng (1234);
        std::uniform_real_distribution<double> unit (-1.0, 1.0);
        juce::AudioBuffer<double> source (plan.numChannels, total);
        double level = 0.0;
        for (int i = 0; i < total; ++i)
        {
            // A new level starts every 700 samples. The first part stays at 0.3 of the edge peak,
            // about 10 dB under the knee; from sample 4200 the levels range from 8 dB below the
            // lower edge to 16 dB above it.
            if (i % 700 == 0)
                level = i < edgeRegion ? 0.3 * edgePeak : dbToLinear (kneeLower - 8.0 + 24.0 * (0.5 + 0.5 * unit (rng)));
            for (int ch = 0; ch < plan.numChannels; ++ch)
                source.setSample (ch, i, level * unit (rng));
        }
        // From rest, peaks on the knee's lower edge and within 2e-9 of it either way: only the
        // envelope's last bits tell them apart. Later, silence and near-silence.
        for (int k = -40; k <= 40; ++k)
            source.setSample (0, 2000 + 40 * k, edgePeak * (1.0 + k * 5.0e-11));
        // These values all lie under the 1e-20 guard, so they must act as silence, including the
        // smallest denormal.
        for (int i = 18000; i < 19000; ++i)
            for (int ch = 0; ch < plan.numChannels; ++ch)
                source.setSample (ch, i, i % 3 == 0 ? 1e-21 : (i % 3 == 1 ? std::numeric_limits<double>::denorm_min() : 0.0));

        PlainGrip plain (384000.0, plan);
        plain.setParameters (gripAmount, ceiling);
        juce::AudioBuffer<double> expected (source);
        // Stops at the end of the edge region so that the envelope can be compared there, before
        // louder material covers the difference.
        plain.process (expected, edgeRegion);
        {
            GripCompressor grip;
            grip.prepare (384000.0, plan);
            grip.setParameters (gripAmount, ceiling);
            juce::AudioBuffer<double> buffer (source);
            grip.processPlain (buffer, edgeRegion);
            // A peak 2e-9 over the edge is about 1.7e-8 dB into the knee, an overshoot near 3e-17
            // dB when the knee is 4.8 dB wide. That is far below the 0.001 dB at which gain is
            // applied, so the audio can't show it but the envelope can.
            EXPECT_EQ (grip.getEnvelopeDb(), plain.envelope) << "after the knee-edge peaks, grip " << gripAmount;
        }
        // A view of the remaining samples; the same reference object goes on with its envelope
        // from the first part.
        juce::AudioBuffer<double> rest (expected.getArrayOfWritePointers(), plan.numChannels, edgeRegion, total - edgeRegion);
        plain.process (rest, total - edgeRegion);

        for (const bool fast : { false, true })
        {
            for (const bool baselineKernels : { false, true })
            {
                // Called without an object, so the choice outlives a single compressor; the call
                // after these loops turns it off again.
                DecibelKernels::useBaselineOnly (baselineKernels);
                // Sizes that don't divide 20000 leave a short last block, for example 8 samples
                // for 17 and 3616 for 4096.
                for (const int blockSize : { 1, 17, 256, 257, 4096, total })
                {
                    GripCompressor grip;
                    grip.prepare (384000.0, plan);
                    juce::AudioBuffer<double> buffer (source);
                    for (int start = 0; start < total; start += blockSize)
                    {
                        const int n = std::min (blockSize, total - start);
                        juce::AudioBuffer<double> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, n);
                        // Setting unchanged parameters before every block must not disturb the
                        // running envelope.
                        grip.setParameters (gripAmount, ceiling);
                        if (fast)
                            grip.process (block, n);
                        else
                            grip.processPlain (block, n);
                    }
                    // Captured by name: clang 14 cannot capture a structured binding.
                    const auto where = [fast, baselineKernels, blockSize, gripAmount = gripAmount] (int ch, int i)
                    {
                        return "fast " + std::to_string (fast) + ", baseline " + std::to_string (baselineKernels) + ", grip "
                             + std::to_string (gripAmount) + ", block " + std::to_string (blockSize) + ", channel "
                             + std::to_string (ch) + ", sample " + std::to_string (i);
                    };
                    for (int ch = 0; ch < plan.numChannels; ++ch)
                        for (int i = 0; i < total; ++i)
                        {
                            if (fast)
                                ASSERT_NEAR (buffer.getSample (ch, i), expected.getSample (ch, i), 1.0e-12) << where (ch, i);
                            else
                                ASSERT_EQ (buffer.getSample (ch, i), expected.getSample (ch, i)) << where (ch, i);
                        }
                    // A tolerance of 0.0 turns this into an exact comparison for the plain form.
                    // Neither side clears its maximum, so both cover the whole signal.
                    EXPECT_NEAR (grip.getEnvelopeDb(), plain.envelope, fast ? 1.0e-9 : 0.0);
                    EXPECT_NEAR (grip.getMaxGainReductionDb(), plain.blockMax, fast ? 1.0e-9 : 0.0);
                }
            }
        }
        DecibelKernels::useBaselineOnly (false);
    }
}

// A companion recursion run in Grip's loop changes nothing in Grip's output and follows its own
// input sample by sample, also where no channel is linked.
TEST (GripCompressor, CompanionRecursionRunsBesideTheEnvelope)
{
    ChannelPlan unlinked;
    unlinked.numChannels = 1;
    unlinked.lfeChannels = { 0 };
    const ChannelPlan plans[] = { makeChannelPlanForLayout (juce::AudioChannelSet::create5point1()), unlinked };
    const int total = 3000;

    for (const auto& plan : plans)
    {
        std::mt19937 rng (99);
        std::uniform_real_distribution<double> unit (-1.0, 1.0);
        juce::AudioBuffer<double> source (plan.numChannels, total);
        // Stretches of 500 samples alternate between peaks under 0.2 and under 1.5. At grip 0.7
        // and ceiling -1 the knee begins near 0.48, so the companion runs both with and without
        // reduction going on.
        for (int ch = 0; ch < plan.numChannels; ++ch)
            for (int i = 0; i < total; ++i)
                source.setSample (ch, i, (i / 500 % 2 == 0 ? 0.2 : 1.5) * unit (rng));
        std::vector<double> companionInput ((size_t) total);
        for (auto& x : companionInput)
            x = std::abs (unit (rng));

        GripCompressor alone, paired;
        for (auto* grip : { &alone, &paired })
        {
            grip->prepare (384000.0, plan);
            grip->setParameters (0.7f, -1.0f);
        }
        juce::AudioBuffer<double> expected (source), actual (source);
        SlopeDetector detector;
        detector.prepare (384000.0);
        // Two followers with the same start: one is stepped by hand in the check below, the other
        // is advanced inside the compressor.
        auto stepped = detector.makeFollower();
        auto companion = detector.makeFollower();
        // A slot that process fails to write keeps -1.0 and is then compared with the stepped
        // result.
        std::vector<double> companionOutput ((size_t) total, -1.0);
        for (int start = 0; start < total; start += 700)
        {
            const int n = std::min (700, total - start);
            juce::AudioBuffer<double> a (expected.getArrayOfWritePointers(), plan.numChannels, start, n);
            juce::AudioBuffer<double> b (actual.getArrayOfWritePointers(), plan.numChannels, start, n);
            alone.process (a, n);
            // The follower is passed by address and keeps its state between blocks, while both
            // data pointers move along with start. The last block has 200 samples.
            paired.process (b, n, &companion, companionInput.data() + start, companionOutput.data() + start);
            EXPECT_EQ (paired.getMaxGainReductionDb(), alone.getMaxGainReductionDb());
        }
        for (int ch = 0; ch < plan.numChannels; ++ch)
            for (int i = 0; i < total; ++i)
                ASSERT_EQ (actual.getSample (ch, i), expected.getSample (ch, i)) << "channel " << ch << ", sample " << i;
        EXPECT_EQ (paired.getEnvelopeDb(), alone.getEnvelopeDb());
        // step changes the follower, so it must run once per sample and in order.
        for (int i = 0; i < total; ++i)
            ASSERT_EQ (companionOutput[(size_t) i], stepped.step (companionInput[(size_t) i])) << "sample " << i;
        EXPECT_EQ (companion.envelope, stepped.envelope);
    }
}

// One compressor goes through loud audio, silence, a cleared maximum, reset and a second prepare,
// so each check relies on the state left by the steps before it.
TEST (GripCompressor, BlockMaximumAndLifecycle)
{
    GripCompressor grip;
    grip.prepare (8.0 * 48000.0, makeChannelPlanForCount (2));
    grip.setParameters (1.0f, -1.0f); // threshold -7 dB

    juce::AudioBuffer<double> loud (2, 2000);
    loud.clear();
    for (int i = 0; i < 2000; ++i)
        loud.setSample (0, i, dbToLinear (-7.0 + 9.0));
    grip.process (loud, 2000);
    EXPECT_NEAR (grip.getMaxGainReductionDb(), 9.0, 1e-5);

    // The maximum holds through quieter blocks until it is cleared; the envelope carries over.
    juce::AudioBuffer<double> quiet (2, 100);
    quiet.clear();
    // With grip 1 the release is 5 ms, or 1920 samples, so 100 silent samples lower 9 dB only to
    // about 8.5.
    grip.process (quiet, 100);
    EXPECT_NEAR (grip.getMaxGainReductionDb(), 9.0, 1e-5);
    const double envelopeBefore = grip.getEnvelopeDb();
    EXPECT_GT (envelopeBefore, 8.0);
    grip.clearMaxGainReduction();
    grip.process (quiet, 100);
    // After clearing, the maximum comes from the first sample of the new block, already one
    // release step lower, and the envelope falls further from there. The cast matches the float in
    // which the maximum is held.
    EXPECT_LT (grip.getMaxGainReductionDb(), envelopeBefore);
    EXPECT_GE (grip.getMaxGainReductionDb(), (float) grip.getEnvelopeDb());

    grip.reset();
    EXPECT_EQ (grip.getEnvelopeDb(), 0.0);
    EXPECT_EQ (grip.getMaxGainReductionDb(), 0.0f);

    // Linked indices beyond the buffer are skipped; a buffer without channels is left alone.
    grip.prepare (384000.0, makeChannelPlanForCount (6));
    // The wider plan meets a two-channel buffer below. The parameters are not set again, so the -7
    // dB threshold must survive both reset and prepare.
    EXPECT_EQ (grip.getNumChannels(), 6);
    juce::AudioBuffer<double> narrow (2, 2000);
    narrow.clear();
    for (int i = 0; i < 2000; ++i)
        narrow.setSample (1, i, 2.0);
    grip.process (narrow, 2000);
    // An input of 2.0 is 6.02 dB, which is 13.02 over the threshold; above the knee the settled
    // output equals the threshold.
    EXPECT_NEAR (narrow.getSample (1, 1999), dbToLinear (-7.0), 1e-12);
    const double settled = grip.getEnvelopeDb();
    EXPECT_NEAR (settled, grip.computeOvershoot (linearToDb (2.0)), 1e-12);
    juce::AudioBuffer<double> none (0, 16);
    grip.process (none, 16);
    // With no channels the envelope must stand still, not release as it does on silence.
    EXPECT_EQ (grip.getEnvelopeDb(), settled);
}

// No finite input gives NaN or Inf at any Grip and Ceiling in range, at any rate; after the
// clipper nothing exceeds the ceiling.
TEST (GripCompressor, FiniteInputGivesFiniteOutputThroughoutTheRange)
{
    const auto plan = makeChannelPlanForLayout (juce::AudioChannelSet::create5point1());
    // The largest double is about 6165 dB, so levels and overshoots stay finite even though the
    // samples are huge.
    const double extremes[] = { std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(), 1e300, -1e-300,
                                std::numeric_limits<double>::denorm_min(), 0.0, -0.0, 1e-21, 1.0, -1e6, 1e5, 0.5 };
    const int total = 4096;

    juce::AudioBuffer<double> source (plan.numChannels, total);
    std::mt19937 rng (99);
    std::uniform_real_distribution<double> unit (-1.0, 1.0);
    // Adding ch shifts the list per channel, so one sample index mixes different extremes. The
    // random part spans magnitudes up to 1e6.
    for (int ch = 0; ch < plan.numChannels; ++ch)
        for (int i = 0; i < total; ++i)
            source.setSample (ch, i, i < 1024 ? extremes[(size_t) (i + ch) % std::size (extremes)]
                                              : unit (rng) * std::pow (10.0, 6.0 * unit (rng)));

    for (const double hostRate : hostRates)
    {
        for (int gripPercent = 0; gripPercent <= 100; gripPercent += 5)
        {
            for (const float ceiling : { -24.0f, -12.3f, -1.0f, 0.0f })
            {
                GripCompressor grip;
                CeilingSoftClipper clipper;
                grip.prepare (8.0 * hostRate, plan);
                juce::AudioBuffer<double> buffer (source);
                for (int start = 0; start < total; start += 512)
                {
                    juce::AudioBuffer<double> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, 512);
                    grip.setParameters ((float) gripPercent / 100.0f, ceiling);
                    grip.process (block, 512);
                    // The clipper follows Grip within each block and handles every channel. It has
                    // to hold the limit on its own for LFE, which Grip leaves alone, and for peaks
                    // that pass before the attack catches up.
                    clipper.setThreshold (ceiling);
                    clipper.process (block, 512);
                }
                ASSERT_TRUE (std::isfinite (grip.getEnvelopeDb()));
                ASSERT_TRUE (std::isfinite (grip.getMaxGainReductionDb()));
                // Leaves room for rounding when the ceiling is converted from dB.
                const double limit = dbToLinear (ceiling) * (1.0 + 1e-12);
                for (int ch = 0; ch < plan.numChannels; ++ch)
                    for (int i = 0; i < total; ++i)
                    {
                        const double y = buffer.getSample (ch, i);
                        ASSERT_TRUE (std::isfinite (y)) << "grip " << gripPercent << ", ceiling " << ceiling << ", sample " << i;
                        ASSERT_LE (std::abs (y), limit) << "grip " << gripPercent << ", ceiling " << ceiling << ", sample " << i;
                    }
            }
        }
    }

    GripCompressor grip;
    for (const float gripAmount : { 0.0f, 0.5f, 1.0f })
    {
        grip.setParameters (gripAmount, -24.0f);
        // Goes beyond what audio can produce: 6200 dB is just above the level of the largest
        // double.
        for (const double level : { -1e6, -150.0, 0.0, 6200.0, 1e6 })
            EXPECT_TRUE (std::isfinite (grip.computeOvershoot (level)));
    }
}
