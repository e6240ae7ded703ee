/*
 * Checks the loudness readings of MeteringEngine against libebur128, against the known level of a
 * full-scale sine, and against themselves under different host block sizes. In the comparison,
 * feed hands a piece of the programme to the reference meter and then to the engine, so both have
 * seen the same samples when the boundary callback reads them. The callback gathers the worst
 * deviations, which are judged after the programme has ended. The block size test calls
 * processOutput directly instead, so that its blocks can straddle the 100 ms boundaries that feed
 * would cut at.
 */
#include "LoudnessTestSignals.h"

#include "engine/dsp/ChannelPlan.h"
#include "engine/measurement/MeteringEngine.h"

#include <ebur128.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

using namespace LoudnessTestSignals;

namespace
{
// Owns one libebur128 state and turns the separate channel buffers of the tests into the
// interleaved frames that library reads.
struct ReferenceMeter
{
    // In libebur128 the loudness range mode includes short-term and momentary, so these two flags
    // cover the four readings the tests ask for.
    ReferenceMeter (int channels, double fs)
        : state (ebur128_init ((unsigned) channels, (unsigned long) fs, EBUR128_MODE_LRA | EBUR128_MODE_I))
    {
    }
    ~ReferenceMeter() { ebur128_destroy (&state); }

    void add (double* const* channels, int numChannels, int n)
    {
        // Sample i of channel ch goes to i * numChannels + ch: with two channels, sample 3 of
        // channel 1 lands at index 7. The vector is a member so that its storage is reused between
        // pieces.
        interleaved.resize ((size_t) (n * numChannels));
        for (int i = 0; i < n; ++i)
            for (int ch = 0; ch < numChannels; ++ch)
                interleaved[(size_t) (i * numChannels + ch)] = channels[ch][i];
        // The last argument counts frames, not single values, so it is n and not n * numChannels.
        ebur128_add_frames_double (state, interleaved.data(), (size_t) n);
    }

    // Takes the library's own reading function, such as ebur128_loudness_momentary, so one wrapper
    // serves the readings that share this signature.
    double get (int (*reading) (ebur128_state*, double*))
    {
        double v = 0.0;
        reading (state, &v);
        return v;
    }

    ebur128_state* state;
    std::vector<double> interleaved;
};

struct Case
{
    std::string name;
    // Builds the programme for a given rate, so lengths in seconds and frequencies in Hz stay the
    // same while the sample count changes.
    std::function<Programme (double fs)> make;
    // When false, the loudness range is printed but not compared, because the two meters'
    // percentile and gating conventions may then give different figures.
    bool compareRange;
};

const std::vector<Case>& comparisonCases()
{
    static const std::vector<Case> cases = {
        { "mono 997 Hz 0 dBFS", [] (double fs) { return Programme { sine (fs, 6.0, 997.0, 0.0) }; }, true },
        { "mono 60 Hz -12 dBFS", [] (double fs) { return Programme { sine (fs, 6.0, 60.0, -12.0) }; }, true },
        { "stereo 40 Hz / 5 kHz",
          [] (double fs) { return Programme { sine (fs, 6.0, 40.0, -6.0), sine (fs, 6.0, 5000.0, -20.0) }; },
          true },
        { "stereo 12 kHz / 1 kHz",
          [] (double fs) { return Programme { sine (fs, 6.0, 12000.0, -3.0), sine (fs, 6.0, 1000.0, -30.0, 1.0) }; },
          true },
        { "stereo pink noise",
          [] (double fs) { return Programme { pinkNoise (fs, 10.0, -6.0, 1), pinkNoise (fs, 10.0, -9.0, 2) }; },
          false },
        { "stereo programme with silences and steps",
          [] (double fs)
          {
              Programme p (2);
              for (int ch = 0; ch < 2; ++ch)
              {
                  auto& x = p[(size_t) ch];
                  // The steps of two below keep the noise pieces independent: channel 0 uses seeds
                  // 10, 12, 14 and 16, channel 1 uses 11, 13, 15 and 17.
                  const unsigned seed = 10u + (unsigned) ch;
                  append (x, pinkNoise (fs, 4.0, -4.0, seed));
                  append (x, silence (fs, 2.0));
                  append (x, pinkNoise (fs, 5.0, 6.0, seed + 2));
                  append (x, pinkNoise (fs, 3.0, -30.0, seed + 4));
                  append (x, silence (fs, 1.3));
                  append (x, pinkNoise (fs, 5.0, -12.0, seed + 6));
              }
              return p;
          },
          false },
        // Plateaus of steady level: both percentile conventions land on the same values, and the
        // arithmetic- and power-mean relative gates keep the same values.
        { "mono sine level steps",
          [] (double fs)
          {
              Programme p (1);
              // At 15 s a step is far longer than the 3 s short-term window, so most windows lie
              // wholly within one level.
              for (double db : { -20.0, -26.0, -23.0, -31.0 })
                  append (p[0], sine (fs, 15.0, 1000.0, db));
              return p;
          },
          true },
        { "stereo noise level steps",
          [] (double fs)
          {
              Programme p (2);
              // The level is part of the seed, so no piece repeats another: channel 0 gets 60, 90
              // and 72, channel 1 gets 61, 91 and 73.
              for (int ch = 0; ch < 2; ++ch)
                  for (double db : { -10.0, -20.0, -14.0 })
                      append (p[(size_t) ch], pinkNoise (fs, 20.0, db, 30u + (unsigned) ch + (unsigned) (db * -3)));
              return p;
          },
          true },
    };
    return cases;
}
} // namespace

// Momentary and short-term at every 100 ms boundary once their windows are full, integrated
// every second and at the end, and the loudness range, against an independent meter.
TEST (Loudness, AgreesWithReferenceMeter)
{
    for (double fs : { 44100.0, 48000.0, 96000.0 })
    {
        for (const auto& c : comparisonCases())
        {
            SCOPED_TRACE (c.name + " at " + std::to_string ((int) fs));
            const auto programme = c.make (fs);
            const int numChannels = (int) programme.size();

            MeteringEngine engine;
            engine.prepare (fs, makeChannelPlanForCount (numChannels), 512);
            ReferenceMeter reference (numChannels, fs);

            double worstMomentary = 0.0, worstShortTerm = 0.0, worstIntegrated = 0.0;
            int momentaryChecks = 0, shortTermChecks = 0;

            // The programme goes to the engine's input as well as its output, which is what allows
            // the two integrated readings to be compared afterwards.
            feed (engine, programme, 512, true,
                  [&] (double* const* chans, int n, int len) { reference.add (chans, n, len); },
                  [&] (int blocks, int)
                  {
                      const double refM = reference.get (ebur128_loudness_momentary);
                      const double refS = reference.get (ebur128_loudness_shortterm);
                      const double m = engine.momentaryLufs.load();
                      const double s = engine.shortTermLufs.load();

                      // The momentary window is 400 ms, four blocks of 100 ms; before that it is
                      // not yet full.
                      if (blocks >= 4)
                      {
                          // In silence the reference falls towards minus infinity and a difference
                          // would mean nothing, so there the engine merely has to read below -69.
                          if (refM > -70.0)
                          {
                              worstMomentary = std::max (worstMomentary, std::abs (m - refM));
                              ++momentaryChecks;
                          }
                          else
                          {
                              EXPECT_LT (m, -69.0) << "block " << blocks;
                          }
                      }
                      // The short-term window is 3 s, or 30 blocks.
                      if (blocks >= 30 && refS > -70.0)
                      {
                          worstShortTerm = std::max (worstShortTerm, std::abs (s - refS));
                          ++shortTermChecks;
                      }
                      // Ten blocks make one second. Until a block has passed the gate there is no
                      // integrated loudness to compare.
                      if (blocks % 10 == 0 && engine.getOutputGatedCount() > 0)
                      {
                          const double refI = reference.get (ebur128_loudness_global);
                          worstIntegrated = std::max (worstIntegrated, std::abs (engine.integratedLufs.load() - refI));
                      }
                  });

            // The worst values start at 0.0 and would pass if nothing had been compared, so the
            // checks are counted. A steady 6 s programme has 60 boundaries, giving 57 momentary
            // checks (4 to 60) and 31 short-term ones (30 to 60).
            EXPECT_GT (momentaryChecks, 20);
            EXPECT_GT (shortTermChecks, 10);
            EXPECT_LT (worstMomentary, 0.05);
            EXPECT_LT (worstShortTerm, 0.05);
            EXPECT_LT (worstIntegrated, 0.05);

            const double refI = reference.get (ebur128_loudness_global);
            EXPECT_NEAR (engine.integratedLufs.load(), refI, 0.05);
            EXPECT_FLOAT_EQ (engine.inputIntegratedLufs.load(), engine.integratedLufs.load());

            double refRange = 0.0;
            ebur128_loudness_range (reference.state, &refRange);
            if (c.compareRange)
                EXPECT_NEAR (engine.loudnessRangeLu.load(), refRange, 0.05);

            std::printf ("  %-42s %6.0f Hz  I %8.3f (ref %8.3f)  LRA %6.3f (ref %6.3f)  worst M %.4f S %.4f I %.4f\n",
                         c.name.c_str(), fs, engine.integratedLufs.load(), refI, engine.loudnessRangeLu.load(),
                         refRange, worstMomentary, worstShortTerm, worstIntegrated);
        }
    }
}

// A full-scale sine has a mean square of 0.5, or -3.01 dB. The K-weighting gain near 1 kHz cancels
// the -0.691 offset of the loudness formula, and channel powers are summed, not averaged, so the
// silent channel changes nothing. The 5 s length fills the 3 s short-term window.
TEST (Loudness, FullScaleSineOnOneOfTwoChannels)
{
    for (double fs : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        MeteringEngine engine;
        engine.prepare (fs, makeChannelPlanForCount (2), 1024);
        const Programme p { sine (fs, 5.0, 997.0, 0.0), silence (fs, 5.0) };
        feed (engine, p, 1024, false, [] (auto...) {}, [] (auto...) {});
        EXPECT_NEAR (engine.integratedLufs.load(), -3.01, 0.01) << fs;
        EXPECT_NEAR (engine.momentaryLufs.load(), -3.01, 0.01) << fs;
        EXPECT_NEAR (engine.shortTermLufs.load(), -3.01, 0.01) << fs;
    }
}

// Blocks run on across calls: the readings do not depend on how the host cuts its blocks.
TEST (Loudness, IndependentOfHostBlockSize)
{
    const double fs = 44100.0;
    Programme p (2);
    // The 17 dB drop after 5 s gives the programme a loudness range worth comparing.
    for (int ch = 0; ch < 2; ++ch)
    {
        append (p[(size_t) ch], pinkNoise (fs, 5.0, -3.0, 50u + (unsigned) ch));
        append (p[(size_t) ch], pinkNoise (fs, 3.5, -20.0, 60u + (unsigned) ch));
    }
    const int totalSamples = (int) p[0].size();

    struct Result
    {
        float m, s, i, lra;
    };
    // The size announced to prepare and the size actually delivered are separate, so that the 1000
    // / 256 pair can hand the engine more samples than it was prepared for.
    const auto runWith = [&] (int hostBlock, int preparedBlock)
    {
        MeteringEngine engine;
        engine.prepare (fs, makeChannelPlanForCount (2), preparedBlock);
        std::vector<double*> pointers (2);
        for (int pos = 0; pos < totalSamples; pos += hostBlock)
        {
            // The last block may be short: of 374850 samples, 45 blocks of 8192 leave 6210.
            const int n = std::min (hostBlock, totalSamples - pos);
            for (int ch = 0; ch < 2; ++ch)
                pointers[(size_t) ch] = p[(size_t) ch].data() + pos;
            engine.processOutput (juce::AudioBuffer<double> (pointers.data(), 2, n), n);
        }
        return Result { engine.momentaryLufs.load(), engine.shortTermLufs.load(), engine.integratedLufs.load(),
                        engine.loudnessRangeLu.load() };
    };

    // The base run uses blocks of 4410 samples, exactly 100 ms at 44100 Hz, so none of its blocks
    // crosses a boundary.
    const auto base = runWith (4410, 4410);
    for (const auto& [hostBlock, prepared] : std::vector<std::pair<int, int>> { { 1, 1 }, { 64, 64 }, { 512, 512 }, { 1000, 256 }, { 8192, 8192 } })
    {
        const auto r = runWith (hostBlock, prepared);
        // Equality is exact, without a tolerance: cutting the blocks differently must not even
        // change the rounding.
        EXPECT_EQ (r.m, base.m) << hostBlock;
        EXPECT_EQ (r.s, base.s) << hostBlock;
        EXPECT_EQ (r.i, base.i) << hostBlock;
        EXPECT_EQ (r.lra, base.lra) << hostBlock;
    }
    // Without a real range in the base run, the comparisons of lra could pass on zeros.
    EXPECT_GT (base.lra, 1.0f);
}
