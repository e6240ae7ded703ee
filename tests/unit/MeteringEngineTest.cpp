/*
 * Drives the metering engine through its public calls and checks loudness, gating, loudness range,
 * resets, Match gains and the fold-down switch against hand-worked values, a second engine or a
 * plain recomputation. Many tests generate a programme and hand it to run, which slices it into
 * host blocks and makes the calls of one audio block in a fixed order; others push the powers of
 * 100 ms blocks straight in, so that no filter affects the numbers. Posted resets take effect in
 * carryOutRequests, which run calls ahead of each block's measurement, and Snapshot copies the
 * readings so that two moments or two engines can be compared.
 */
#include "LoudnessTestSignals.h"

#include "engine/dsp/ChannelPlan.h"
#include "engine/measurement/KWeightingKernels.h"
#include "engine/measurement/MeteringEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <random>
#include <string>
#include <thread>
#include <tuple>

using namespace LoudnessTestSignals;

namespace
{
// Runs input and output programmes (same length) through the engine in host blocks, with the
// meters the processor feeds alongside.
void run (MeteringEngine& engine, const Programme& in, const Programme& out, int hostBlock = 512)
{
    // The length comes from the first output channel alone; every other channel must hold at least
    // as many samples, because the pointers below are not checked against it.
    const int length = (int) out[0].size();
    std::vector<double*> inPointers (in.size()), outPointers (out.size());
    for (int pos = 0; pos < length; pos += hostBlock)
    {
        // The last host block may be shorter: 288000 samples in blocks of 512 end with one of 256.
        const int n = std::min (hostBlock, length - pos);
        // The buffers refer to the programme's own samples without copying. The constructor wants
        // non-const pointers, hence the const_cast; the buffers are const, so the engine gets them
        // for reading only.
        for (size_t ch = 0; ch < in.size(); ++ch)
            inPointers[ch] = const_cast<double*> (in[ch].data()) + pos;
        for (size_t ch = 0; ch < out.size(); ++ch)
            outPointers[ch] = const_cast<double*> (out[ch].data()) + pos;
        const juce::AudioBuffer<double> inBuffer (inPointers.data(), (int) in.size(), n);
        const juce::AudioBuffer<double> outBuffer (outPointers.data(), (int) out.size(), n);

        // Requests go first, so a reset posted before run takes effect ahead of the first new
        // sample and does not wipe what this block measures.
        engine.carryOutRequests();
        engine.processInput (inBuffer, n);
        engine.measureStereoPeaks (inBuffer, n);
        // The output is passed at host rate where an 8x signal would normally go, so at 0 dB Trim
        // the predicted true peak is just the sample peak of the programme.
        engine.measurePredictedTruePeak (outBuffer, n);
        engine.measureOutputPeaks (outBuffer, n);
        engine.measurePostTrimPeak (outBuffer, n);
        engine.processOutput (outBuffer, n);
        engine.measureCorrelation (outBuffer, n);
        // Constant reductions give known readings: the held fast value settles at 3 dB and the
        // maximum at 2 + 3 = 5 dB.
        engine.updateGainReductionHold (2.0f, 3.0f, n);
    }
}

// Feeds one programme to both sides, for tests that don't need a loudness difference between input
// and output.
void run (MeteringEngine& engine, const Programme& programme, int hostBlock = 512)
{
    run (engine, programme, programme, hostBlock);
}

// The channels take seed and seed + 1, so two calls need seeds at least 2 apart to avoid sharing a
// noise sequence; the range restart test steps 20, 22, 24 for this reason.
Programme stereoNoise (double fs, double seconds, double db, unsigned seed)
{
    return { pinkNoise (fs, seconds, db, seed), pinkNoise (fs, seconds, db, seed + 1) };
}

// Takes the programme by value, so the caller's stays at its level; prime relies on this to derive
// its input from its output.
Programme scaledProgramme (Programme p, double db)
{
    for (auto& ch : p)
        ch = scaled (ch, db);
    return p;
}

// Every readout the resets touch, for before/after comparisons.
struct Snapshot
{
    // Each atomic is loaded on its own, so the values belong to one moment only while no other
    // thread is running the engine.
    explicit Snapshot (const MeteringEngine& e)
        : momentary (e.momentaryLufs), shortTerm (e.shortTermLufs), integrated (e.integratedLufs),
          inputIntegrated (e.inputIntegratedLufs), range (e.loudnessRangeLu), rangeValues (e.getLoudnessRangeValueCount()),
          outputGated (e.getOutputGatedCount()), inputGated (e.getInputGatedCount()),
          processedGain (e.matchProcessedGainDb), bypassGain (e.matchBypassGainDb), matchFailed (e.matchFailed),
          truePeak (e.truePeakDb), truePeakPreTrim (e.truePeakPreTrimLinear), samplePeak (e.samplePeakOutDb),
          trimPeak (e.trimPeakDb), inputPeak0 (e.inputPeakDb[0]), inputPeak1 (e.inputPeakDb[1]), clip (e.clipFlag),
          grMax (e.grMaxDb), grSlow (e.grSlowDb), grFastHeld (e.grFastHeldDb), correlation (e.correlation)
    {
    }

    // These are plain copies that later blocks cannot change. A new field must be filled in the
    // constructor and also added to fieldsOf, or the comparison passes over it without notice.
    float momentary, shortTerm, integrated, inputIntegrated, range;
    int rangeValues, outputGated, inputGated;
    float processedGain, bypassGain;
    bool matchFailed;
    float truePeak, truePeakPreTrim, samplePeak, trimPeak, inputPeak0, inputPeak1;
    bool clip;
    float grMax, grSlow, grFastHeld, correlation;
};

// Returns a tuple of references into the snapshot, cheap to compare but valid only as long as the
// snapshot lives.
auto fieldsOf (const Snapshot& s)
{
    return std::tie (s.momentary, s.shortTerm, s.integrated, s.inputIntegrated, s.range, s.rangeValues, s.outputGated,
                     s.inputGated, s.processedGain, s.bypassGain, s.matchFailed, s.truePeak, s.truePeakPreTrim,
                     s.samplePeak, s.trimPeak, s.inputPeak0, s.inputPeak1, s.clip, s.grMax, s.grSlow, s.grFastHeld,
                     s.correlation);
}

// Compares floats exactly, on purpose: the tests expect identical arithmetic on identical samples,
// not merely close readings. A NaN in any field would make a snapshot differ even from itself.
bool operator== (const Snapshot& a, const Snapshot& b)
{
    return fieldsOf (a) == fieldsOf (b);
}

// An engine with every readout away from its reset value and valid Match gains (input 3 dB up).
void prime (MeteringEngine& engine, double fs)
{
    // Preparing here lets a test prime an engine that was used before; the two-channel plan
    // matches the programme below.
    engine.prepare (fs, makeChannelPlanForCount (2), 512);
    // Six seconds give 60 blocks and range values at blocks 30, 40, 50 and 60, enough for a range
    // above 0. The high level drives peaks over full scale, so the clip flag goes up as well.
    auto out = stereoNoise (fs, 6.0, 4.0, 7);
    out[0] = scaled (out[0], 0.0);
    // The input is copied before the output's second channel is changed below, so both input
    // channels keep the plain 3 dB offset.
    auto in = scaledProgramme (out, 3.0);
    // Mixing the first channel into the second moves the correlation well away from its reset
    // value of 1. For equally loud, independent channels the second keeps 0.49 + 0.09 = 0.58 of
    // its power, so the output drops by about 1 dB more and the loudness difference is nearer 4 dB
    // than 3.
    for (size_t i = 0; i < out[1].size(); ++i)
        out[1][i] = 0.7 * out[1][i] + 0.3 * out[0][i];
    run (engine, in, out);
    // A failed ASSERT leaves only this helper, not the test that called it, so callers check again
    // the readings they depend on.
    ASSERT_TRUE (engine.updateMatchGains());
}
// A 7.1 engine that has measured 4 s of a tone on its front pair: every loudness reading is set.
void measureSevenOneBus (MeteringEngine& engine, double fs)
{
    // The plan has eight channels, so a later switch to the six-channel fold-down is a real change
    // of layout.
    engine.prepare (fs, makeChannelPlanForLayout (juce::AudioChannelSet::create7point1()), 512);
    // Four seconds make 40 blocks: gating starts at the fourth, and the range takes values at
    // blocks 30 and 40.
    Programme bus (8, silence (fs, 4.0));
    bus[0] = sine (fs, 4.0, 1000.0, -10.0);
    bus[1] = sine (fs, 4.0, 1000.0, -10.0);
    run (engine, bus);
}
} // namespace

//==================================================================================================
TEST (MeteringEngine, ConstructionAndBlockLength)
{
    // The first checks read an engine that was never prepared, so they cover the initial values of
    // the members and not the work of prepare.
    MeteringEngine engine;
    EXPECT_TRUE (engine.active);
    EXPECT_EQ (engine.momentaryLufs.load(), -140.0f);
    EXPECT_EQ (engine.integratedLufs.load(), -140.0f);
    EXPECT_EQ (engine.loudnessRangeLu.load(), 0.0f);
    EXPECT_FALSE (engine.matchFailed.load());
    EXPECT_EQ (engine.correlation.load(), 1.0f);

    // A loudness block is a tenth of a second, e.g. 44100 / 10 = 4410 samples, whatever the host
    // block of 256. One engine is prepared again for every rate, so a length left over from the
    // previous rate would show.
    for (const auto& [fs, blockLength] : { std::pair { 44100.0, 4410 }, { 48000.0, 4800 }, { 96000.0, 9600 }, { 22050.0, 2205 } })
    {
        engine.prepare (fs, makeChannelPlanForCount (2), 256);
        EXPECT_EQ (engine.getBlockLength(), blockLength);
    }
}

TEST (MeteringEngine, EarlyBlocksAndSilence)
{
    // The pushed values are mean powers of finished blocks, which skip filtering and summing and
    // make the window means easy to work out by hand.
    MeteringEngine engine;
    engine.prepare (48000.0, makeChannelPlanForCount (2), 512);

    // Before four blocks: momentary and short-term show the mean of what there is.
    engine.pushOutputBlock (0.01);
    engine.pushOutputBlock (0.03);
    // The input block must not disturb the output readings: these stay at (0.01 + 0.03) / 2 = 0.02
    // from the two output blocks.
    engine.pushInputBlock (0.02);
    EXPECT_EQ (engine.momentaryLufs.load(), (float) MeteringEngine::loudnessOf (0.02));
    EXPECT_EQ (engine.shortTermLufs.load(), (float) MeteringEngine::loudnessOf (0.02));
    // The mean is now (0.01 + 0.03 + 0.05) / 3 = 0.03. Three blocks are still one short of a
    // gating window, so nothing is gated and the difference is NaN.
    engine.pushOutputBlock (0.05);
    EXPECT_EQ (engine.momentaryLufs.load(), (float) MeteringEngine::loudnessOf (0.03));
    EXPECT_EQ (engine.integratedLufs.load(), -140.0f);
    EXPECT_EQ (engine.inputIntegratedLufs.load(), -140.0f);
    EXPECT_EQ (engine.getOutputGatedCount(), 0);
    EXPECT_TRUE (std::isnan (engine.getLoudnessDifference()));
    // The fourth block completes the first gating window, with a mean of 0.16 / 4 = 0.04; as the
    // only gated value it is also the integrated loudness.
    engine.pushOutputBlock (0.07);
    EXPECT_EQ (engine.getOutputGatedCount(), 1);
    EXPECT_EQ (engine.integratedLufs.load(), (float) MeteringEngine::loudnessOf (0.04));

    // Digital silence: -140 and nothing gated.
    engine.reset();
    // Zero power has no finite logarithm, so the reading must be the floor of -140 and not minus
    // infinity.
    run (engine, Programme { silence (48000.0, 5.0), silence (48000.0, 5.0) });
    EXPECT_EQ (engine.momentaryLufs.load(), -140.0f);
    EXPECT_EQ (engine.shortTermLufs.load(), -140.0f);
    EXPECT_EQ (engine.getOutputGatedCount(), 0);
    EXPECT_EQ (engine.integratedLufs.load(), -140.0f);

    // Below the absolute gate: read, but not gated.
    engine.reset();
    // One channel is fed to an engine prepared for two, so a buffer narrower than the plan is
    // measured too. A sine of amplitude -75 dB has a power of about -78 dB, and at 1 kHz the
    // K-weighting gain nearly cancels the -0.691 offset.
    run (engine, Programme { sine (48000.0, 2.0, 1000.0, -75.0) });
    EXPECT_NEAR (engine.momentaryLufs.load(), -78.0, 0.1);
    EXPECT_EQ (engine.getOutputGatedCount(), 0);
}

TEST (MeteringEngine, LfeIsNeverMeasured)
{
    MeteringEngine engine;
    const auto plan = makeChannelPlanForLayout (juce::AudioChannelSet::create5point1());
    // Must be an ASSERT, because the next lines index the first LFE channel.
    ASSERT_EQ (plan.lfeChannels.size(), 1u);
    engine.prepare (48000.0, plan, 512);

    const int lfe = plan.lfeChannels[0];
    Programme p (6, silence (48000.0, 1.0));
    // A full-scale tone on the LFE alone: if it leaked into the sum, even slightly, the reading
    // would leave -140.
    p[(size_t) lfe] = sine (48000.0, 1.0, 50.0, 0.0);
    run (engine, p);
    EXPECT_EQ (engine.momentaryLufs.load(), -140.0f);

    // Picks a channel that is not the LFE, while the LFE tone keeps playing. One second is ten
    // blocks, so the four newest hold only the new signal: -20 dB amplitude reads -20 - 3 = -23.
    p[(size_t) (lfe == 0 ? 1 : 0)] = sine (48000.0, 1.0, 1000.0, -20.0);
    run (engine, p);
    EXPECT_NEAR (engine.momentaryLufs.load(), -23.0, 0.05);
}

TEST (MeteringEngine, GatedHistoryStopsAt36000)
{
    MeteringEngine engine;
    engine.prepare (48000.0, makeChannelPlanForCount (1), 512);
    // The first three pushes gate nothing, so three extra ones fill the history exactly to its
    // capacity. With one gated value per 100 ms, 36000 of them cover an hour.
    for (int i = 0; i < MeteringEngine::historyCapacity + 3; ++i)
        engine.pushOutputBlock (0.01);
    EXPECT_EQ (engine.getOutputGatedCount(), MeteringEngine::historyCapacity);
    const float held = engine.integratedLufs.load();
    EXPECT_NEAR (held, MeteringEngine::loudnessOf (0.01), 1e-4);

    // These blocks are 20 dB louder than the history, so even a few entering it would move the
    // integrated reading.
    for (int i = 0; i < 50; ++i)
        engine.pushOutputBlock (1.0);
    EXPECT_EQ (engine.getOutputGatedCount(), MeteringEngine::historyCapacity);
    EXPECT_EQ (engine.integratedLufs.load(), held);

    // Not recomputed once full: a value stored into the reading stays.
    engine.integratedLufs.store (-33.0f);
    for (int i = 0; i < 10; ++i)
        engine.pushOutputBlock (1.0);
    EXPECT_EQ (engine.integratedLufs.load(), -33.0f);
    // The full history freezes the integrated reading only; momentary still follows the newest
    // blocks.
    EXPECT_NEAR (engine.momentaryLufs.load(), MeteringEngine::loudnessOf (1.0), 1e-4);
}

TEST (MeteringEngine, Percentile)
{
    // The position is p * (n - 1) with linear interpolation: 0.10 * 4 = 0.4 gives 1.4 and 0.95 * 4
    // = 3.8 gives 4.8. For p = 1.0 or a single value it falls on the last element, and nothing
    // beyond that may be read.
    const double v[] = { 1.0, 2.0, 3.0, 4.0, 5.0 };
    EXPECT_DOUBLE_EQ (MeteringEngine::percentile (v, 5, 0.10), 1.4);
    EXPECT_DOUBLE_EQ (MeteringEngine::percentile (v, 5, 0.95), 4.8);
    EXPECT_DOUBLE_EQ (MeteringEngine::percentile (v, 5, 1.0), 5.0);
    EXPECT_DOUBLE_EQ (MeteringEngine::percentile (v, 1, 0.95), 1.0);
}

// The range from the engine's selection equals the range from a full sort of the same values.
TEST (MeteringEngine, LoudnessRangeEqualsSortedComputation)
{
    std::mt19937 rng (3);
    for (int trial = 0; trial < 4; ++trial)
    {
        MeteringEngine engine;
        engine.prepare (48000.0, makeChannelPlanForCount (1), 512);
        // The last trial reaches down to -90 dB, so some of its values fall under the absolute
        // gate.
        std::uniform_real_distribution<double> level (trial == 3 ? -90.0 : -45.0, -5.0);

        std::vector<double> values;
        double segmentPower = 0.0;
        // The 3000 blocks yield (3000 - 30) / 10 + 1 = 298 range values.
        for (int block = 1; block <= 3000; ++block)
        {
            // Block 1 satisfies 1 % 37 == 1, so a level is set before the first push. A segment of
            // 37 blocks outlasts the 30-block short-term window, giving both settled and mixed
            // values; trial 2 draws a new level for every block instead.
            if (block % 37 == 1 || trial == 2)
                segmentPower = std::pow (10.0, level (rng) / 10.0);
            // Trial 1 rounds the powers to four decimals to produce repeated values, which a
            // selection must order as a sort does. The added 1e-9 keeps the power above zero: -45
            // dB is 3.2e-5, rounds to 0 and ends up as 1e-9.
            engine.pushOutputBlock (trial == 1 ? std::round (segmentPower * 1e4) / 1e4 + 1e-9 : segmentPower);

            if (block % 10 == 0 && block >= 30)
            {
                // Takes the reading as published, a float, which is one reason why the final
                // comparison needs a tolerance.
                values.push_back (engine.shortTermLufs.load());
                EXPECT_EQ (engine.getLoudnessRangeValueCount(), (int) values.size());
                if (values.size() == 1)
                    EXPECT_EQ (engine.loudnessRangeLu.load(), 0.0f);
            }
            else if (block < 30)
            {
                EXPECT_EQ (engine.getLoudnessRangeValueCount(), 0);
            }
        }

        // First gate: values of -70 or lower are dropped before the mean is formed, so silence
        // cannot pull down the second gate.
        std::vector<double> kept;
        for (double v : values)
            if (v > -70.0)
                kept.push_back (v);
        // The mean is taken over the loudness values in dB. Dividing inside the loop means that an
        // empty list never divides by zero.
        double mean = 0.0;
        for (double v : kept)
            mean += v / (double) kept.size();
        // Second gate: values more than 20 below that mean are dropped, while one exactly 20 below
        // stays.
        std::vector<double> gated;
        for (double v : kept)
            if (v >= mean - 20.0)
                gated.push_back (v);
        std::sort (gated.begin(), gated.end());
        const double expected = MeteringEngine::percentile (gated.data(), (int) gated.size(), 0.95)
                              - MeteringEngine::percentile (gated.data(), (int) gated.size(), 0.10);

        // Guards the comparison after it: an expected range near 0 would also match a reading that
        // was never computed.
        EXPECT_GT (expected, 1.0);
        EXPECT_NEAR (engine.loudnessRangeLu.load(), expected, 1e-3) << "trial " << trial;
    }
}

//==================================================================================================
// Each reset waits for the audio thread's next block and then has exactly its effect.
TEST (MeteringEngine, ResetRequestsAndTheirEffects)
{
    // Fail and Keep stand for the bool argument, which decides whether the reset also clears the
    // Match gains and raises match-failed.
    enum Kind { allFail, allKeep, integratedFail, integratedKeep, range };
    for (Kind kind : { allFail, allKeep, integratedFail, integratedKeep, range })
    {
        SCOPED_TRACE (kind);
        MeteringEngine engine;
        // Every kind gets a newly primed engine, as the previous one has already lost readings to
        // its reset.
        prime (engine, 48000.0);
        const Snapshot before (engine);
        // A reading already at its reset value could not show whether the reset touched it, so the
        // important ones are checked to be away from it. The 3.0 is the fast reduction that run
        // feeds.
        ASSERT_GT (before.range, 0.0f);
        ASSERT_LT (before.bypassGain, -2.0f);
        ASSERT_GT (before.outputGated, 0);
        ASSERT_EQ (before.grFastHeld, 3.0f);
        ASSERT_TRUE (before.clip);
        ASSERT_LT (before.correlation, 0.99f);

        switch (kind)
        {
            case allFail: engine.resetAll (true); break;
            case allKeep: engine.resetAll (false); break;
            case integratedFail: engine.resetIntegrated (true); break;
            case integratedKeep: engine.resetIntegrated (false); break;
            case range: engine.resetLoudnessRange(); break;
        }
        EXPECT_TRUE (Snapshot (engine) == before) << "a posted reset acts before the audio thread takes it";

        // Called directly, without audio, so that every change in the second snapshot comes from
        // the request and none from new samples.
        engine.carryOutRequests();
        const Snapshot after (engine);

        // These flags state which groups each kind clears, and the checks below follow from them.
        // For range only rangeToo is true, so all readings but the two range ones must equal their
        // old values.
        const bool all = kind == allFail || kind == allKeep;
        const bool integrated = all || kind == integratedFail || kind == integratedKeep;
        const bool rangeToo = all || kind == range;
        const bool failsMatch = kind == allFail || kind == integratedFail;

        EXPECT_EQ (after.integrated, integrated ? -140.0f : before.integrated);
        EXPECT_EQ (after.inputIntegrated, integrated ? -140.0f : before.inputIntegrated);
        EXPECT_EQ (after.outputGated, integrated ? 0 : before.outputGated);
        EXPECT_EQ (after.inputGated, integrated ? 0 : before.inputGated);
        EXPECT_EQ (after.range, rangeToo ? 0.0f : before.range);
        EXPECT_EQ (after.rangeValues, rangeToo ? 0 : before.rangeValues);
        EXPECT_EQ (after.momentary, all ? -140.0f : before.momentary);
        EXPECT_EQ (after.shortTerm, all ? -140.0f : before.shortTerm);
        EXPECT_EQ (after.truePeak, all ? -140.0f : before.truePeak);
        EXPECT_EQ (after.truePeakPreTrim, all ? 0.0f : before.truePeakPreTrim);
        EXPECT_EQ (after.samplePeak, all ? -140.0f : before.samplePeak);
        EXPECT_EQ (after.trimPeak, all ? -140.0f : before.trimPeak);
        EXPECT_EQ (after.inputPeak0, all ? -140.0f : before.inputPeak0);
        EXPECT_EQ (after.inputPeak1, all ? -140.0f : before.inputPeak1);
        EXPECT_EQ (after.clip, all ? false : before.clip);
        EXPECT_EQ (after.grMax, all ? 0.0f : before.grMax);
        EXPECT_EQ (after.processedGain, failsMatch ? 0.0f : before.processedGain);
        EXPECT_EQ (after.bypassGain, failsMatch ? 0.0f : before.bypassGain);
        EXPECT_EQ (after.matchFailed, failsMatch);
        // The difference is NaN exactly when the integrated readings were cleared; before the
        // reset both existed, or prime could not have set the gains.
        EXPECT_TRUE (std::isnan (engine.getLoudnessDifference()) == integrated);

        // Never touched by these resets.
        EXPECT_EQ (after.grSlow, before.grSlow);
        EXPECT_EQ (after.grFastHeld, before.grFastHeld);
        EXPECT_EQ (after.correlation, before.correlation);

        // The next four 100 ms blocks, on both sides. A cleared block ring holds gating back until
        // four new blocks are in; a kept one gates every new block at once.
        const auto next = stereoNoise (48000.0, 0.4, -20.0, 90);
        // The priming run ended on a block boundary after 60 whole blocks, so these 0.4 s make
        // exactly four more: 4 * 4800 samples in host blocks of 480.
        run (engine, next, next, 480);
        const int newlyGated = all ? 1 : 4;
        EXPECT_EQ (engine.getOutputGatedCount(), (integrated ? 0 : before.outputGated) + newlyGated);
        EXPECT_EQ (engine.getInputGatedCount(), (integrated ? 0 : before.inputGated) + newlyGated);
        if (all)
            EXPECT_EQ (engine.integratedLufs.load(), engine.momentaryLufs.load()); // the mean of the four
    }
}

// What was posted while the audio stood still is covered by the preparation or reset that
// follows; carried out on the first block afterwards it would raise match-failed again.
TEST (MeteringEngine, RequestsPendingAtPreparationAreSettledByIt)
{
    const double fs = 48000.0;
    // The two ways in which audio can start again after standing still.
    enum Road
    {
        prepareAgain,
        resetOnly
    };
    for (Road road : { prepareAgain, resetOnly })
    {
        for (bool all : { true, false })
        {
            SCOPED_TRACE (std::to_string (road) + (all ? " reset-all" : " integrated"));
            // The second engine never sees a request and is the reference for what a clean start
            // reads.
            MeteringEngine engine, fresh;
            prime (engine, fs);
            if (all)
                engine.resetAll (true);
            else
                engine.resetIntegrated (true);

            if (road == prepareAgain)
                engine.prepare (fs, makeChannelPlanForCount (2), 512);
            else
                engine.reset();
            // Uses the same rate, plan and block size as the first engine, since the snapshots are
            // compared bit for bit.
            fresh.prepare (fs, makeChannelPlanForCount (2), 512);

            // Running blocks also calls carryOutRequests, so a request that survived would be
            // carried out here and raise match-failed on the first engine only.
            const auto p = stereoNoise (fs, 1.0, -6.0, 41);
            run (engine, p);
            run (fresh, p);
            EXPECT_FALSE (engine.matchFailed.load());
            EXPECT_TRUE (Snapshot (engine) == Snapshot (fresh));
        }
    }
}

// Reset-all keeps the filter states: four blocks later the momentary reading is the same as
// an engine that never reset, while the integrated reading covers only what came after.
TEST (MeteringEngine, ResetAllKeepsFiltersAndRestartsTheRange)
{
    const double fs = 44100.0;
    // Both engines hear the same audio throughout; only the first is reset, so any difference
    // between them comes from the reset.
    MeteringEngine a, b;
    a.prepare (fs, makeChannelPlanForCount (2), 441);
    b.prepare (fs, makeChannelPlanForCount (2), 441);
    const auto loud = stereoNoise (fs, 5.0, 0.0, 20);
    run (a, loud, 441);
    run (b, loud, 441);

    // Posted only; it is carried out at the start of the first quiet block, after all the loud
    // material.
    a.resetAll (false);
    const auto quiet = stereoNoise (fs, 0.4, -20.0, 22);
    run (a, quiet, 441);
    run (b, quiet, 441);
    // Four new blocks fill the momentary window in both engines, so the older ones no longer
    // count. Exact equality is possible only if the filters carried on through the reset without a
    // break.
    EXPECT_EQ (a.momentaryLufs.load(), b.momentaryLufs.load());
    // The first engine holds just these four blocks, so short-term, momentary and integrated are
    // all the mean of the same values.
    EXPECT_EQ (a.shortTermLufs.load(), a.momentaryLufs.load());
    EXPECT_EQ (a.integratedLufs.load(), a.momentaryLufs.load());
    EXPECT_GT (b.integratedLufs.load(), a.integratedLufs.load() + 10.0f);

    // The range gets its first value 3 s after the reset, then one per second.
    run (a, stereoNoise (fs, 2.5, -20.0, 24), 441);
    // Since the reset 0.4 + 2.5 = 2.9 s have passed, 29 blocks, one short of the first range
    // value. The next 0.1 s brings the 30th, and one more second the 40th with the second value.
    EXPECT_EQ (a.getLoudnessRangeValueCount(), 0);
    run (a, stereoNoise (fs, 0.1, -20.0, 26), 441);
    EXPECT_EQ (a.getLoudnessRangeValueCount(), 1);
    run (a, stereoNoise (fs, 1.0, -20.0, 28), 441);
    EXPECT_EQ (a.getLoudnessRangeValueCount(), 2);
}

// reset() clears everything, filter states included: afterwards the engine reads exactly as a
// newly prepared one.
TEST (MeteringEngine, ResetClearsEverything)
{
    const double fs = 48000.0;
    MeteringEngine used, fresh;
    prime (used, fs);
    // Unlike resetAll this acts at once, with no request to carry out, as the checks right after
    // it show.
    used.reset();
    EXPECT_FALSE (used.matchFailed.load());
    EXPECT_EQ (used.matchBypassGainDb.load(), 0.0f);
    EXPECT_EQ (used.correlation.load(), 1.0f);
    EXPECT_EQ (used.grFastHeldDb.load(), 0.0f);
    EXPECT_EQ (used.integratedLufs.load(), -140.0f);

    fresh.prepare (fs, makeChannelPlanForCount (2), 512);
    // Four seconds reach range values at blocks 30 and 40, so the comparison covers the range as
    // well as the short readings.
    const auto p = stereoNoise (fs, 4.0, -6.0, 40);
    run (used, p);
    run (fresh, p);
    EXPECT_TRUE (Snapshot (used) == Snapshot (fresh));
}

TEST (MeteringEngine, FoldDownSwitchRestartsMeasurement)
{
    const double fs = 48000.0;
    MeteringEngine engine;
    measureSevenOneBus (engine, fs);
    // A successful match leaves match-failed down, so seeing it raised later can be put down to
    // the switch.
    ASSERT_TRUE (engine.updateMatchGains());
    ASSERT_GT (engine.getOutputGatedCount(), 0);
    ASSERT_GT (engine.getLoudnessRangeValueCount(), 0);

    // The fold-down: signal only in its LFE slot (3) and in Ls (4).
    Programme foldDown (6, silence (fs, 0.05));
    // Half a loudness block, enough for the switch to be noticed but too short to finish a block,
    // so every loudness reading stays at its cleared value.
    foldDown[3] = sine (fs, 0.05, 60.0, 0.0);
    engine.setFoldDownActive (1);
    EXPECT_FALSE (engine.matchFailed.load()) << "the switch waits for the next measured block";
    run (engine, foldDown);
    EXPECT_TRUE (engine.matchFailed.load());
    EXPECT_EQ (engine.matchBypassGainDb.load(), 0.0f);
    EXPECT_EQ (engine.matchProcessedGainDb.load(), 0.0f);
    EXPECT_EQ (engine.integratedLufs.load(), -140.0f);
    EXPECT_EQ (engine.inputIntegratedLufs.load(), -140.0f);
    EXPECT_EQ (engine.momentaryLufs.load(), -140.0f);
    EXPECT_EQ (engine.loudnessRangeLu.load(), 0.0f);
    EXPECT_EQ (engine.getLoudnessRangeValueCount(), 0);
    EXPECT_EQ (engine.getOutputGatedCount(), 0);

    // Both sides start again from an empty block ring: the first gated block comes four new
    // blocks after the switch.
    EXPECT_EQ (engine.getInputGatedCount(), 0);
    EXPECT_EQ (engine.inputIntegratedLufs.load(), -140.0f);
    // With the 0.05 s already run, these 0.35 s complete exactly four blocks, hence one gated
    // value on each side.
    Programme surround (6, silence (fs, 0.35));
    surround[4] = sine (fs, 0.35, 1000.0, -20.0);
    run (engine, surround);
    EXPECT_EQ (engine.getOutputGatedCount(), 1);
    EXPECT_EQ (engine.getInputGatedCount(), 1);

    // LFE of the fold-down is not measured; Ls is.
    run (engine, Programme (6, silence (fs, 0.5)));
    // The preceding half second of silence moves the surround tone out of the four-block momentary
    // window.
    foldDown = Programme (6, silence (fs, 1.0));
    foldDown[3] = sine (fs, 1.0, 60.0, 0.0);
    run (engine, foldDown);
    // A bound rather than -140, because the recursive filter of the Ls channel may still carry a
    // tiny tail of its earlier tone.
    EXPECT_LT (engine.momentaryLufs.load(), -100.0f);
    // Ls counts with weight 1.0, so -20 dB reads -23; a surround weight of 1.41 would add about
    // 1.5 dB.
    foldDown[4] = sine (fs, 1.0, 1000.0, -20.0);
    run (engine, foldDown);
    EXPECT_NEAR (engine.momentaryLufs.load(), -23.0, 0.05);

    // Back to the bus: another restart.
    engine.matchFailed = false;
    // The flag was lowered by hand just before, so finding it raised again proves the second
    // restart.
    engine.setFoldDownActive (0);
    run (engine, Programme (8, silence (fs, 0.05)));
    EXPECT_TRUE (engine.matchFailed.load());
    EXPECT_EQ (engine.getOutputGatedCount(), 0);
}

// Resets posted from another thread while the audio thread runs blocks: the audio thread takes
// them at its next block, and never blocks on them.
TEST (MeteringEngine, ResetsPostedFromAnotherThread)
{
    const double fs = 48000.0;
    MeteringEngine engine;
    engine.prepare (fs, makeChannelPlanForCount (2), 480);
    const auto programme = stereoNoise (fs, 3.0, -8.0, 70);

    std::vector<double*> pointers (2);
    int pos = 0;
    // One pass of the audio thread. pos and pointers are unguarded, so only one thread at a time
    // may call this; later calls are separated from the loop by joins.
    const auto audioBlock = [&]
    {
        const int length = (int) programme[0].size();
        for (int ch = 0; ch < 2; ++ch)
            pointers[(size_t) ch] = const_cast<double*> (programme[(size_t) ch].data()) + pos;
        const juce::AudioBuffer<double> buffer (pointers.data(), 2, 480);
        engine.carryOutRequests();
        engine.processInput (buffer, 480);
        engine.measureStereoPeaks (buffer, 480);
        engine.measureOutputPeaks (buffer, 480);
        engine.processOutput (buffer, 480);
        engine.measureCorrelation (buffer, 480);
        // Wraps after 143520 samples, or 299 host blocks, so a start position is at most 143040
        // and the 480 samples read from there lie inside the programme.
        pos = (pos + 480) % (length - 480);
    };

    std::atomic<bool> stop { false };
    std::atomic<int> audioBlocks { 0 };
    std::thread audio ([&]
                       {
                           while (! stop.load())
                           {
                               audioBlock();
                               // Counted so that the test can confirm that audio really ran
                               // alongside the posted resets.
                               audioBlocks.fetch_add (1);
                           }
                       });

    std::thread poster ([&]
                        {
                            // A fixed seed repeats the sequence of calls; how they interleave with
                            // the audio still varies from run to run.
                            std::mt19937 rng (5);
                            for (int i = 0; i < 3000; ++i)
                            {
                                switch (rng() % 5)
                                {
                                    case 0: engine.resetAll ((rng() & 1) != 0); break;
                                    case 1: engine.resetIntegrated ((rng() & 1) != 0); break;
                                    case 2: engine.resetLoudnessRange(); break;
                                    case 3: engine.resetInputPeaks(); engine.resetSamplePeakOut(); break;
                                    // Match gains are computed on this thread while the audio
                                    // thread may be clearing or updating the integrated readings
                                    // they depend on. The result is ignored, since failure is
                                    // legitimate shortly after a reset.
                                    default: engine.updateMatchGains(); break;
                                }
                                std::this_thread::sleep_for (std::chrono::microseconds (50));
                            }
                        });

    // The editor's side: readouts are always either "none" or a reading of this programme.
    for (int i = 0; i < 2000; ++i)
    {
        // Each reading is loaded once into a local, so both halves of the condition test the same
        // value even if the audio thread stores a new one in between.
        const float m = engine.momentaryLufs.load();
        const float integrated = engine.integratedLufs.load();
        // The range is wide enough for real readings of this programme, but a value computed from
        // half-cleared sums would be likely to miss it.
        EXPECT_TRUE (m == -140.0f || (m > -30.0f && m < 0.0f)) << m;
        EXPECT_TRUE (integrated == -140.0f || (integrated > -30.0f && integrated < 0.0f)) << integrated;
        std::this_thread::sleep_for (std::chrono::microseconds (20));
    }
    // The poster is joined first, so that the audio thread is still running blocks while the last
    // requests arrive.
    poster.join();
    stop = true;
    audio.join();
    EXPECT_GT (audioBlocks.load(), 100);

    // Let the audio run on to a full set of readings, then post a reset-all from here and let
    // an audio thread run exactly one block.
    engine.carryOutRequests();
    // 400 * 480 samples are 4 s or 40 blocks. Even after a reset-all that gives two range values,
    // and two are needed because the range of a single value is 0.
    for (int i = 0; i < 400; ++i)
        audioBlock();
    // The random resets may have left the flag raised; it must be down here so that the check at
    // the end sees only the last reset.
    engine.matchFailed = false;
    ASSERT_TRUE (engine.updateMatchGains());
    ASSERT_GT (engine.loudnessRangeLu.load(), 0.0f);

    engine.resetAll (true);
    // The block runs on another thread than the one that posted, as in real use. Joining at once
    // makes its effects visible to the checks below; its 480 samples are only a tenth of a
    // loudness block.
    std::thread ([&] { audioBlock(); }).join();

    EXPECT_TRUE (engine.matchFailed.load());
    EXPECT_EQ (engine.matchBypassGainDb.load(), 0.0f);
    EXPECT_EQ (engine.matchProcessedGainDb.load(), 0.0f);
    EXPECT_EQ (engine.getOutputGatedCount(), 0);
    EXPECT_EQ (engine.getInputGatedCount(), 0);
    EXPECT_EQ (engine.integratedLufs.load(), -140.0f);
    EXPECT_EQ (engine.momentaryLufs.load(), -140.0f);
    EXPECT_EQ (engine.loudnessRangeLu.load(), 0.0f);
    EXPECT_EQ (engine.getLoudnessRangeValueCount(), 0);
}

//==================================================================================================
TEST (MeteringEngine, MatchGainsFromLoudnessDifference)
{
    const double fs = 48000.0;
    struct MatchCase
    {
        // Levels are sine amplitudes in dB, gains the expected results in dB. The louder side is
        // turned down and the other stays at 0, so Match never boosts.
        double inputDb, outputDb, processedGain, bypassGain;
    };
    const MatchCase cases[] = {
        { -10.0, -14.0, 0.0, -3.9355 },  // d = 4: the bypassed side is louder
        { -14.0, -10.0, -3.9355, 0.0 },  // d = -4: the processed side is louder
        { -3.0, -33.0, 0.0, -16.7567 },  // d = 30: soft-limited towards 18 dB
    };
    // The expected gains agree with 18 * tanh (d / 18) within the tolerance of 0.01: d = 4 gives
    // 3.935 and d = 30 gives 16.76.
    for (const auto& c : cases)
    {
        MeteringEngine engine;
        engine.prepare (fs, makeChannelPlanForCount (2), 512);
        const auto in = Programme { sine (fs, 2.0, 1000.0, c.inputDb), sine (fs, 2.0, 1000.0, c.inputDb) };
        const auto out = Programme { sine (fs, 2.0, 1000.0, c.outputDb), sine (fs, 2.0, 1000.0, c.outputDb) };
        run (engine, in, out);

        EXPECT_TRUE (engine.hasBothIntegrated());
        // The sign is input minus output: -10 - (-14) = 4 means that processing made the signal
        // quieter.
        EXPECT_NEAR (engine.getLoudnessDifference(), c.inputDb - c.outputDb, 1e-3);
        EXPECT_TRUE (engine.updateMatchGains());
        EXPECT_NEAR (engine.matchProcessedGainDb.load(), c.processedGain, 0.01);
        EXPECT_NEAR (engine.matchBypassGainDb.load(), c.bypassGain, 0.01);
        EXPECT_FALSE (engine.matchFailed.load());

        // Takes effect at once, without waiting for an audio block.
        engine.clearMatchGains();
        EXPECT_EQ (engine.matchProcessedGainDb.load(), 0.0f);
        EXPECT_EQ (engine.matchBypassGainDb.load(), 0.0f);
    }
}

TEST (MeteringEngine, MatchFailsWithoutGatedBlocks)
{
    const double fs = 48000.0;
    MeteringEngine engine;
    engine.prepare (fs, makeChannelPlanForCount (2), 512);
    // Nothing has been measured, so there is no difference to match; the call reports that through
    // its result and the flag, and leaves both gains at 0.
    EXPECT_FALSE (engine.updateMatchGains());
    EXPECT_TRUE (engine.matchFailed.load());
    EXPECT_EQ (engine.matchProcessedGainDb.load(), 0.0f);
    EXPECT_EQ (engine.matchBypassGainDb.load(), 0.0f);

    // Only the output side measured: still no difference.
    engine.matchFailed = false;
    const auto signal = Programme { sine (fs, 1.0, 1000.0, -10.0) };
    const auto none = Programme { silence (fs, 1.0) };
    // The silent input never passes the absolute gate, so its side stays without an integrated
    // reading however long the run.
    run (engine, none, signal);
    EXPECT_GT (engine.getOutputGatedCount(), 0);
    EXPECT_FALSE (engine.hasBothIntegrated());
    EXPECT_TRUE (std::isnan (engine.getLoudnessDifference()));
    EXPECT_FALSE (engine.updateMatchGains());
    EXPECT_TRUE (engine.matchFailed.load());
}

// Preparation clears the Match gains; with Match on that leaves the switch on without effect,
// so the flag goes up for the editor to switch it off.
TEST (MeteringEngine, PreparationWithMatchOnRaisesMatchFailed)
{
    const double fs = 48000.0;
    // The run with Match off is the control: the gains are cleared just the same, but no flag goes
    // up.
    for (bool matchOn : { false, true })
    {
        MeteringEngine engine;
        prime (engine, fs);
        ASSERT_LT (engine.matchBypassGainDb.load(), -1.0f);
        engine.prepare (fs, makeChannelPlanForCount (2), 512, matchOn);
        EXPECT_EQ (engine.matchFailed.load(), matchOn);
        EXPECT_EQ (engine.matchBypassGainDb.load(), 0.0f);

        // Priming prepares the engine with Match off, which brings back valid gains and a lowered
        // flag, so reset is tested independently of the prepare above.
        prime (engine, fs);
        engine.reset (matchOn);
        EXPECT_EQ (engine.matchFailed.load(), matchOn);
        EXPECT_EQ (engine.matchBypassGainDb.load(), 0.0f);
    }
}

TEST (MeteringEngine, PeakToLoudnessRatio)
{
    MeteringEngine engine;
    engine.prepare (48000.0, makeChannelPlanForCount (1), 512);
    // With no peak and no integrated loudness the ratio is 0, not a difference of two -140 floors.
    EXPECT_EQ (engine.getPeakToLoudnessRatio(), 0.0f);

    // 997 shares no factor with 48000, so the samples of one second land on 48000 different phases
    // and the highest lies practically at the crest. The ratio is then -6 - (-9.01) = 3.01.
    const auto p = Programme { sine (48000.0, 1.0, 997.0, -6.0) };
    run (engine, p);
    // Peak -6 dBFS (the 8x buffer here is the host signal), integrated -9.01 LUFS.
    EXPECT_NEAR (engine.getPeakToLoudnessRatio(), 3.01, 0.02);
    // Clears the peak but not the integrated loudness, so one missing half must be enough to give
    // 0.
    engine.resetTruePeak();
    EXPECT_EQ (engine.getPeakToLoudnessRatio(), 0.0f);

    // A peak without an integrated reading (the programme lies below the absolute gate).
    engine.reset();
    run (engine, Programme { sine (48000.0, 1.0, 997.0, -75.0) });
    // Confirms the intended state, a valid peak next to a missing integrated reading, before the
    // ratio is checked.
    ASSERT_NEAR (engine.truePeakDb.load(), -75.0f, 0.01f);
    ASSERT_EQ (engine.integratedLufs.load(), -140.0f);
    EXPECT_EQ (engine.getPeakToLoudnessRatio(), 0.0f);
}

// Every measured channel weighs 1.0: on every accepted layout the meter reads the sum of the
// powers each linked channel reads alone, and the LFE channels add nothing.
TEST (MeteringEngine, MeasuredChannelsSumTheirPowers)
{
    using S = juce::AudioChannelSet;
    const double fs = 48000.0;
    for (const auto& set :
         { S::mono(), S::stereo(), S::createLCR(), S::quadraphonic(), S::create5point1(), S::create7point1(),
           S::create5point1point2(), S::create5point1point4(), S::create7point1point2(), S::create7point1point4(),
           S::create9point1point6(), S::create9point1point6ITU() })
    {
        SCOPED_TRACE (set.getDescription().toStdString());
        Programme p;
        // Every channel has its own frequency and level, from 150 Hz at -10 dB up to 1605 Hz at
        // -32.5 dB for the 16th, so a skipped, doubled or wrongly mapped channel changes the sum.
        for (int ch = 0; ch < set.size(); ++ch)
            p.push_back (sine (fs, 1.0, 150.0 + 97.0 * ch, -10.0 - 1.5 * ch));

        const auto plan = makeChannelPlanForLayout (set);
        MeteringEngine engine;
        engine.prepare (fs, plan, 512);
        run (engine, p);

        double power = 0.0;
        // LFE channels are fed above but not added here, so any contribution from them would
        // appear as a difference.
        for (int ch : plan.linkedChannels)
        {
            MeteringEngine alone;
            alone.prepare (fs, makeChannelPlanForCount (1), 512);
            run (alone, Programme { p[(size_t)ch] });
            // Undoes the loudness formula to get back to power, because channels add as powers and
            // not in dB: two readings of -23 make about -20.
            power += std::pow (10.0, (alone.momentaryLufs.load() + 0.691) / 10.0);
        }
        EXPECT_NEAR (engine.momentaryLufs.load(), 10.0 * std::log10 (power) - 0.691, 1.0e-3);
    }
}

// A layout change while another thread holds the loudness-range history: the history is cleared
// as soon as it is free, so no value of the old layout enters the new range.
TEST (MeteringEngine, LayoutChangeWhileTheRangeHistoryIsHeld)
{
    const double fs = 48000.0;
    MeteringEngine engine;
    measureSevenOneBus (engine, fs);
    ASSERT_GT (engine.getLoudnessRangeValueCount(), 0);

    // One promise reports that the lock is taken, the other tells the holder to let go, so the
    // order of events does not depend on timing.
    std::promise<void> held, release;
    std::thread holder (
        [&]
        {
            // The lock is a local of the thread function and stays held until the wait below it
            // ends.
            const auto lock = engine.holdLoudnessRangeHistory();
            held.set_value();
            release.get_future().wait();
        });
    held.get_future().wait();
    engine.setFoldDownActive (1);
    // Must return while the history is still locked: the release comes only afterwards, so an
    // engine that waited for the lock here would hang the test. The published range is cleared
    // even so.
    run (engine, Programme (6, silence (fs, 0.05)));
    EXPECT_EQ (engine.loudnessRangeLu.load(), 0.0f);
    release.set_value();
    // Once the thread has ended the lock is certainly free for the next block.
    holder.join();

    // A hundredth of a second is enough, because the postponed clearing needs only another call of
    // the engine and no finished loudness block.
    run (engine, Programme (6, silence (fs, 0.01)));
    EXPECT_EQ (engine.getLoudnessRangeValueCount(), 0);
}

// Ten hours of loudness-range values and no more. At the caps nothing enters the histories, so
// their readings are not recomputed: what a reading holds stays.
TEST (MeteringEngine, LoudnessRangeHistoryStopsAt36000)
{
    MeteringEngine engine;
    engine.prepare (48000.0, makeChannelPlanForCount (1), 512);
    // Below the absolute gate: nothing is gated and each range computation stops early.
    const double quiet = std::pow (10.0, (-80.0 + 0.691) / 10.0);
    // The k-th value is taken at block 20 + 10k.
    const int lastValueBlock = 20 + 10 * MeteringEngine::historyCapacity;
    // The 25 extra blocks pass two more points where a value would be due, at 10 and 20 past the
    // last, so a missing cap would show in the count.
    for (int block = 1; block <= lastValueBlock + 25; ++block)
        engine.pushOutputBlock (quiet);
    EXPECT_EQ (engine.getLoudnessRangeValueCount(), MeteringEngine::historyCapacity);

    // A marker value: computing the range again from this quiet history would overwrite it. The 30
    // blocks that follow pass three more such points.
    engine.loudnessRangeLu.store (7.0f);
    for (int block = 0; block < 30; ++block)
        engine.pushOutputBlock (quiet);
    EXPECT_EQ (engine.getLoudnessRangeValueCount(), MeteringEngine::historyCapacity);
    EXPECT_EQ (engine.loudnessRangeLu.load(), 7.0f);
}

// Both kernel sets against the per-sample definition of the 100 ms blocks: the measured channels'
// K-weighted squares summed in order, blocks running on across host blocks of any length (also
// longer than prepared), momentary and short-term from the newest 4 and 30 block means.
TEST (MeteringEngine, LoudnessBlocksFollowThePlainPerSampleSums)
{
    const double fs = 48000.0;
    // The engine is prepared for 64 samples, so 200, 4801 and 9999 exceed that; 4801 is one more
    // than a loudness block, and 9999 always crosses at least two block ends.
    const int hostBlocks[] = { 1, 37, 200, 4801, 64, 9999 };
    for (const bool baseline : { true, false })
        for (const auto& set : { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::create9point1point6() })
        {
            SCOPED_TRACE (testing::Message() << "baseline " << baseline << ", " << set.getDescription());
            // This setting is shared by all engines and outlives them, so it is put back after the
            // loops.
            KWeightingKernels::useBaselineOnly (baseline);
            const auto plan = makeChannelPlanForLayout (set);
            MeteringEngine engine;
            engine.prepare (fs, plan, 64);
            // One filter per measured channel, in the plan's order, each with its own history that
            // runs on across host blocks.
            std::vector<KWeightingFilter> filters (plan.linkedChannels.size());
            for (auto& f : filters)
                f.prepare (fs);

            std::mt19937 rng (3);
            std::uniform_real_distribution<double> unit (-0.5, 0.5);
            juce::AudioBuffer<double> buffer (set.size(), 9999);
            std::vector<double> means;
            double sum = 0.0;
            int count = 0;
            // One round is 15102 samples, so four make 60408 and finish 12 blocks of 4800. The
            // 30-block window never fills, and short-term is the mean of everything so far.
            for (int round = 0; round < 4; ++round)
                for (const int n : hostBlocks)
                {
                    // Each channel's level grows with its index, up to 0.05 for the first and 0.8
                    // for the 16th, so swapped channels would give other sums.
                    for (int ch = 0; ch < set.size(); ++ch)
                        for (int i = 0; i < n; ++i)
                            buffer.setSample (ch, i, unit (rng) * (ch + 1) * 0.1);
                    engine.processOutput (buffer, n);

                    for (int i = 0; i < n; ++i)
                    {
                        // The channels of one sample are summed first and then added to the block
                        // sum. Floating-point addition depends on order, and the exact comparison
                        // below holds only if the engine adds the same way.
                        double s = 0.0;
                        for (size_t k = 0; k < filters.size(); ++k)
                        {
                            const double y = filters[k].processSample (buffer.getSample (plan.linkedChannels[k], i));
                            s += y * y;
                        }
                        sum += s;
                        // The count runs on from one host block to the next, so a block can start
                        // and end anywhere inside them.
                        if (++count == engine.getBlockLength())
                        {
                            means.push_back (sum / count);
                            sum = 0.0;
                            count = 0;
                        }
                    }
                    // Averages from the newest block backwards, over fewer blocks while not enough
                    // exist. Before the first block is finished it passes power 0, which must give
                    // the engine's reading for nothing measured.
                    const auto newest = [&] (size_t blocks)
                    {
                        const size_t k = std::min (blocks, means.size());
                        double total = 0.0;
                        for (size_t j = 0; j < k; ++j)
                            total += means[means.size() - 1 - j];
                        return (float)MeteringEngine::loudnessOf (k > 0 ? total / (double)k : 0.0);
                    };
                    // Compared exactly after every host block, so both kernel sets must reproduce
                    // the plain sums down to the published float.
                    ASSERT_EQ (engine.momentaryLufs.load(), newest (4)) << means.size() << " blocks";
                    ASSERT_EQ (engine.shortTermLufs.load(), newest (30)) << means.size() << " blocks";
                }
            EXPECT_GE (means.size(), 10u);
        }
    KWeightingKernels::useBaselineOnly (false);
}
