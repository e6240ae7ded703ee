/*
 * Holds the multi-channel K-weighting kernels to the result of a plain loop over
 * KWeightingFilter::processSample, down to the bit pattern. For a given channel count two sets of
 * filters are prepared alike: the kernels run one set, the loop the other. Both sets keep their
 * state through four calls of different length, so an error made in one call shows in the sums or
 * the filter states compared after it. The input comes from a seeded generator, which makes a
 * failing combination repeatable.
 */
#include "engine/measurement/KWeightingKernels.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace
{
// Comparing representations tells -0.0 from 0.0 and lets a NaN match an identical NaN; == would do
// neither.
bool sameBits (double a, double b)
{
    return std::bit_cast<std::uint64_t> (a) == std::bit_cast<std::uint64_t> (b);
}

// Channels of noise with the awkward values a bus can carry mixed in; `nonFinite` adds infinities
// and NaN, which only the held form is given (elsewhere they stay in the filter state for good).
std::vector<std::vector<double>> channels (int numChannels, int length, bool nonFinite, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<double> unit (-1.0, 1.0);
    // These stay within what an unheld filter can take: even 1.0e99 squares to 1.0e198, far below
    // the largest double.
    std::vector<double> specials { -0.0, std::numeric_limits<double>::denorm_min(), 1.0e-300, -3.0e5, 1.0e99 };
    // 2.0e100 and -1.0e150 are finite but beyond the test's limit, so they exercise the clamp; the
    // infinities and NaN exercise the replacement by zero.
    if (nonFinite)
        specials.insert (specials.end(),
                         { 2.0e100, -1.0e150, std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN() });
    std::vector<std::vector<double>> x ((size_t)numChannels, std::vector<double> ((size_t)length));
    // As 7 and 23 share no factor, a channel gets a special value once in 23 samples, and the
    // channel term shifts the position. Channel 0 has its first at i = 4 (28 % 23 = 5), channel 1
    // at i = 20 (143 % 23 = 5), so neighbouring lanes rarely meet one together.
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < length; ++i)
            x[(size_t)c][(size_t)i] =
                (i * 7 + c * 3) % 23 == 5 ? specials[(size_t)(i + c) % specials.size()] : unit (rng);
    return x;
}

// NaN fails the first comparison and, like an infinity, ends as 0.0. With a limit of 1.0e100,
// -1.0e150 becomes -1.0e100, while a value exactly at the limit passes unchanged.
double held (double x, double limit)
{
    if (std::abs (x) <= limit)
        return x;
    return std::isfinite (x) ? std::copysign (limit, x) : 0.0;
}
} // namespace

// Every kernel set against the plain per-sample loop, bit for bit: every channel count up to past
// two of the widest groups (so every split into vectors and every partly filled one), filters at
// different rates (each lane its own coefficients), and the states carried over calls of several
// lengths.
TEST (KWeightingKernels, SameBitsAsThePlainLoopOverTheChannels)
{
    constexpr double limit = 1.0e100;
    const double rates[] = { 48000.0, 44100.0, 96000.0, 192000.0, 32000.0 };
    const int lengths[] = { 1, 37, 3, 256 };

    for (const bool baseline : { true, false })
        for (const bool limited : { false, true })
            for (int numChannels = 0; numChannels <= 17; ++numChannels)
            {
                SCOPED_TRACE (testing::Message()
                              << "baseline " << baseline << ", held " << limited << ", " << numChannels << " channels");
                // The switch belongs to no filter or call, so it has to be set before the kernels
                // run and put back at the end for later tests.
                KWeightingKernels::useBaselineOnly (baseline);
                std::vector<KWeightingFilter> filters ((size_t)numChannels), plain ((size_t)numChannels);
                for (int c = 0; c < numChannels; ++c)
                {
                    filters[(size_t)c].prepare (rates[c % 5]);
                    plain[(size_t)c].prepare (rates[c % 5]);
                }
                std::vector<KWeightingFilter*> filterPointers;
                for (auto& f : filters)
                    filterPointers.push_back (&f);

                for (const int length : lengths)
                {
                    const auto x = channels (numChannels, length, limited, (unsigned)(numChannels * 31 + length));
                    std::vector<const double*> inputs;
                    for (const auto& channel : x)
                        inputs.push_back (channel.data());

                    // The fill of 7.0 shows that the kernels overwrite their outputs instead of
                    // adding to them. With zero channels the expected sum is 0.0, so untouched
                    // output fails too.
                    std::vector<double> sums ((size_t)length, 7.0), plainSums ((size_t)length, 7.0);
                    if (limited)
                        KWeightingKernels::limitedSquareSums (filterPointers.data(), inputs.data(), numChannels, limit,
                                                              plainSums.data(), sums.data(), length);
                    else
                        KWeightingKernels::squareSums (filterPointers.data(), inputs.data(), numChannels, sums.data(),
                                                       length);

                    for (int i = 0; i < length; ++i)
                    {
                        double expected = 0.0, expectedPlain = 0.0;
                        // Channels are added in ascending order, because floating-point addition
                        // rounds differently in another order and the bits would no longer match.
                        for (int c = 0; c < numChannels; ++c)
                        {
                            double s = x[(size_t)c][(size_t)i];
                            if (limited)
                            {
                                s = held (s, limit);
                                expectedPlain += s * s;
                            }
                            const double y = plain[(size_t)c].processSample (s);
                            expected += y * y;
                        }
                        ASSERT_TRUE (sameBits (sums[(size_t)i], expected))
                            << "sample " << i << " of " << length << ": " << sums[(size_t)i] << " vs " << expected;
                        if (limited)
                            ASSERT_TRUE (sameBits (plainSums[(size_t)i], expectedPlain))
                                << "plain, sample " << i << " of " << length;
                    }
                    for (int c = 0; c < numChannels; ++c)
                    {
                        // Comparing the delay values as well catches a difference that has not
                        // reached the output yet, such as one left by the last sample of a call.
                        const auto& a = filters[(size_t)c].getState();
                        const auto& b = plain[(size_t)c].getState();
                        ASSERT_TRUE (sameBits (a.shelfZ1, b.shelfZ1) && sameBits (a.shelfZ2, b.shelfZ2) &&
                                     sameBits (a.highPassZ1, b.highPassZ1) && sameBits (a.highPassZ2, b.highPassZ2))
                            << "state of channel " << c << " after " << length;
                    }
                }
            }
    KWeightingKernels::useBaselineOnly (false);
}
