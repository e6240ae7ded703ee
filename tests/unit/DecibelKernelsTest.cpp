/*
 * Runs arrays of random and edge values through the batch conversions and compares each element
 * with the result of the C library formula, limits included. Each test makes two passes over the
 * same input, switching kernel sets through a static setting that stays in force until it is
 * changed again.
 */
#include "engine/dsp/DecibelKernels.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

// Both kernel sets against the C library over the whole range the stages use, plus the edges.
TEST (DecibelKernels, AgreeWithTheLibraryToAFewUlp)
{
    std::mt19937 rng (99);
    // Both ranges overrun the limits on purpose: magnitudes fall to 1e-22, below the 1e-20
    // cut-off, and reductions reach 110 dB, past the 100 dB where the gain becomes 0.
    std::uniform_real_distribution<double> exponent (-22.0, 6.0), reduction (0.0, 110.0);
    std::vector<double> magnitudes, reductions;
    for (int i = 0; i < 200000; ++i)
    {
        magnitudes.push_back (std::pow (10.0, exponent (rng)));
        reductions.push_back (reduction (rng));
    }
    // Just above 1e-20 the logarithm gives about -400 dB, which the floor lifts to -150; 1e-7
    // gives -140 dB and must come through unclamped.
    for (double edge : { 0.0, 1.0e-20, std::nextafter (1.0e-20, 1.0), 1.0e-7, 0.5, std::sqrt (0.5),
                         std::nextafter (std::sqrt (2.0), 0.0), std::sqrt (2.0), 1.0, 2.0, 1.0e300 })
        magnitudes.push_back (edge);
    for (double edge : { 0.0, 0.001, std::nextafter (0.001, 1.0), 0.5, 6.02, 99.99, 100.0, 1.0e6 })
        reductions.push_back (edge);

    for (const bool baseline : { true, false })
    {
        DecibelKernels::useBaselineOnly (baseline);
        std::vector<double> decibels (magnitudes.size()), gains (reductions.size());
        DecibelKernels::magnitudesToDecibels (magnitudes.data(), decibels.data(), (int) magnitudes.size());
        DecibelKernels::reductionsToGains (reductions.data(), gains.data(), (int) reductions.size());

        for (size_t i = 0; i < magnitudes.size(); ++i)
        {
            const double p = magnitudes[i];
            const double expected = p > 1.0e-20 ? std::max (20.0 * std::log10 (p), -150.0) : -150.0;
            // Absolute near 0 dB, where the relative error of a logarithm has no meaning.
            ASSERT_NEAR (decibels[i], expected, 3.0e-15 * std::max (1.0, std::abs (expected)))
                << "baseline " << baseline << ", magnitude " << p;
        }
        for (size_t i = 0; i < reductions.size(); ++i)
        {
            const double r = reductions[i];
            // Both limits belong to the constant side: 0.001 dB still gives exactly 1 and 100 dB
            // gives 0, while 99.99 dB gives about 1.0e-5.
            const double expected = r > 0.001 ? (-r <= -100.0 ? 0.0 : std::pow (10.0, -r * 0.05)) : 1.0;
            // The tolerance is purely relative, so where 0 is expected the gain must be exactly 0.
            ASSERT_NEAR (gains[i], expected, 3.0e-15 * expected) << "baseline " << baseline << ", reduction " << r;
        }
    }
    DecibelKernels::useBaselineOnly (false);
}

// The single-precision slow gain against powf, on both kernel sets: a dense sweep of the floats
// from 0.001 dB to 100 dB (every 61st), and the edges where the rule changes.
TEST (DecibelKernels, SlowGainsWithinTwoUlpOfPowf)
{
    std::vector<float> reductions;
    // Bit patterns of positive floats ascend with their values, so stepping the integer visits
    // about 2.3 million floats, evenly spaced in ulps.
    for (auto bits = std::bit_cast<std::uint32_t> (0.001f); bits <= std::bit_cast<std::uint32_t> (100.0f); bits += 61)
        reductions.push_back (std::bit_cast<float> (bits));
    for (float edge :
         { -1.0f, 0.0f, 0.001f, std::nextafter (0.001f, 1.0f), 0.5f, 6.0f, std::nextafter (100.0f, 0.0f), 100.0f,
           1.0e6f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN() })
        reductions.push_back (edge);

    for (const bool baseline : { true, false })
    {
        DecibelKernels::useBaselineOnly (baseline);
        std::vector<double> gains (reductions.size());
        DecibelKernels::reductionsToGains (reductions.data(), gains.data(), (int)reductions.size());

        int largestUlps = 0;
        for (size_t i = 0; i < reductions.size(); ++i)
        {
            const float r = reductions[i];
            // NaN fails the first comparison and so expects unity gain, as -1 and 0 do; infinity
            // expects 0.
            const float expected = r > 0.001f ? (-r > -100.0f ? std::pow (10.0f, -r * 0.05f) : 0.0f) : 1.0f;
            const auto g = (float)gains[i];
            ASSERT_EQ ((double)g, gains[i]) << "not a float, reduction " << r;
            // Neither value should be negative, so the difference of the bit patterns counts the
            // representable floats between them.
            const int ulps =
                std::abs ((int)std::bit_cast<std::uint32_t> (g) - (int)std::bit_cast<std::uint32_t> (expected));
            ASSERT_LE (ulps, 2) << "baseline " << baseline << ", reduction " << r << ": " << g << " for " << expected;
            largestUlps = std::max (largestUlps, ulps);
        }
        ::testing::Test::RecordProperty (baseline ? "baseline largest ulps" : "wide largest ulps", largestUlps);
    }
    DecibelKernels::useBaselineOnly (false);
}
