#include "LoudnessTestSignals.h"

#include "engine/dsp/ChannelPlan.h"
#include "engine/measurement/MeteringEngine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <thread>

using namespace LoudnessTestSignals;

namespace
{
juce::AudioBuffer<double> bufferOf (const Programme& p, int start, int n)
{
    juce::AudioBuffer<double> b ((int) p.size(), n);
    for (int ch = 0; ch < (int) p.size(); ++ch)
        for (int i = 0; i < n; ++i)
            b.setSample (ch, i, p[(size_t) ch][(size_t) (start + i)]);
    return b;
}

juce::AudioBuffer<double> constantBuffer (int channels, int n, std::initializer_list<double> values)
{
    juce::AudioBuffer<double> b (channels, n);
    b.clear();
    int ch = 0;
    for (double v : values)
    {
        if (ch < channels)
            b.setSample (ch, n / 2, v);
        ++ch;
    }
    return b;
}

// The correlation of two sequences computed afresh, as the readout defines it.
double directCorrelation (const std::vector<double>& x, const std::vector<double>& y, size_t end, size_t length)
{
    long double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    const size_t begin = end > length ? end - length : 0;
    for (size_t i = begin; i < end; ++i)
    {
        sx += x[i];
        sy += y[i];
        sxx += (long double) x[i] * x[i];
        syy += (long double) y[i] * y[i];
        sxy += (long double) x[i] * y[i];
    }
    const long double n = (long double) (end - begin);
    const long double vx = sxx - sx * sx / n, vy = syy - sy * sy / n;
    if (n < 2 || vx < 1e-12L || vy < 1e-12L)
        return 1.0;
    return std::clamp ((double) ((sxy - sx * sy / n) / std::sqrt (vx * vy)), -1.0, 1.0);
}

float runCorrelation (MeteringEngine& engine, const Programme& p, int hostBlock)
{
    const int length = (int) p[0].size();
    for (int pos = 0; pos < length; pos += hostBlock)
    {
        const int n = std::min (hostBlock, length - pos);
        engine.measureCorrelation (bufferOf (p, pos, n), n);
    }
    return engine.correlation.load();
}
} // namespace

TEST (MeteringEngineMeters, SamplePeaks)
{
    MeteringEngine engine;
    engine.prepare (48000.0, makeChannelPlanForCount (2), 256);

    engine.measureStereoPeaks (constantBuffer (2, 64, { 1.0, -0.5 }), 64);
    EXPECT_EQ (engine.inputPeakLinear[0].load(), 1.0f);
    EXPECT_EQ (engine.inputPeakDb[0].load(), 0.0f);
    EXPECT_NEAR (engine.inputPeakDb[1].load(), -6.0206f, 1e-4f);

    // Zeros leave every peak as it was; a smaller peak does not lower it.
    engine.measureStereoPeaks (constantBuffer (2, 64, {}), 64);
    engine.measureStereoPeaks (constantBuffer (2, 64, { 0.25, 0.25 }), 64);
    EXPECT_EQ (engine.inputPeakDb[0].load(), 0.0f);
    EXPECT_NEAR (engine.inputPeakDb[1].load(), -6.0206f, 1e-4f);

    // Mono: input peak 1 mirrors input peak 0.
    engine.resetInputPeaks();
    engine.measureStereoPeaks (constantBuffer (1, 64, { -0.5 }), 64);
    EXPECT_EQ (engine.inputPeakLinear[1].load(), 0.5f);
    EXPECT_EQ (engine.inputPeakDb[1].load(), engine.inputPeakDb[0].load());

    // Output sample peak over all channels, peak after Trim; without LFE the LFE readout stays.
    engine.measureOutputPeaks (constantBuffer (2, 64, { 0.1, -0.8 }), 64);
    engine.measurePostTrimPeak (constantBuffer (2, 64, { 0.9, 0.2 }), 64);
    EXPECT_EQ (engine.samplePeakOutLinear.load(), 0.8f);
    EXPECT_EQ (engine.trimPeakLinear.load(), 0.9f);
    EXPECT_EQ (engine.lfePeakDb.load(), -140.0f);

    // After a reset a silent block reads -140.
    engine.reset();
    engine.measureStereoPeaks (constantBuffer (2, 64, {}), 64);
    engine.measureOutputPeaks (constantBuffer (2, 64, {}), 64);
    EXPECT_EQ (engine.inputPeakDb[0].load(), -140.0f);
    EXPECT_EQ (engine.samplePeakOutDb.load(), -140.0f);
}

TEST (MeteringEngineMeters, LfePeak)
{
    MeteringEngine engine;
    const auto plan = makeChannelPlanForLayout (juce::AudioChannelSet::create5point1());
    engine.prepare (48000.0, plan, 256);
    const int lfe = plan.lfeChannels.at (0);

    auto b = constantBuffer (6, 64, {});
    b.setSample (lfe, 3, 0.5);
    b.setSample (lfe == 0 ? 1 : 0, 7, -0.75);
    engine.measureOutputPeaks (b, 64);
    EXPECT_EQ (engine.lfePeakLinear.load(), 0.5f);
    EXPECT_EQ (engine.samplePeakOutLinear.load(), 0.75f);
    EXPECT_NEAR (engine.lfePeakDb.load(), -6.0206f, 1e-4f);

    engine.resetLfePeak();
    EXPECT_EQ (engine.lfePeakDb.load(), -140.0f);
    EXPECT_EQ (engine.samplePeakOutLinear.load(), 0.75f);
}

TEST (MeteringEngineMeters, PredictedTruePeakAndClipFlag)
{
    MeteringEngine engine;
    engine.prepare (48000.0, makeChannelPlanForCount (2), 256);

    // The Trim stored by the previous block scales this block's prediction.
    engine.measurePredictedTruePeak (constantBuffer (2, 512, { 0.95, 0.1 }), 512);
    EXPECT_FLOAT_EQ (engine.truePeakLinear.load(), 0.95f);
    EXPECT_TRUE (engine.isClipFree());
    engine.trimDb = 1.0f;
    engine.measurePredictedTruePeak (constantBuffer (2, 512, { 0.95, 0.1 }), 512);
    EXPECT_NEAR (engine.truePeakLinear.load(), 1.0659f, 1e-4f);
    EXPECT_FLOAT_EQ (engine.truePeakPreTrimLinear.load(), 0.95f);
    EXPECT_NEAR (engine.truePeakDb.load(), 0.5544f, 1e-3f);
    EXPECT_FALSE (engine.isClipFree());

    engine.resetTruePeak();
    engine.clearClipFlag();
    EXPECT_EQ (engine.truePeakDb.load(), -140.0f);
    EXPECT_EQ (engine.truePeakPreTrimLinear.load(), 0.0f);
    EXPECT_TRUE (engine.isClipFree());

    // What the prediction misses is still a clip when the output after Trim goes over full scale.
    engine.trimDb = 0.0f;
    engine.measurePredictedTruePeak (constantBuffer (2, 512, { 0.9 }), 512);
    engine.measurePostTrimPeak (constantBuffer (2, 64, { 1.0, -0.3 }), 64);
    EXPECT_TRUE (engine.isClipFree()) << "full scale itself is no clip";
    engine.measurePostTrimPeak (constantBuffer (2, 64, { 0.3, -1.24 }), 64);
    EXPECT_FALSE (engine.isClipFree());
    EXPECT_NEAR (engine.trimPeakDb.load(), 1.868f, 1e-3f);
}

TEST (MeteringEngineMeters, InactiveBlocksMeasureNothing)
{
    MeteringEngine engine;
    engine.prepare (48000.0, makeChannelPlanForCount (2), 256);
    engine.active = false;
    const auto b = constantBuffer (2, 64, { 1.5, -0.5 });
    engine.measureStereoPeaks (b, 64);
    engine.measureOutputPeaks (b, 64);
    engine.measurePostTrimPeak (b, 64);
    engine.measurePredictedTruePeak (b, 64);
    engine.measureCorrelation (b, 64);
    engine.updateGainReductionHold (3.0f, 4.0f, 64);
    engine.processOutput (bufferOf (Programme { sine (48000.0, 1.0, 1000.0, 0.0) }, 0, 48000), 48000);
    EXPECT_EQ (engine.inputPeakDb[0].load(), -140.0f);
    EXPECT_EQ (engine.samplePeakOutDb.load(), -140.0f);
    EXPECT_EQ (engine.trimPeakDb.load(), -140.0f);
    EXPECT_EQ (engine.truePeakDb.load(), -140.0f);
    EXPECT_TRUE (engine.isClipFree());
    EXPECT_EQ (engine.grMaxDb.load(), 0.0f);
    EXPECT_EQ (engine.grFastHeldDb.load(), 0.0f);
    EXPECT_EQ (engine.momentaryLufs.load(), -140.0f);
}

// A new fast reduction is held for 0.5 s, then falls at 20 dB/s, never below the current value;
// block boundaries count whole blocks.
TEST (MeteringEngineMeters, GainReductionHoldAndFall)
{
    for (const auto& [fs, block] : { std::pair { 48000.0, 64 }, { 44100.0, 100 }, { 96000.0, 480 } })
    {
        MeteringEngine engine;
        engine.prepare (fs, makeChannelPlanForCount (2), block);
        const double holdSamples = std::round (0.5 * fs);

        engine.updateGainReductionHold (1.5f, 6.0f, block);
        EXPECT_EQ (engine.grFastHeldDb.load(), 6.0f);
        EXPECT_EQ (engine.grSlowDb.load(), 1.5f);
        EXPECT_EQ (engine.grMaxDb.load(), 7.5f);

        double worst = 0.0;
        double floorDb = 0.0;
        for (int k = 1; k * block < (int) (fs * 1.2); ++k)
        {
            // From 0.9 s on a fast reduction of 1 dB holds the fall up.
            const float fast = k * block >= (int) (0.9 * fs) ? 1.0f : 0.0f;
            if (fast > 0.0f)
                floorDb = 1.0;
            engine.updateGainReductionHold (-0.5f, fast, block);
            const double fallen = std::max (0.0, k * block - holdSamples) * 20.0 / fs;
            const double expected = std::max (floorDb, 6.0 - fallen);
            worst = std::max (worst, std::abs (engine.grFastHeldDb.load() - expected));
        }
        EXPECT_LT (worst, 1e-3) << fs;
        EXPECT_EQ (engine.grSlowDb.load(), 0.0f);
        EXPECT_EQ (engine.grMaxDb.load(), 7.5f);
        EXPECT_EQ (engine.grFastHeldDb.load(), 1.0f);

        engine.resetGrMax();
        EXPECT_EQ (engine.grMaxDb.load(), 0.0f);
    }
}

TEST (MeteringEngineMeters, CorrelationOfKnownPairs)
{
    for (const auto& [fs, block] : { std::pair { 48000.0, 512 }, { 44100.0, 333 } })
    {
        const auto a = pinkNoise (fs, 2.0, -10.0, 1);
        const auto b = pinkNoise (fs, 2.0, -10.0, 2);
        std::vector<double> minusA (a.size());
        for (size_t i = 0; i < a.size(); ++i)
            minusA[i] = -a[i];

        std::mt19937 rng (9);
        std::normal_distribution<double> gauss;
        std::vector<double> w1 (a.size()), w2 (a.size());
        for (size_t i = 0; i < a.size(); ++i)
        {
            w1[i] = 0.1 * gauss (rng);
            w2[i] = 0.1 * gauss (rng);
        }

        // Captured by name: clang 14 cannot capture a structured binding.
        const auto correlationOf = [fs = fs, block = block] (const Programme& p)
        {
            MeteringEngine engine;
            engine.prepare (fs, makeChannelPlanForCount ((int) p.size()), block);
            return runCorrelation (engine, p, block);
        };

        EXPECT_FLOAT_EQ (correlationOf ({ a, a }), 1.0f);
        EXPECT_FLOAT_EQ (correlationOf ({ a, minusA }), -1.0f);
        EXPECT_LT (std::abs (correlationOf ({ w1, w2 })), 0.03f);
        EXPECT_NEAR (correlationOf ({ a, b }), directCorrelation (a, b, a.size(), (size_t) fs), 1e-5);
        EXPECT_FLOAT_EQ (correlationOf ({ a }), 1.0f);
        EXPECT_FLOAT_EQ (correlationOf ({ a, silence (fs, 2.0) }), 1.0f);
    }
}

// Long loud material must leave nothing behind: once the window holds only silence the readout
// is the silence value, and at every point it equals the correlation of the window afresh.
// (With running sums that subtract what leaves the window, this programme reads -1.0 in two of
// its silences.)
TEST (MeteringEngineMeters, CorrelationDoesNotDriftAfterLoudMaterial)
{
    const double fs = 44100.0;
    const int block = 441;
    const size_t window = (size_t) fs;

    std::mt19937 rng (7);
    std::normal_distribution<double> gauss;
    std::vector<double> x, y;
    std::vector<size_t> silenceEnds;
    for (int cycle = 0; cycle < 8; ++cycle)
    {
        const double dc = 0.2 + 0.1 * cycle, amplitude = 0.9 - dc;
        for (int i = 0; i < 20 * (int) fs; ++i)
        {
            const double common = gauss (rng);
            x.push_back (dc + amplitude * common);
            y.push_back (-dc + amplitude * (0.4 * common + 0.6 * gauss (rng)));
        }
        for (int i = 0; i < (int) (1.5 * fs); ++i)
        {
            x.push_back (0.0);
            y.push_back (0.0);
        }
        silenceEnds.push_back (x.size());
    }
    for (int i = 0; i < 3 * (int) fs; ++i)
    {
        x.push_back (1e-4 * gauss (rng));
        y.push_back (1e-4 * gauss (rng));
    }

    MeteringEngine engine;
    engine.prepare (fs, makeChannelPlanForCount (2), block);
    double worst = 0.0;
    int silentReadings = 0;
    juce::AudioBuffer<double> b (2, block);
    for (size_t pos = 0; pos + (size_t) block <= x.size(); pos += (size_t) block)
    {
        b.copyFrom (0, 0, x.data() + pos, block);
        b.copyFrom (1, 0, y.data() + pos, block);
        engine.measureCorrelation (b, block);
        const size_t end = pos + (size_t) block;
        if (end % (size_t) (fs / 4) == 0)
            worst = std::max (worst, std::abs (engine.correlation.load() - directCorrelation (x, y, end, window)));
        if (std::find (silenceEnds.begin(), silenceEnds.end(), end) != silenceEnds.end())
        {
            EXPECT_EQ (engine.correlation.load(), 1.0f) << "silence ending at " << end;
            ++silentReadings;
        }
    }
    EXPECT_EQ (silentReadings, 8);
    EXPECT_LT (worst, 1e-4);
}

// A reset from another thread is kept or overtaken by a real new maximum, never replaced by a
// larger value read before it.
TEST (MeteringEngineMeters, PeakResetRacesWithMeasurement)
{
    MeteringEngine engine;
    engine.prepare (48000.0, makeChannelPlanForCount (2), 64);
    engine.measureOutputPeaks (constantBuffer (2, 64, { 0.9 }), 64);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&]
                       {
                           const auto b = constantBuffer (2, 64, { 0.5, 0.25 });
                           while (! stop.load())
                           {
                               engine.measureOutputPeaks (b, 64);
                               blocks.fetch_add (1);
                           }
                       });
    while (blocks.load() == 0)
        std::this_thread::yield();
    const int started = blocks.load();
    // Bounded by the audio thread's progress, not by a count of resets, so a loaded machine
    // still sees resets interleaved with at least a thousand blocks.
    float unexpected = 0.0f;
    while (blocks.load() < started + 1000)
    {
        engine.resetSamplePeakOut();
        const float v = engine.samplePeakOutLinear.load();
        if (! (v == 0.0f || v == 0.5f))
        {
            unexpected = v;
            break;
        }
    }
    stop = true;
    audio.join();
    EXPECT_EQ (unexpected, 0.0f) << "a peak read before the reset came back";
}

//==================================================================================================
namespace
{
// A sine at a quarter of the rate, 45 degrees off its peaks: every sample sits at 0.707 of the
// amplitude, so the true peak is 3.01 dB over the sample peak. The 8x signal shows it within the
// oversampler's gain at that frequency and the 8x grid's miss of the crest (about 0.1 dB).
Programme quarterRateSine (double fs, double seconds, double amplitude, int channels, int channel)
{
    Programme p ((size_t) channels, silence (fs, seconds));
    for (size_t i = 0; i < p[0].size(); ++i)
        p[(size_t) channel][i] = amplitude * std::sin (twoPi * 0.25 * (double) i + twoPi / 8.0);
    return p;
}
} // namespace

TEST (MeteringEngineMeters, PredictedTruePeakOfInterSamplePeaks)
{
    for (const auto& [fs, block] : { std::pair { 44100.0, 512 }, { 48000.0, 480 }, { 96000.0, 1024 } })
    {
        MeteringEngine engine;
        engine.prepare (fs, makeChannelPlanForCount (2), block);
        Oversampler8x oversampler;
        oversampler.prepare (fs, block, 2);

        const auto p = quarterRateSine (fs, 1.0, 0.5, 2, 1);
        for (int pos = 0; pos + block <= (int) p[0].size(); pos += block)
        {
            if (pos == 10 * block)
                engine.resetTruePeak(); // past the onset of the filters
            const auto host = bufferOf (p, pos, block);
            const int n8 = oversampler.processUp (host, block);
            engine.measurePredictedTruePeak (oversampler.getBuffer8x(), n8);
            engine.measureOutputPeaks (host, block);
        }
        EXPECT_NEAR (engine.samplePeakOutDb.load(), -9.03f, 0.01f);
        EXPECT_NEAR (engine.truePeakDb.load() - engine.samplePeakOutDb.load(), 3.01f, 0.15f) << fs;
        std::printf ("  fs/4 sine at %.0f Hz: sample peak %.3f dB, 8x true peak %.3f dB\n", fs,
                     engine.samplePeakOutDb.load(), engine.truePeakDb.load());
    }
}

TEST (MeteringEngineMeters, FoldDownTruePeak)
{
    const double fs = 48000.0;
    const int block = 256;
    MeteringEngine engine;
    engine.prepare (fs, makeChannelPlanForLayout (juce::AudioChannelSet::create7point1point4()), block);

    const auto measure = [&] (const Programme& p, int hostBlock)
    {
        for (int pos = 0; pos + hostBlock <= (int) p[0].size(); pos += hostBlock)
            engine.measureFoldDownTruePeak (bufferOf (p, pos, hostBlock), hostBlock);
    };
    // The reading of a steady signal, without the filters' onset and the previous signal's tail.
    const auto measureSettled = [&] (const Programme& p, int hostBlock)
    {
        measure (p, hostBlock);
        engine.resetFoldDownTruePeak();
        measure (p, hostBlock);
    };

    // Measured while inactive too, through all six channels of the fold-down, LFE included.
    engine.active = false;
    measureSettled (quarterRateSine (fs, 0.2, 0.5, 6, 4), block);
    EXPECT_NEAR (engine.foldDownTruePeakDb.load(), -6.02f, 0.15f);
    EXPECT_EQ (engine.samplePeakOutDb.load(), -140.0f);

    measureSettled (quarterRateSine (fs, 0.2, 0.25, 6, 3), block);
    EXPECT_NEAR (engine.foldDownTruePeakDb.load(), -12.04f, 0.15f);

    // A host block longer than prepared and a narrower buffer are both measured.
    measureSettled (quarterRateSine (fs, 0.2, 0.5, 2, 1), 1000);
    EXPECT_NEAR (engine.foldDownTruePeakDb.load(), -6.02f, 0.15f);

    // The panel's request clears it at the next block; switching the fold-down on clears it.
    engine.resetAll (true);
    engine.carryOutRequests();
    EXPECT_GT (engine.foldDownTruePeakDb.load(), -7.0f) << "reset-all keeps the fold-down true peak";
    engine.carryOut (AudioThreadRequests::resetTruePeakHold);
    EXPECT_EQ (engine.foldDownTruePeakDb.load(), -140.0f);

    measure (quarterRateSine (fs, 0.1, 0.5, 6, 0), block);
    EXPECT_GT (engine.foldDownTruePeakLinear.load(), 0.4f);
    engine.active = true;
    engine.setFoldDownActive (1);
    engine.processOutput (bufferOf (Programme (6, silence (fs, 0.01)), 0, 480), 480);
    EXPECT_EQ (engine.foldDownTruePeakLinear.load(), 0.0f);
    EXPECT_EQ (engine.foldDownTruePeakDb.load(), -140.0f);
}
