/*
 * Finds peaks and applies gains over arrays of doubles, with every loop compiled twice: for the
 * build's baseline and for AVX2. The loop bodies are forced inline into thin wrappers, whose
 * target attribute decides which instructions they use. Two tables of function pointers collect
 * the wrappers, and the public functions call through the table that the atomic pointer active
 * names. That pointer is set during static initialisation, and useBaselineOnly can change it
 * later.
 */
#include "engine/dsp/PeakKernels.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace
{
typedef double Vec4 __attribute__ ((vector_size (32)));
// The same size as Vec4, so a cast between the two reinterprets the bits and converts nothing.
typedef long long Bits4 __attribute__ ((vector_size (32)));

// Eight running maxima side by side in two vectors, |x| taken by clearing the sign bit. A lane
// keeps its value unless the new magnitude is larger, which passes over NaN as std::max does.
// With gains, each sample is first multiplied by its gain and stored back, then measured.
template <bool withGains, typename SamplePointer>
inline __attribute__ ((always_inline)) double runningPeak (SamplePointer samples, const double* gains,
                                                          int numSamples) noexcept
{
    constexpr int lanes = 4;
    // All bits except the top one, which is the sign of an IEEE double.
    const Bits4 magnitudeBits = Bits4 {} + 0x7fffffffffffffffll;
    // Starting from zero makes the result 0 for an empty array or one holding only NaN.
    Vec4 low {}, high {};
    int i = 0;
    // With 20 samples the vector loop runs at 0 and 8, and samples 16 to 19 go through the scalar
    // loop below.
    for (; i + 2 * lanes <= numSamples; i += 2 * lanes)
    {
        Vec4 a, b;
        std::memcpy (&a, samples + i, sizeof (Vec4));
        std::memcpy (&b, samples + i + lanes, sizeof (Vec4));
        if constexpr (withGains)
        {
            Vec4 ga, gb;
            std::memcpy (&ga, gains + i, sizeof (Vec4));
            std::memcpy (&gb, gains + i + lanes, sizeof (Vec4));
            a *= ga;
            b *= gb;
            // Stored before the sign bits are cleared, so the array keeps the signed products.
            std::memcpy (samples + i, &a, sizeof (Vec4));
            std::memcpy (samples + i + lanes, &b, sizeof (Vec4));
        }
        a = (Vec4)((Bits4)a & magnitudeBits);
        b = (Vec4)((Bits4)b & magnitudeBits);
        // A comparison with NaN is false and selects the old maximum. Testing low > a and
        // otherwise taking a would let NaN in.
        low = low < a ? a : low;
        high = high < b ? b : high;
    }
    double peak = 0.0;
    for (; i < numSamples; ++i)
    {
        if constexpr (withGains)
            samples[i] *= gains[i];
        peak = std::max (peak, std::abs (samples[i]));
    }
    // Folds the eight lane maxima into the tail's peak. Lanes that saw no samples still hold 0 and
    // cannot win.
    for (int l = 0; l < lanes; ++l)
        peak = std::max ({ peak, low[l], high[l] });
    return peak;
}

// The null gains pointer is never read, because withGains false removes the code that would use
// it.
inline __attribute__ ((always_inline)) double peakLoop (const double* samples, int numSamples) noexcept
{
    return runningPeak<false> (samples, nullptr, numSamples);
}

inline __attribute__ ((always_inline)) double multiplyAndPeakLoop (double* samples, const double* gains,
                                                                  int numSamples) noexcept
{
    return runningPeak<true> (samples, gains, numSamples);
}

inline __attribute__ ((always_inline)) void multiplyLoop (double* samples, const double* gains, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        samples[i] *= gains[i];
}

inline __attribute__ ((always_inline)) void largestAcrossLoop (const double* const* channels, int numChannels,
                                                               int offset, int numSamples, double* largest) noexcept
{
    // The running maxima start at zero, which is also the result when there are no channels.
    std::fill (largest, largest + numSamples, 0.0);
    // Channels form the outer loop so that each pass walks contiguous memory, which suits
    // vectorising; largest carries the maxima from one channel to the next.
    for (int c = 0; c < numChannels; ++c)
    {
        const double* x = channels[c] + offset;
        // std::max returns its first argument when the comparison fails, so the running value must
        // come first for NaN to be passed over.
        for (int i = 0; i < numSamples; ++i)
            largest[i] = std::max (largest[i], std::abs (x[i]));
    }
}

double peakBaseline (const double* samples, int numSamples) noexcept
{
    return peakLoop (samples, numSamples);
}

double multiplyAndPeakBaseline (double* samples, const double* gains, int numSamples) noexcept
{
    return multiplyAndPeakLoop (samples, gains, numSamples);
}

// The AVX2 wrappers may be reached only through avx2Kernels, which is installed after the
// processor check.
__attribute__ ((target ("avx2"))) double peakAvx2 (const double* samples, int numSamples) noexcept
{
    return peakLoop (samples, numSamples);
}

void multiplyBaseline (double* samples, const double* gains, int numSamples) noexcept
{
    multiplyLoop (samples, gains, numSamples);
}

void largestAcrossBaseline (const double* const* channels, int numChannels, int offset, int numSamples,
                            double* largest) noexcept
{
    largestAcrossLoop (channels, numChannels, offset, numSamples, largest);
}

__attribute__ ((target ("avx2"))) void multiplyAvx2 (double* samples, const double* gains, int numSamples) noexcept
{
    multiplyLoop (samples, gains, numSamples);
}

__attribute__ ((target ("avx2"))) void largestAcrossAvx2 (const double* const* channels, int numChannels, int offset,
                                                          int numSamples, double* largest) noexcept
{
    largestAcrossLoop (channels, numChannels, offset, numSamples, largest);
}

__attribute__ ((target ("avx2"))) double multiplyAndPeakAvx2 (double* samples, const double* gains,
                                                              int numSamples) noexcept
{
    return multiplyAndPeakLoop (samples, gains, numSamples);
}

bool processorHasAvx2() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2");
}

// The tables below are filled by position, so a new or moved field needs the same change in both.
struct Kernels
{
    double (*peak) (const double*, int) noexcept;
    double (*multiplyAndPeak) (double*, const double*, int) noexcept;
    void (*multiply) (double*, const double*, int) noexcept;
    void (*largestAcross) (const double* const*, int, int, int, double*) noexcept;
};

const Kernels baselineKernels { peakBaseline, multiplyAndPeakBaseline, multiplyBaseline, largestAcrossBaseline };
const Kernels avx2Kernels { peakAvx2, multiplyAndPeakAvx2, multiplyAvx2, largestAcrossAvx2 };

// Chosen when the library loads, so the audio thread never runs a guarded static initialiser.
std::atomic<const Kernels*> active { processorHasAvx2() ? &avx2Kernels : &baselineKernels };

// Relaxed order is enough: the pointer leads only to constant tables, so no other data has to
// become visible with it.
const Kernels* activeKernels() noexcept
{
    return active.load (std::memory_order_relaxed);
}
} // namespace

namespace PeakKernels
{
double peakMagnitude (const double* samples, int numSamples) noexcept
{
    return activeKernels()->peak (samples, numSamples);
}

double multiplyAndPeak (double* samples, const double* gains, int numSamples) noexcept
{
    return activeKernels()->multiplyAndPeak (samples, gains, numSamples);
}

void multiply (double* samples, const double* gains, int numSamples) noexcept
{
    activeKernels()->multiply (samples, gains, numSamples);
}

void largestAcross (const double* const* channels, int numChannels, int offset, int numSamples,
                    double* largest) noexcept
{
    activeKernels()->largestAcross (channels, numChannels, offset, numSamples, largest);
}

// Passing false restores AVX2 only where the processor has it. Calls that have already fetched
// their table finish with the old one.
void useBaselineOnly (bool baselineOnly) noexcept
{
    active.store (baselineOnly || !processorHasAvx2() ? &baselineKernels : &avx2Kernels);
}
} // namespace PeakKernels
