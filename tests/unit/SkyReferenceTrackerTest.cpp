#include "engine/dsp/SkyReferenceTracker.h"
#include "engine/measurement/KWeightingKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
    constexpr double twoPi = 6.283185307179586;

    ChannelPlan linkedPlan (int count)
    {
        return makeChannelPlanForCount (count);
    }

    // 5.1: L R C LFE Ls Rs, five linked channels.
    ChannelPlan plan51()
    {
        return makeChannelPlanForLayout (juce::AudioChannelSet::create5point1());
    }

    // Runs `seconds` of a full-scale sine on one channel (all others silent) through the tracker in
    // blocks of `blockSize`; returns the number of samples run.
    int runSine (SkyReferenceTracker& tracker, double rate, int numChannels, int sineChannel, double hz,
                 double seconds, int blockSize, double amplitude = 1.0, int startSample = 0)
    {
        juce::AudioBuffer<double> buffer (numChannels, blockSize);
        const int total = (int) std::lround (seconds * rate);
        for (int done = 0; done < total; done += blockSize)
        {
            const int n = std::min (blockSize, total - done);
            buffer.clear();
            for (int i = 0; i < n; ++i)
                buffer.setSample (sineChannel, i, amplitude * std::sin (twoPi * hz * (startSample + done + i) / rate));
            tracker.process (buffer, n);
        }
        return total;
    }

    // The K-weighting filter's own steady-state power gain on the sine, in dB.
    double filterGainDb (double rate, double hz)
    {
        KWeightingFilter filter;
        filter.prepare (rate);
        const int settle = (int) rate;
        const int length = (int) std::lround (std::ceil (hz) * rate / hz); // whole periods
        double sum = 0.0;
        for (int i = 0; i < settle + length; ++i)
        {
            const double y = filter.processSample (std::sin (twoPi * hz * i / rate));
            if (i >= settle)
                sum += y * y;
        }
        return 10.0 * std::log10 (sum / length / 0.5);
    }
}

// A full-scale sine in one linked channel. Lp is its mean square over all linked channels
// (-3.0103 dB mono, -6.0206 dB stereo); Lw adds the K-weighting gain at its frequency and
// subtracts 0.691. Measured at 997 Hz: Lw -3.010 LUFS mono, -6.021 LUFS stereo, at every rate below.
TEST (SkyReferenceTracker, LoudnessOfAFullScaleSine)
{
    struct Layout
    {
        ChannelPlan plan;
        int bufferChannels, sineChannel;
        double linked;
    };
    const Layout layouts[] = { { linkedPlan (1), 1, 0, 1.0 }, { linkedPlan (2), 2, 1, 2.0 }, { plan51(), 6, 2, 5.0 } };

    for (const double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        for (const auto& layout : layouts)
        {
            for (const double hz : { 100.0, 997.0, 5000.0 })
            {
                for (const int blockSize : { 64, 1000 })
                {
                    if (blockSize == 64 && hz != 997.0)
                        continue;
                    SkyReferenceTracker tracker;
                    tracker.prepare (rate, layout.plan);
                    runSine (tracker, rate, layout.bufferChannels, layout.sineChannel, hz, 10.0, blockSize);

                    const double plainDb = 10.0 * std::log10 (0.5 / layout.linked);
                    EXPECT_NEAR (tracker.getUnweightedLevel(), plainDb, 0.01)
                        << "rate " << rate << " linked " << layout.linked << " hz " << hz;
                    // The 1 s follower still ripples at twice the sine's frequency: 0.0035 dB at 100 Hz.
                    EXPECT_NEAR (tracker.getWeightedLoudness(), plainDb + filterGainDb (rate, hz) - 0.691, 0.005)
                        << "rate " << rate << " linked " << layout.linked << " hz " << hz;
                    if (hz == 997.0)
                        EXPECT_NEAR (tracker.getWeightedLoudness(), plainDb, 0.01)
                            << "rate " << rate << " linked " << layout.linked;
                }
            }
        }
    }
}

TEST (SkyReferenceTracker, LfeAndMissingChannelsAreNotMeasured)
{
    // The sine on the LFE channel of 5.1 is not heard by the sky reference.
    SkyReferenceTracker tracker;
    tracker.prepare (48000.0, plan51());
    runSine (tracker, 48000.0, 6, 3, 997.0, 1.0, 512);
    EXPECT_FLOAT_EQ (tracker.getUnweightedLevel(), -140.0f);
    EXPECT_FLOAT_EQ (tracker.getWeightedLoudness(), (float) (-140.0 - 0.691));

    // A linked channel the buffer does not hold is skipped, but still counts in the average.
    SkyReferenceTracker stereo;
    stereo.prepare (48000.0, linkedPlan (2));
    runSine (stereo, 48000.0, 1, 0, 997.0, 2.0, 512);
    EXPECT_NEAR (stereo.getUnweightedLevel(), -6.0206, 0.01);

    // No linked channel, no channel in the buffer, no sample: nothing happens.
    SkyReferenceTracker none;
    none.prepare (48000.0, ChannelPlan {});
    runSine (none, 48000.0, 2, 0, 997.0, 0.5, 512);
    EXPECT_FLOAT_EQ (none.getUnweightedLevel(), -140.0f);
    juce::AudioBuffer<double> empty;
    stereo.process (empty, 512);
    juce::AudioBuffer<double> one (2, 16);
    one.clear();
    stereo.process (one, 0);
    EXPECT_NEAR (stereo.getUnweightedLevel(), -6.0206, 0.01);
}

// Step responses: the plain follower reaches 1 - 1/e of a new level after 50 ms; the weighted one
// after tau seconds, for the time constants setTau can give.
TEST (SkyReferenceTracker, FollowerTimeConstants)
{
    for (const double rate : { 22050.0, 48000.0, 96000.0 })
    {
        for (const float tauSeconds : { 0.3f, 1.0f, 3.0f })
        {
            SkyReferenceTracker tracker;
            tracker.prepare (rate, linkedPlan (1));
            tracker.setTau (tauSeconds);

            runSine (tracker, rate, 1, 0, 997.0, 0.05, 32);
            const double plainAt50ms = std::pow (10.0, tracker.getUnweightedLevel() / 10.0) / 0.5;
            EXPECT_NEAR (plainAt50ms, 1.0 - std::exp (-1.0), 0.005) << "rate " << rate;

            SkyReferenceTracker weighted;
            weighted.prepare (rate, linkedPlan (1));
            weighted.setTau (tauSeconds);
            runSine (weighted, rate, 1, 0, 997.0, tauSeconds, 480);
            const double settledPower = std::pow (10.0, (filterGainDb (rate, 997.0) - 3.0103) / 10.0);
            const double weightedAtTau = std::pow (10.0, (weighted.getWeightedLoudness() + 0.691) / 10.0) / settledPower;
            EXPECT_NEAR (weightedAtTau, 1.0 - std::exp (-1.0), 0.005) << "rate " << rate << " tau " << tauSeconds;
        }
    }
}

TEST (SkyReferenceTracker, SetTauClampsAndSkipsRepeats)
{
    SkyReferenceTracker tracker;
    tracker.prepare (48000.0, linkedPlan (2));
    EXPECT_EQ (tracker.getTau(), 1.0);
    EXPECT_DOUBLE_EQ (tracker.getTauCoefficient(), 1.0 - std::exp (-1.0 / 48000.0));

    tracker.setTau (5.0f);
    EXPECT_EQ (tracker.getTau(), 3.0);
    EXPECT_EQ (tracker.getTauTarget(), 3.0);
    EXPECT_DOUBLE_EQ (tracker.getTauCoefficient(), 1.0 - std::exp (-1.0 / (48000.0 * 3.0)));

    tracker.setTau (0.1f);
    EXPECT_EQ (tracker.getTau(), 0.30000001192092896);
    EXPECT_EQ (tracker.getTauTarget(), 0.30000001192092896);
    EXPECT_DOUBLE_EQ (tracker.getTauCoefficient(), 1.0 - std::exp (-1.0 / (48000.0 * 0.30000001192092896)));

    const double coefficient = tracker.getTauCoefficient();
    tracker.setTau (0.3f);
    EXPECT_EQ (tracker.getTau(), 0.30000001192092896);
    EXPECT_EQ (tracker.getTauCoefficient(), coefficient);

    // One float step above the current value is a change.
    tracker.setTau (1.0f);
    tracker.setTau (std::nextafter (1.0f, 2.0f));
    EXPECT_EQ (tracker.getTau(), (double) std::nextafter (1.0f, 2.0f));

    // NaN is ignored; infinities clamp.
    tracker.setTau (std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (tracker.getTau(), (double) std::nextafter (1.0f, 2.0f));
    tracker.setTau (std::numeric_limits<float>::infinity());
    EXPECT_EQ (tracker.getTau(), 3.0);
    tracker.setTau (-std::numeric_limits<float>::infinity());
    EXPECT_EQ (tracker.getTau(), 0.30000001192092896);

    // prepare and reset return to 1 s.
    tracker.reset();
    EXPECT_EQ (tracker.getTau(), 1.0);
    tracker.setTau (2.0f);
    tracker.prepare (44100.0, linkedPlan (2));
    EXPECT_EQ (tracker.getTau(), 1.0);
    EXPECT_DOUBLE_EQ (tracker.getTauCoefficient(), 1.0 - std::exp (-1.0 / 44100.0));
}

// adaptTau, once per block: steady programme lengthens tau towards 1 + 2·foresight seconds at
// 1 - e^-0.025 of the gap per block; 133 dB/s or more shortens it towards 1 - 0.7·foresight at
// 1 - e^-0.1 per block; 40 dB/s holds 1 s; Foresight 0 always aims at 1 s.
TEST (SkyReferenceTracker, AdaptTauGlidesTowardsTheSlopeTarget)
{
    struct Case
    {
        float slope, foresight;
        double target, start, perBlock;
    };
    const double rise = std::exp (-0.025), fall = std::exp (-0.1);
    const Case cases[] = {
        { 0.0f, 1.0f, 3.0, 1.0, rise },     { 5.0f, 0.5f, 2.0, 1.0, rise },    { 40.0f, 1.0f, 1.0, 2.0, fall },
        { 400.0f, 1.0f, 0.30000001192092896, 1.0, fall }, { -400.0f, 0.5f, 0.65000000596046448, 1.0, fall },
        { 0.0f, 0.0f, 1.0, 0.5, rise },     { 1000.0f, 0.0f, 1.0, 2.5, fall }, { 0.0f, 7.0f, 3.0, 1.0, rise },
    };
    for (const auto& c : cases)
    {
        SkyReferenceTracker tracker;
        tracker.prepare (48000.0, linkedPlan (2));
        tracker.setTau ((float) c.start);
        const double start = tracker.getTau();

        for (int block = 1; block <= 200; ++block)
        {
            tracker.adaptTau (c.slope, c.foresight);
            const double expected = c.target + (start - c.target) * std::pow (c.perBlock, block);
            ASSERT_NEAR (tracker.getTau(), expected, 1.0e-9) << "slope " << c.slope << " block " << block;
            ASSERT_NEAR (tracker.getTauTarget(), c.target, 1.0e-12);
            ASSERT_GE (tracker.getTau(), SkyReferenceTracker::minTau);
            ASSERT_LE (tracker.getTau(), SkyReferenceTracker::maxTau);
            ASSERT_DOUBLE_EQ (tracker.getTauCoefficient(), 1.0 - std::exp (-1.0 / (48000.0 * tracker.getTau())));
        }
    }

    // Non-finite arguments count as 0.
    SkyReferenceTracker tracker, twin;
    tracker.prepare (48000.0, linkedPlan (2));
    twin.prepare (48000.0, linkedPlan (2));
    tracker.adaptTau (std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN());
    twin.adaptTau (0.0f, 0.0f);
    EXPECT_EQ (tracker.getTau(), twin.getTau());
    tracker.adaptTau (std::numeric_limits<float>::infinity(), 1.0f);
    twin.adaptTau (0.0f, 1.0f);
    EXPECT_EQ (tracker.getTau(), twin.getTau());
}

// Finite but enormous samples (a double-precision host can deliver them) used to overflow the
// squares to infinity and leave both powers NaN for good. Now they read very loud (at most about
// +2000 dB) and decay as any burst does, by 4.34 dB per time constant; a 0.3 s follower is back on
// the programme's level after 150 s. Non-finite samples count as silence.
TEST (SkyReferenceTracker, HugeAndNonFiniteSamplesDoNotWedgeIt)
{
    const double rate = 22050.0;
    const double bad[] = { 1.0e200, -1.0e308, std::numeric_limits<double>::max(),
                           std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() };
    for (const double value : bad)
    {
        SkyReferenceTracker tracker;
        tracker.prepare (rate, linkedPlan (2));
        tracker.setTau (0.3f);
        const int done = runSine (tracker, rate, 2, 0, 997.0, 1.0, 441);

        juce::AudioBuffer<double> buffer (2, 441);
        buffer.clear();
        for (int i = 0; i < 441; i += 7)
            buffer.setSample (i % 2, i, value);
        tracker.process (buffer, 441);
        EXPECT_TRUE (std::isfinite (tracker.getWeightedLoudness())) << value;
        EXPECT_TRUE (std::isfinite (tracker.getUnweightedLevel())) << value;
        EXPECT_LE (tracker.getWeightedLoudness(), 2010.0f);
        EXPECT_LE (tracker.getUnweightedLevel(), 2000.0f);

        runSine (tracker, rate, 2, 0, 997.0, 150.0, 441, 1.0, done + 441);
        EXPECT_NEAR (tracker.getUnweightedLevel(), -6.0206, 0.01) << value;
        EXPECT_NEAR (tracker.getWeightedLoudness(), -6.0206 + filterGainDb (rate, 997.0) - 0.691, 0.005) << value;
    }
}

// Both kernel sets against the per-sample definition: the listed channels the buffer has, held
// within ±1e100, summed in list order, then the two followers. Plans wider than the buffer, host
// blocks around the tracker's chunk length, and huge and non-finite samples mixed in.
TEST (SkyReferenceTracker, FollowsThePlainPerSampleSums)
{
    const double rate = 48000.0;
    const struct
    {
        ChannelPlan plan;
        int bufferChannels;
    } cases[] = { { linkedPlan (1), 1 },
                  { linkedPlan (2), 2 },
                  { plan51(), 6 },
                  { plan51(), 4 },
                  { makeChannelPlanForLayout (juce::AudioChannelSet::create9point1point6()), 16 } };
    const double specials[] = { 3.0e120, -std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::quiet_NaN(), -0.0, 2.5 };
    const int blocks[] = { 1, 37, 255, 257, 700, 512 };

    for (const bool baseline : { true, false })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << "baseline " << baseline << ", " << c.plan.linkedChannels.size()
                                             << " linked, buffer of " << c.bufferChannels);
            KWeightingKernels::useBaselineOnly (baseline);
            SkyReferenceTracker tracker;
            tracker.prepare (rate, c.plan);
            std::vector<KWeightingFilter> filters (c.plan.linkedChannels.size());
            for (auto& f : filters)
                f.prepare (rate);
            const double inv = 1.0 / (double)filters.size();
            double weighted = 0.0, plain = 0.0;

            juce::AudioBuffer<double> buffer (c.bufferChannels, 700);
            int t = 0;
            for (int round = 0; round < 4; ++round)
                for (const int n : blocks)
                {
                    for (int ch = 0; ch < c.bufferChannels; ++ch)
                        for (int i = 0; i < n; ++i, ++t)
                            buffer.setSample (ch, i, t % 101 == 3 ? specials[t % 5] : std::sin (0.01 * t * (ch + 1)));
                    tracker.process (buffer, n);

                    for (int i = 0; i < n; ++i)
                    {
                        double sw = 0.0, sp = 0.0;
                        for (size_t k = 0; k < filters.size(); ++k)
                        {
                            const int ch = c.plan.linkedChannels[k];
                            if (ch >= c.bufferChannels)
                                continue;
                            double x = buffer.getSample (ch, i);
                            if (!(std::abs (x) <= SkyReferenceTracker::sampleLimit))
                                x = std::isfinite (x) ? std::copysign (SkyReferenceTracker::sampleLimit, x) : 0.0;
                            sp += x * x;
                            const double y = filters[k].processSample (x);
                            sw += y * y;
                        }
                        weighted += (inv * sw - weighted) * tracker.getTauCoefficient();
                        plain += (inv * sp - plain) * tracker.getCoefficient50();
                    }
                    const auto level = [] (double p) { return p <= 1.0e-20 ? -140.0 : 10.0 * std::log10 (p); };
                    ASSERT_EQ (tracker.getWeightedLoudness(), (float)(level (weighted) - 0.691)) << t;
                    ASSERT_EQ (tracker.getUnweightedLevel(), (float)level (plain)) << t;
                }
        }
    KWeightingKernels::useBaselineOnly (false);
}
