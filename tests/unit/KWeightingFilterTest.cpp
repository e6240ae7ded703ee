#include "engine/measurement/KWeightingFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace
{
constexpr double pi = 3.141592653589793;

double stageMagnitude (const KWeightingFilter::Coefficients& c, double frequencyHz, double sampleRate)
{
    const auto z1 = std::polar (1.0, -2.0 * pi * frequencyHz / sampleRate);
    return std::abs ((c.b0 + c.b1 * z1 + c.b2 * z1 * z1) / (1.0 + c.a1 * z1 + c.a2 * z1 * z1));
}

double filterMagnitudeDb (const KWeightingFilter& f, double frequencyHz, double sampleRate)
{
    return 20.0 * std::log10 (stageMagnitude (f.getShelfCoefficients(), frequencyHz, sampleRate)
                              * stageMagnitude (f.getHighPassCoefficients(), frequencyHz, sampleRate));
}

// Steady-state gain of a sine run through processSample, from the mean square of whole periods.
double measuredSineGainDb (double frequencyHz, double sampleRate)
{
    KWeightingFilter f;
    f.prepare (sampleRate);
    const int settle = (int) sampleRate;
    const int periods = (int) std::ceil (frequencyHz * 0.5);
    const int length = (int) std::lround (periods * sampleRate / frequencyHz);
    double sum = 0.0;
    for (int i = 0; i < settle + length; ++i)
    {
        const double y = f.processSample (std::sin (2.0 * pi * frequencyHz * i / sampleRate));
        if (i >= settle)
            sum += y * y;
    }
    return 10.0 * std::log10 (sum / length / 0.5);
}
} // namespace

TEST (KWeightingFilter, ReferenceCoefficientsAt48k)
{
    KWeightingFilter f;
    f.prepare (48000.0);

    const auto& s = f.getShelfCoefficients();
    EXPECT_NEAR (s.b0, 1.53512485958697, 1e-6);
    EXPECT_NEAR (s.b1, -2.69169618940638, 1e-6);
    EXPECT_NEAR (s.b2, 1.19839281085285, 1e-6);
    EXPECT_NEAR (s.a1, -1.69065929318241, 1e-6);
    EXPECT_NEAR (s.a2, 0.73248077421585, 1e-6);

    const auto& h = f.getHighPassCoefficients();
    EXPECT_NEAR (h.b0, 1.0, 1e-6);
    EXPECT_NEAR (h.b1, -2.0, 1e-6);
    EXPECT_NEAR (h.b2, 1.0, 1e-6);
    EXPECT_NEAR (h.a1, -1.99004745483398, 1e-6);
    EXPECT_NEAR (h.a2, 0.99007225036621, 1e-6);
}

TEST (KWeightingFilter, UnpreparedFilterIsIdentity)
{
    KWeightingFilter f;
    for (double x : { 0.5, -0.25, 1.0, 0.0, 0.125 })
        EXPECT_DOUBLE_EQ (f.processSample (x), x);
}

// The bilinear transform only bends the frequency axis near Nyquist, and the K curve is flat
// there, so every rate follows the prototype closely; the bend shrinks with the square of the rate.
TEST (KWeightingFilter, MagnitudeFollowsAnaloguePrototype)
{
    for (double fs : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        KWeightingFilter f;
        f.prepare (fs);
        const double tolerance = 0.012 * (48000.0 / fs) * (48000.0 / fs);

        double worst = 0.0;
        for (double hz = 10.0; hz <= 20000.0; hz *= 1.02)
        {
            const double prototypeDb = 20.0 * std::log10 (KWeightingFilter::prototypeMagnitude (hz));
            worst = std::max (worst, std::abs (filterMagnitudeDb (f, hz, fs) - prototypeDb));
        }
        EXPECT_LT (worst, tolerance) << "fs " << fs;

        // The running filter shows the response its coefficients describe.
        for (double hz : { 25.0, 100.0, 997.0, 1681.97, 4000.0, 12000.0 })
            EXPECT_NEAR (measuredSineGainDb (hz, fs), filterMagnitudeDb (f, hz, fs), 1e-3) << "fs " << fs << ", " << hz << " Hz";

        // A full-scale 997 Hz sine on one channel reads -3.01 LUFS at every rate.
        const double sineLoudness = 10.0 * std::log10 (0.5) + filterMagnitudeDb (f, 997.0, fs) - 0.691;
        EXPECT_NEAR (sineLoudness, -3.01, 0.01) << "fs " << fs;
    }

    // Corner figures of the curve itself.
    EXPECT_NEAR (20.0 * std::log10 (KWeightingFilter::prototypeMagnitude (20000.0)), 4.04, 0.02);
    EXPECT_LT (20.0 * std::log10 (KWeightingFilter::prototypeMagnitude (20.0)), -5.0);
}

TEST (KWeightingFilter, ResetClearsState)
{
    KWeightingFilter a, b;
    a.prepare (44100.0);
    b.prepare (44100.0);
    for (int i = 0; i < 1000; ++i)
        a.processSample (std::sin (i * 0.3));
    a.reset();
    for (int i = 0; i < 100; ++i)
    {
        const double x = std::cos (i * 0.1);
        ASSERT_DOUBLE_EQ (a.processSample (x), b.processSample (x));
    }
}
