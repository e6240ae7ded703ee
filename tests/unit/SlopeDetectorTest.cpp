/*
 * Feeds synthetic sidechains to the slope detector at eight times the host rate and compares its
 * envelope, slopes and anticipation with values worked out here. A detector is prepared before its
 * first sample, and the getters then describe the state after the newest one. Where two routes
 * must agree, as with sample, block and follower processing, two detectors get the same history
 * and are compared for exact equality.
 */
#include "engine/dsp/SlopeDetector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
    const double hostRates[] = { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };

    // Converts an envelope to dB with a floor of -140: 0.01 gives -40, while 1e-9 would give -180
    // and is raised.
    double levelDb (double envelope)
    {
        return envelope > 1.0e-12 ? std::max (20.0 * std::log10 (envelope), -140.0) : -140.0;
    }
}

TEST (SlopeDetector, LagsAndRingAtCommonRates)
{
    struct Case
    {
        double hostRate;
        int lagShort, lagLong, ringSize;
    };
    // The lags match 0.05 ms and 5 ms at the 8x rate, rounded to whole samples, and the ring is
    // the next power of two above the long lag. At 44100 Hz the 8x rate is 352800: 17.64 rounds to
    // 18, 5 ms is 1764 samples, and 2048 holds them.
    const Case cases[] = { { 44100.0, 18, 1764, 2048 }, { 48000.0, 19, 1920, 2048 }, { 96000.0, 38, 3840, 4096 },
                           { 22050.0, 9, 882, 1024 },   { 192000.0, 77, 7680, 8192 } };
    for (const auto& c : cases)
    {
        SlopeDetector detector;
        detector.prepare (8.0 * c.hostRate);
        EXPECT_EQ (detector.getLagShort(), c.lagShort) << "rate " << c.hostRate;
        EXPECT_EQ (detector.getLagLong(), c.lagLong) << "rate " << c.hostRate;
        EXPECT_EQ (detector.getRingSize(), c.ringSize) << "rate " << c.hostRate;
    }
}

// The slopes compare the newest level with the one exactly lagShort and lagLong 8x samples back:
// after a jump from a settled level, the old level stays the reference for exactly that many samples.
TEST (SlopeDetector, SlopesLookBackExactlyTheirLag)
{
    for (const double hostRate : hostRates)
    {
        const double rate8x = 8.0 * hostRate;
        SlopeDetector detector;
        detector.prepare (rate8x);
        const int lagShort = detector.getLagShort();
        const int lagLong = detector.getLagLong();

        for (int i = 0; i < 4 * lagLong; ++i)
            detector.process (0.01);
        const double settledDb = levelDb (detector.getEnvelope());
        ASSERT_NEAR (settledDb, -40.0, 1.0e-9);
        ASSERT_NEAR (detector.getSlopeLong(), 0.0, 1.0e-6);

        std::vector<double> levels;
        for (int k = 0; k <= lagLong; ++k)
        {
            detector.process (1.0);
            levels.push_back (levelDb (detector.getEnvelope()));
            // The jump is sample k = 0. At 48000 Hz, with a long lag of 1920, k = 1919 still
            // compares with the settled level and k = 1920 is the first to compare with levels[0].
            const double longReference = k < lagLong ? settledDb : levels[0];
            EXPECT_NEAR (detector.getSlopeLong(), (levels.back() - longReference) * rate8x / lagLong, 1.0e-6)
                << "rate " << hostRate << " k " << k;
            const double shortReference = k < lagShort ? settledDb : levels[(size_t) (k - lagShort)];
            EXPECT_NEAR (detector.getSlopeShort(), (levels.back() - shortReference) * rate8x / lagShort, 1.0e-6)
                << "rate " << hostRate << " k " << k;
        }
    }
}

TEST (SlopeDetector, ConstantAndSilentSidechains)
{
    for (const double hostRate : hostRates)
    {
        SlopeDetector detector;
        detector.prepare (8.0 * hostRate);

        // Silence reads -140 dB with no slope.
        for (int i = 0; i < 1000; ++i)
            detector.process (0.0);
        // At 44100 Hz and above, 1000 samples are fewer than the long lag, so the reference still
        // lies before the first sample. An exact zero therefore also requires the history left by
        // prepare to read as -140 dB.
        EXPECT_EQ (detector.getSlopeShort(), 0.0);
        EXPECT_EQ (detector.getSlopeLong(), 0.0);
        EXPECT_EQ (detector.getAnticipationDb (1.0f), 0.0f);

        // A constant sidechain: slopes back to 0 once 5 ms have passed after the 0.1 ms attack.
        const int tenMs = (int) std::lround (8.0 * hostRate * 0.01);
        for (int i = 0; i < tenMs; ++i)
            detector.process (0.5);
        EXPECT_NEAR (levelDb (detector.getEnvelope()), 20.0 * std::log10 (0.5), 1.0e-9);
        EXPECT_NEAR (detector.getSlopeShort(), 0.0, 1.0e-6) << "rate " << hostRate;
        EXPECT_NEAR (detector.getSlopeLong(), 0.0, 1.0e-6) << "rate " << hostRate;
        EXPECT_EQ (detector.getAnticipationDb (1.0f), 0.0f);
    }
}

// An exponential ramp rising at R dB/s: once the envelope has caught up, both slopes read R, and
// the anticipation is (0.3 + 0.5) × R / 1000 dB, capped at 6 dB, times Foresight. Falling ramps
// never anticipate.
TEST (SlopeDetector, AnticipatesRisingRamps)
{
    struct Case
    {
        double riseDbPerSecond;
        float foresight;
        float expectedDb;
    };
    // At 2500 dB/s the product is 0.8 × 2.5 = 2 dB; at 8000 it is 6.4 and is cut to 6. A foresight
    // of 2 gives the same 2 dB as 1, so foresight is limited to 1.
    const Case cases[] = { { 500.0, 1.0f, 0.4f },   { 1000.0, 0.5f, 0.4f },  { 2500.0, 1.0f, 2.0f },
                           { 5000.0, 0.25f, 1.0f }, { 8000.0, 1.0f, 6.0f },  { 2500.0, 0.0f, 0.0f },
                           { 2500.0, 2.0f, 2.0f },  { -2500.0, 1.0f, 0.0f } };
    for (const double hostRate : { 44100.0, 48000.0, 96000.0 })
    {
        for (const auto& c : cases)
        {
            const double rate8x = 8.0 * hostRate;
            SlopeDetector detector;
            detector.prepare (rate8x);

            const double seconds = 0.015;
            // A rising ramp starts low enough to end near 0 dB: 8000 dB/s over 15 ms starts at
            // -120 dB, still above the -140 dB floor, which would otherwise flatten the measured
            // slope.
            const double startDb = c.riseDbPerSecond > 0.0 ? -c.riseDbPerSecond * seconds : -1.0;
            const int n = (int) std::lround (rate8x * seconds);
            if (c.riseDbPerSecond < 0.0)
                for (int i = 0; i < n; ++i)
                    detector.process (std::pow (10.0, startDb / 20.0)); // settle before falling
            for (int i = 0; i < n; ++i)
                detector.process (std::pow (10.0, (startDb + c.riseDbPerSecond * i / rate8x) / 20.0));

            if (c.riseDbPerSecond > 0.0)
            {
                EXPECT_NEAR (detector.getSlopeLong(), c.riseDbPerSecond, 1.0e-3 * c.riseDbPerSecond);
                EXPECT_NEAR (detector.getSlopeShort(), c.riseDbPerSecond, 1.0e-3 * c.riseDbPerSecond);
            }
            else
            {
                // Only the sign is checked: the 5 ms release lets the level fall at about 1737
                // dB/s at most, so the envelope can't follow a ramp of -2500 dB/s.
                EXPECT_LT (detector.getSlopeLong(), 0.0);
            }
            EXPECT_NEAR (detector.getAnticipationDb (c.foresight), c.expectedDb, 1.0e-3f)
                << "rate " << hostRate << " rise " << c.riseDbPerSecond << " foresight " << c.foresight;
        }
    }
}

TEST (SlopeDetector, NonFiniteSampleCountsAsSilence)
{
    const double bad[] = { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() };
    for (const double value : bad)
    {
        SlopeDetector detector, twin;
        for (auto* d : { &detector, &twin })
        {
            d->prepare (384000.0);
            for (int i = 0; i < 3000; ++i)
                d->process (0.3);
        }
        detector.process (value);
        twin.process (0.0);
        // At 384000 Hz the long lag is 1920 samples, so 5000 outlast the time in which the bad
        // sample's level serves as a reference for either slope.
        for (int i = 0; i < 5000; ++i)
        {
            const double x = 0.3 + 0.2 * std::sin (i * 0.01);
            detector.process (x);
            twin.process (x);
            ASSERT_TRUE (std::isfinite (detector.getSlopeLong()));
            ASSERT_EQ (detector.getSlopeLong(), twin.getSlopeLong());
            ASSERT_EQ (detector.getSlopeShort(), twin.getSlopeShort());
        }
    }
}

TEST (SlopeDetector, BlockCallMatchesSampleCalls)
{
    SlopeDetector perSample, perBlock;
    perSample.prepare (768000.0);
    perBlock.prepare (768000.0);
    std::vector<double> sidechain (4096);
    for (size_t i = 0; i < sidechain.size(); ++i)
        sidechain[i] = std::abs (std::sin ((double) i * 0.003)) * (i > 2000 ? 1.0 : 0.1);
    for (const double x : sidechain)
        perSample.process (x);
    perBlock.process (sidechain.data(), (int) sidechain.size());
    EXPECT_EQ (perSample.getSlopeLong(), perBlock.getSlopeLong());
    EXPECT_EQ (perSample.getSlopeShort(), perBlock.getSlopeShort());
    EXPECT_EQ (perSample.getEnvelope(), perBlock.getEnvelope());

    // reset returns it to its prepared state.
    perBlock.reset();
    EXPECT_EQ (perBlock.getEnvelope(), 0.0);
    // One silent sample after the reset makes the slope read the history again; a level left from
    // the sidechain 3840 samples back would give a non-zero result.
    perBlock.process (0.0);
    EXPECT_EQ (perBlock.getSlopeLong(), 0.0);
}

// Envelopes made by a follower and handed over with commit() leave the detector where process()
// would: blocks shorter than the ring, across its wrap, and longer than the whole ring.
TEST (SlopeDetector, FollowerAndCommitMatchProcess)
{
    SlopeDetector reference, committed;
    reference.prepare (384000.0);
    committed.prepare (384000.0);
    const int ring = reference.getRingSize();
    std::vector<double> sidechain (6 * (size_t) ring);
    for (size_t i = 0; i < sidechain.size(); ++i)
        sidechain[i] = std::abs (std::sin ((double) i * 0.0021)) * (0.05 + 0.9 * (double) ((i / 700) % 3 == 1));
    sidechain[1234] = std::numeric_limits<double>::quiet_NaN();

    std::vector<double> envelopes (sidechain.size());
    const int blockSizes[] = { 1, 7, ring - 1, ring, ring + 300, 2 * ring + 5, 64 };
    size_t start = 0;
    for (int b = 0; start < sidechain.size(); ++b)
    {
        // The last block is cut to what remains. With a ring of 2048 the sidechain has 12288
        // samples; the first nine blocks take 10624, so the tenth asks for 2047 and gets 1664.
        const int n = std::min (blockSizes[(size_t) b % std::size (blockSizes)], (int) (sidechain.size() - start));
        reference.process (sidechain.data() + start, n);
        // Made anew for each block after the previous commit, so it continues from the envelope
        // that commit left.
        auto follower = committed.makeFollower();
        for (int i = 0; i < n; ++i)
            envelopes[start + (size_t) i] = follower.step (sidechain[start + (size_t) i]);
        committed.commit (envelopes.data() + start, n);
        start += (size_t) n;
        SCOPED_TRACE (testing::Message() << "after " << start << " samples");
        ASSERT_EQ (committed.getEnvelope(), reference.getEnvelope());
        ASSERT_EQ (committed.getSlopeShort(), reference.getSlopeShort());
        ASSERT_EQ (committed.getSlopeLong(), reference.getSlopeLong());
        // A sample more on both sides reads every other lag of the ring.
        for (int lag = 1; lag < ring; lag += 97)
        {
            // Copies keep the probing zeros out of the compared pair. Each added sample moves the
            // long reference forward by one: after 98 zeros with a long lag of 1920 it is 1822
            // samples before the last committed envelope.
            SlopeDetector a = reference, c = committed;
            for (int k = 0; k < lag; ++k)
            {
                a.process (0.0);
                c.process (0.0);
            }
            ASSERT_EQ (c.getSlopeLong(), a.getSlopeLong()) << "lag " << lag;
        }
    }
}

// Once the sidechain has fallen away, the envelope decays by the 5 ms release alone: its level
// falls 20 / (ln 10 × 0.005) ≈ 1737.18 dB per second at every rate, and both slopes read that.
TEST (SlopeDetector, ReleaseFallsAtTheFiveMillisecondRate)
{
    const double expected = -20.0 / (std::log (10.0) * 0.005);
    for (const double hostRate : hostRates)
    {
        const double rate8x = 8.0 * hostRate;
        SlopeDetector detector;
        detector.prepare (rate8x);
        for (int i = 0; i < 4 * detector.getLagLong(); ++i)
            detector.process (1.0);
        // Ten samples beyond the long lag put the long reference on the decay too, past the jump
        // to silence. One long lag is 5 ms, in which the level falls 8.69 dB, and 8.69 / 0.005 is
        // about 1737.
        for (int i = 0; i < detector.getLagLong() + 10; ++i)
            detector.process (0.0);

        EXPECT_NEAR (detector.getSlopeLong(), expected, 1.0e-6 * -expected) << "rate " << hostRate;
        EXPECT_NEAR (detector.getSlopeShort(), expected, 1.0e-6 * -expected) << "rate " << hostRate;
    }
}
