#include "engine/dsp/DecibelKernels.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>

namespace
{
constexpr double ln2Hi = 6.93147180369123816490e-01; // ln 2 with its low 32 bits clear: k·ln2Hi is exact
constexpr double ln2Lo = 1.90821492927058770002e-10;
constexpr double invLn2 = 1.44269504088896338700e+00;
constexpr double ln10 = 2.30258509299404568402e+00;
constexpr double decibelsPerNeper = 8.68588963806503655302e+00; // 20 / ln 10
constexpr double roundingShift = 6755399441055744.0; // 1.5 · 2^52: adding it rounds to an integer

// ln m for m in [sqrt(1/2), sqrt 2): 2·atanh (s) with s = (m - 1) / (m + 1), |s| < 0.1716; the
// series to s^21 leaves a relative error under 1e-17.
inline double logOfMantissa (double m) noexcept
{
    const double s = (m - 1.0) / (m + 1.0);
    const double s2 = s * s;
    double p = 1.0 / 21.0;
    p = p * s2 + 1.0 / 19.0;
    p = p * s2 + 1.0 / 17.0;
    p = p * s2 + 1.0 / 15.0;
    p = p * s2 + 1.0 / 13.0;
    p = p * s2 + 1.0 / 11.0;
    p = p * s2 + 1.0 / 9.0;
    p = p * s2 + 1.0 / 7.0;
    p = p * s2 + 1.0 / 5.0;
    p = p * s2 + 1.0 / 3.0;
    return 2.0 * s + 2.0 * s * s2 * p;
}

// Only for normal, positive, finite x (callers select around the rest). x = m · 2^e with m in
// [sqrt(1/2), sqrt 2), found with integer steps only: adding the distance from sqrt(1/2) to 1 to the
// bits carries mantissas from sqrt 2 up into the next exponent.
inline double decibelsOf (double x) noexcept
{
    constexpr std::uint64_t oneBits = 0x3ff0000000000000ull;
    constexpr std::uint64_t toNextExponent = oneBits - 0x3fe6a09e667f3bcdull; // 1 minus sqrt(1/2), in bits
    const auto bits = std::bit_cast<std::uint64_t> (x);
    const std::uint64_t biased = (bits + toNextExponent) >> 52;
    const double m = std::bit_cast<double> (bits - (biased << 52) + oneBits);
    // The exponent as a double without an int-to-double conversion (none on AVX2 for 64 bits).
    const double e = std::bit_cast<double> (biased | 0x4330000000000000ull) - (4503599627370496.0 + 1023.0);
    const double lnX = e * ln2Hi + (e * ln2Lo + logOfMantissa (m));
    return lnX * decibelsPerNeper;
}

// 10^y for y in [-5, 0]: e^r · 2^k with |r| <= ln2 / 2 and a degree-13 Taylor polynomial.
inline double exp10Of (double y) noexcept
{
    const double z = y * ln10;
    const double shifted = z * invLn2 + roundingShift;
    const double k = shifted - roundingShift;
    const double r = (z - k * ln2Hi) - k * ln2Lo;
    double p = 1.0 / 6227020800.0;
    p = p * r + 1.0 / 479001600.0;
    p = p * r + 1.0 / 39916800.0;
    p = p * r + 1.0 / 3628800.0;
    p = p * r + 1.0 / 362880.0;
    p = p * r + 1.0 / 40320.0;
    p = p * r + 1.0 / 5040.0;
    p = p * r + 1.0 / 720.0;
    p = p * r + 1.0 / 120.0;
    p = p * r + 1.0 / 24.0;
    p = p * r + 1.0 / 6.0;
    p = p * r + 0.5;
    p = p * r + 1.0;
    p = p * r + 1.0;
    const auto scaleBits = (std::bit_cast<std::uint64_t> (shifted) + 1023u) << 52;
    return p * std::bit_cast<double> (scaleBits);
}

inline void magnitudesToDecibelsLoop (const double* magnitudes, double* decibels, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const double p = magnitudes[i];
        const bool audible = p > 1.0e-20;
        const double db = std::max (decibelsOf (audible ? p : 1.0), -150.0);
        decibels[i] = audible ? db : -150.0;
    }
}

inline void reductionsToGainsLoop (const double* reductions, double* gains, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const double reduction = reductions[i];
        const bool silent = reduction >= 100.0;
        const double g = exp10Of ((silent ? 0.0 : -reduction) * 0.05);
        gains[i] = reduction > 0.001 ? (silent ? 0.0 : g) : 1.0;
    }
}

// 10^y is taken in double precision and rounded once to float, so it lands on the correctly
// rounded float or its neighbour.
inline void floatReductionsToGainsLoop (const float* reductions, double* gains, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const float reduction = reductions[i];
        const bool reduces = reduction > 0.001f, silent = reduction >= 100.0f;
        const float decibels = (reduces && !silent) ? -reduction : 0.0f; // keeps exp10Of in its range
        const double g = (double)(float)exp10Of ((double)(decibels * 0.05f));
        gains[i] = reduces ? (silent ? 0.0 : g) : 1.0;
    }
}

void magnitudesToDecibelsBaseline (const double* m, double* d, int n) noexcept { magnitudesToDecibelsLoop (m, d, n); }
void reductionsToGainsBaseline (const double* r, double* g, int n) noexcept { reductionsToGainsLoop (r, g, n); }
void floatReductionsToGainsBaseline (const float* r, double* g, int n) noexcept
{
    floatReductionsToGainsLoop (r, g, n);
}

// The same loops compiled for AVX2 with FMA: a few ulp apart from the baseline, far inside the
// accuracy stated above.
__attribute__ ((target ("avx2,fma"))) void magnitudesToDecibelsAvx2 (const double* m, double* d, int n) noexcept
{
    magnitudesToDecibelsLoop (m, d, n);
}
__attribute__ ((target ("avx2,fma"))) void reductionsToGainsAvx2 (const double* r, double* g, int n) noexcept
{
    reductionsToGainsLoop (r, g, n);
}
__attribute__ ((target ("avx2,fma"))) void floatReductionsToGainsAvx2 (const float* r, double* g, int n) noexcept
{
    floatReductionsToGainsLoop (r, g, n);
}

bool processorHasAvx2Fma() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
}

struct Kernels
{
    void (*toDecibels) (const double*, double*, int) noexcept;
    void (*toGains) (const double*, double*, int) noexcept;
    void (*floatToGains) (const float*, double*, int) noexcept;
};

const Kernels baselineKernels { magnitudesToDecibelsBaseline, reductionsToGainsBaseline,
                                floatReductionsToGainsBaseline };
const Kernels avx2Kernels { magnitudesToDecibelsAvx2, reductionsToGainsAvx2, floatReductionsToGainsAvx2 };

// Chosen when the library loads, so the audio thread never runs a guarded static initialiser.
std::atomic<const Kernels*> active { processorHasAvx2Fma() ? &avx2Kernels : &baselineKernels };

const Kernels* activeKernels() noexcept
{
    return active.load (std::memory_order_relaxed);
}
} // namespace

namespace DecibelKernels
{
void magnitudesToDecibels (const double* magnitudes, double* decibels, int numSamples) noexcept
{
    activeKernels()->toDecibels (magnitudes, decibels, numSamples);
}

void reductionsToGains (const double* reductions, double* gains, int numSamples) noexcept
{
    activeKernels()->toGains (reductions, gains, numSamples);
}

void reductionsToGains (const float* reductions, double* gains, int numSamples) noexcept
{
    activeKernels()->floatToGains (reductions, gains, numSamples);
}

void useBaselineOnly (bool baselineOnly) noexcept
{
    active.store (baselineOnly || ! processorHasAvx2Fma() ? &baselineKernels : &avx2Kernels);
}
} // namespace DecibelKernels
