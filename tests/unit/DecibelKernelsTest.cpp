#include "engine/dsp/DecibelKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

// Both kernel sets against the C library over the whole range the stages use, plus the edges.
TEST (DecibelKernels, AgreeWithTheLibraryToAFewUlp)
{
    std::mt19937 rng (99);
    std::uniform_real_distribution<double> exponent (-22.0, 6.0), reduction (0.0, 110.0);
    std::vector<double> magnitudes, reductions;
    for (int i = 0; i < 200000; ++i)
    {
        magnitudes.push_back (std::pow (10.0, exponent (rng)));
        reductions.push_back (reduction (rng));
    }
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
            const double expected = r > 0.001 ? (-r <= -100.0 ? 0.0 : std::pow (10.0, -r * 0.05)) : 1.0;
            ASSERT_NEAR (gains[i], expected, 3.0e-15 * expected) << "baseline " << baseline << ", reduction " << r;
        }
    }
    DecibelKernels::useBaselineOnly (false);
}
