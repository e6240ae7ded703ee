/*
 * Checks the peak, multiply and across-channel kernels against scalar loops written out in each
 * test. Each test selects a kernel set first, then builds random data with awkward values planted
 * in it, computes the expected result and calls the kernel. Results are compared as 64-bit
 * patterns, because == would accept -0.0 for 0.0 and reject a NaN that matches. The kernel choice
 * is shared state outside the tests' own objects, so it must be set before the calls it is meant
 * to cover.
 */
#include "engine/dsp/PeakKernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

// Both kernel sets against a plain running maximum, bit for bit: every length around the vector
// width (so every tail), the peak at every position, and NaN, infinities, -0 and subnormals mixed in.
TEST (PeakKernels, SameValueAsAPlainRunningMaximum)
{
    // The fixed seed makes a failure repeatable. The generator runs on from one kernel set to the
    // next, so the sets see different samples and each is judged against its own loop.
    std::mt19937 rng (5);
    std::uniform_real_distribution<double> unit (-1.0, 1.0);
    // The order matters, as short inputs take only the first entries: length 1 holds just the NaN
    // and must give 0.0, and the infinity first appears at length 4.
    const double specials[] = { std::numeric_limits<double>::quiet_NaN(), -0.0,
                                std::numeric_limits<double>::denorm_min(), -std::numeric_limits<double>::infinity(),
                                1.0e-300 };

    for (const bool baseline : { true, false })
    {
        PeakKernels::useBaselineOnly (baseline);
        for (int length = 0; length <= 40; ++length)
            for (int where = 0; where < std::max (length, 1); ++where)
                for (const bool withSpecials : { false, true })
                {
                    std::vector<double> x ((size_t)length);
                    for (auto& v : x)
                        v = unit (rng);
                    // The other samples have magnitudes of at most 1, so a kernel that misses this
                    // position or forgets the absolute value returns a smaller peak.
                    if (length > 0)
                        x[(size_t)where] = -1.5; // the peak, negative
                    // The NaN goes in first and lands on the planted peak. Length 10 with the peak
                    // at 2 fills positions 2, 9, 6, 3 and 0. At multiples of 7 positions can
                    // coincide and the later value stays: length 7 keeps only 1.0e-300.
                    if (withSpecials)
                        for (size_t k = 0; k < std::size (specials) && k < x.size(); ++k)
                            x[(k * 7 + (size_t)where) % x.size()] = specials[k];

                    // Argument order decides the NaN rule: std::max returns its first argument
                    // when the comparison is false, so a NaN sample is skipped. Swapped, the NaN
                    // would become the running maximum.
                    double expected = 0.0;
                    for (const double v : x)
                        expected = std::max (expected, std::abs (v));
                    const double got = PeakKernels::peakMagnitude (x.data(), length);
                    ASSERT_EQ (std::bit_cast<std::uint64_t> (got), std::bit_cast<std::uint64_t> (expected))
                        << "baseline " << baseline << ", length " << length << ", peak at " << where
                        << (withSpecials ? ", with specials" : "");
                }
    }
    PeakKernels::useBaselineOnly (false);
}

// The fused multiply-and-measure pass: the same products as a plain loop and the same peak as
// measuring them afterwards, on both kernel sets and for every tail length.
TEST (PeakKernels, MultiplyAndPeakMatchesMultiplyingThenMeasuring)
{
    std::mt19937 rng (11);
    std::uniform_real_distribution<double> unit (-2.0, 2.0);
    for (const bool baseline : { true, false })
    {
        PeakKernels::useBaselineOnly (baseline);
        for (int length = 0; length <= 40; ++length)
        {
            std::vector<double> x ((size_t) length), g ((size_t) length);
            for (size_t i = 0; i < x.size(); ++i)
            {
                x[i] = unit (rng);
                // Samples 0, 5, 10 and so on get unity gain and must come through unchanged.
                g[i] = i % 5 == 0 ? 1.0 : std::abs (unit (rng));
            }
            if (length > 3)
                x[3] = std::numeric_limits<double>::quiet_NaN();
            // Copied before the kernel runs, because multiplyAndPeak overwrites x with the
            // products.
            std::vector<double> expected (x);
            double expectedPeak = 0.0;
            for (size_t i = 0; i < x.size(); ++i)
            {
                expected[i] *= g[i];
                // The peak is that of the product, not the input: 1.5 with gain 0.5 counts as
                // 0.75.
                expectedPeak = std::max (expectedPeak, std::abs (expected[i]));
            }
            const double peak = PeakKernels::multiplyAndPeak (x.data(), g.data(), length);
            ASSERT_EQ (std::bit_cast<std::uint64_t> (peak), std::bit_cast<std::uint64_t> (expectedPeak))
                << "baseline " << baseline << ", length " << length;
            for (size_t i = 0; i < x.size(); ++i)
                ASSERT_EQ (std::bit_cast<std::uint64_t> (x[i]), std::bit_cast<std::uint64_t> (expected[i]))
                    << "baseline " << baseline << ", length " << length << ", sample " << i;
        }
    }
    PeakKernels::useBaselineOnly (false);
}

// The plain multiply and the largest magnitude across channels, against plain loops on both sets:
// no channel, one, several; every tail length; NaN and -0 among the samples.
TEST (PeakKernels, MultiplyAndLargestAcrossMatchPlainLoops)
{
    std::mt19937 rng (17);
    std::uniform_real_distribution<double> unit (-2.0, 2.0);
    const auto bits = [] (double v) { return std::bit_cast<std::uint64_t> (v); };
    for (const bool baseline : { true, false })
    {
        PeakKernels::useBaselineOnly (baseline);
        for (const int numChannels : { 0, 1, 3, 5 })
            for (int length = 0; length <= 21; ++length)
            {
                // The channel pointers address the start of each buffer, while reading begins at
                // offset and writing at 0: output 0 comes from sample 3 of each channel.
                const int offset = 3;
                std::vector<std::vector<double>> data ((size_t) numChannels, std::vector<double> ((size_t) (offset + length)));
                std::vector<const double*> channels;
                for (auto& channel : data)
                {
                    for (auto& v : channel)
                        v = unit (rng);
                    // The pointer is added only afterwards, so the size is this channel's index:
                    // even channels get NaN, odd ones -0.0. Output 2 must therefore be +0.0 for
                    // every channel count used here.
                    if (length > 2)
                        channel[(size_t) offset + 2] = channels.size() % 2 == 0 ? std::numeric_limits<double>::quiet_NaN() : -0.0;
                    channels.push_back (channel.data());
                }
                // No magnitude can be -7.0, so an output the kernel leaves unwritten shows up.
                // With no channels it must still write zeros.
                std::vector<double> largest ((size_t) length, -7.0), expected ((size_t) length, 0.0);
                for (const auto& channel : data)
                    for (int i = 0; i < length; ++i)
                        expected[(size_t) i] = std::max (expected[(size_t) i], std::abs (channel[(size_t) (offset + i)]));
                PeakKernels::largestAcross (channels.data(), numChannels, offset, length, largest.data());
                for (int i = 0; i < length; ++i)
                    ASSERT_EQ (bits (largest[(size_t) i]), bits (expected[(size_t) i]))
                        << "baseline " << baseline << ", " << numChannels << " channels, length " << length << ", sample " << i;

                // Both copies start from the magnitudes just verified; multiply then works in
                // place on x, so a magnitude of 1.0 with gain 1.5 must become 1.5.
                std::vector<double> x (largest), products (largest);
                for (int i = 0; i < length; ++i)
                    products[(size_t) i] *= expected[(size_t) i] + 0.5;
                std::vector<double> gains ((size_t) length);
                for (int i = 0; i < length; ++i)
                    gains[(size_t) i] = expected[(size_t) i] + 0.5;
                PeakKernels::multiply (x.data(), gains.data(), length);
                for (int i = 0; i < length; ++i)
                    ASSERT_EQ (bits (x[(size_t) i]), bits (products[(size_t) i])) << "baseline " << baseline << ", sample " << i;
            }
    }
    PeakKernels::useBaselineOnly (false);
}
