/*
 * Doubles or halves a sample rate with a FIR filter whose taps are split into even-indexed and
 * odd-indexed branches. setTaps builds the branches, prepare sizes the per-channel work buffers to
 * suit them, and setInstructionSet picks the pair of kernel pointers that upsample and downsample
 * call. Both copy a chunk in behind the saved history, run the kernel over it and move the newest
 * samples to the front, so successive calls continue one stream. The two directions keep separate
 * histories. setTaps and prepare rebuild the storage, so they must not run while either direction
 * is filtering.
 */
#include "engine/dsp/OversamplingStage2x.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstring>

// The kernels compute several consecutive outputs of one channel side by side in vector lanes. Each
// lane still adds its products one by one in tap order, starting from zero, so every output is the
// same double the direct form produces. This file is built with -ffp-contract=off: a fused
// multiply-add would change the last bit. Only the avx2Fma kernels fuse them (one rounding per tap
// instead of two), which moves each sum by a few ulp.
//
// The vector loops are unrolled so the sums stay in registers, and everything below is inlined
// into each target's entry point so it is compiled for that target.
#define Q58_UNROLL_VECTORS _Pragma ("GCC unroll 16")
#define Q58_ALWAYS_INLINE inline __attribute__ ((always_inline))

namespace
{
// Compiler vector types of two, four and eight doubles. Arithmetic works lane by lane and a plain
// double operand is spread over all lanes, which is how one tap meets several samples at once.
typedef double Vec2 __attribute__ ((vector_size (16)));
typedef double Vec4 __attribute__ ((vector_size (32)));
typedef double Vec8 __attribute__ ((vector_size (64)));

// By reference: a 32-byte vector passed by value from code built without AVX changes the ABI.
template <typename Vec>
Q58_ALWAYS_INLINE void loadVec (Vec& v, const double* p) noexcept
{
    // memcpy puts no alignment demand on p. The kernels move the address by a single double per
    // tap, so it cannot stay on a vector boundary.
    std::memcpy (&v, p, sizeof (Vec));
}

template <typename Vec>
Q58_ALWAYS_INLINE void storeVec (double* p, const Vec& v) noexcept
{
    std::memcpy (p, &v, sizeof (Vec));
}

// x[i] is input i of the chunk, x[-k] the sample k before it (history included).
Q58_ALWAYS_INLINE void interpolateScalar (const double* x, int first, int numInput, const double* evenTaps,
                                          int numEven, const double* oddTaps, int numOdd, double* out) noexcept
{
    // With five taps numEven is 3 and numOdd is 2: out[2i] is 2(h0·x[i] + h2·x[i-1] + h4·x[i-2])
    // and out[2i+1] is 2(h1·x[i] + h3·x[i-1]). The numEven - 1 samples before x must therefore be
    // readable.
    for (int i = first; i < numInput; ++i)
    {
        double e = 0.0, o = 0.0;
        for (int j = 0; j < numOdd; ++j)
        {
            e += x[i - j] * evenTaps[j];
            o += x[i - j] * oddTaps[j];
        }
        // An odd tap count leaves one last even-indexed tap without a partner; it reads the oldest
        // sample.
        if (numEven > numOdd)
            e += x[i - numOdd] * evenTaps[numOdd];
        // Stuffing a zero after each input halves the signal's level in the passband, and the
        // factor 2 makes up for it.
        out[2 * i] = 2.0 * e;
        out[2 * i + 1] = 2.0 * o;
    }
}

// Outputs from `first` in groups of numVecs vectors while whole groups fit; returns where it stopped.
template <typename Vec, int numVecs>
Q58_ALWAYS_INLINE int interpolateGroups (const double* x, int first, int numInput, const double* evenTaps, int numEven,
                                         const double* oddTaps, int numOdd, double* out) noexcept
{
    constexpr int lanes = (int) (sizeof (Vec) / sizeof (double));
    // Input samples per pass: four 4-lane vectors take 16 inputs and produce 32 outputs.
    constexpr int width = lanes * numVecs;
    int i = first;
    for (; i + width <= numInput; i += width)
    {
        Vec e[(size_t) numVecs], o[(size_t) numVecs];
        Q58_UNROLL_VECTORS
        for (int v = 0; v < numVecs; ++v)
        {
            e[v] = Vec {};
            o[v] = Vec {};
        }
        for (int j = 0; j < numOdd; ++j)
        {
            const double he = evenTaps[j], ho = oddTaps[j];
            Q58_UNROLL_VECTORS
            for (int v = 0; v < numVecs; ++v)
            {
                Vec xv;
                // Lane l of vector v gets x[i + v·lanes + l - j], the sample tap j needs for that
                // lane's own output. Moving to the next tap shifts the whole window back by one
                // sample.
                loadVec (xv, x + i + v * lanes - j);
                e[v] += xv * he;
                o[v] += xv * ho;
            }
        }
        if (numEven > numOdd)
        {
            Q58_UNROLL_VECTORS
            for (int v = 0; v < numVecs; ++v)
            {
                Vec xv;
                loadVec (xv, x + i + v * lanes - numOdd);
                e[v] += xv * evenTaps[numOdd];
            }
        }

        // Even and odd results go to alternate slots of out, so they are parked in two plain
        // arrays and interleaved below.
        double evenOut[(size_t) width], oddOut[(size_t) width];
        Q58_UNROLL_VECTORS
        for (int v = 0; v < numVecs; ++v)
        {
            storeVec (evenOut + v * lanes, Vec (e[v] * 2.0));
            storeVec (oddOut + v * lanes, Vec (o[v] * 2.0));
        }
        Q58_UNROLL_VECTORS
        for (int l = 0; l < width; ++l)
        {
            out[2 * (i + l)] = evenOut[l];
            out[2 * (i + l) + 1] = oddOut[l];
        }
    }
    return i;
}

// Groups as wide as fit, then single vectors, then one output at a time: short calls stay vectorised.
template <typename Vec, int numVecs>
Q58_ALWAYS_INLINE void interpolateVectors (const double* x, int numInput, const double* evenTaps, int numEven,
                                           const double* oddTaps, int numOdd, double* out) noexcept
{
    // Each stage resumes at the index the one before it returned. With 4-lane vectors in groups of
    // four and 37 inputs, the groups cover 0 to 31, a single vector covers 32 to 35 and the scalar
    // loop does 36.
    int i = interpolateGroups<Vec, numVecs> (x, 0, numInput, evenTaps, numEven, oddTaps, numOdd, out);
    if constexpr (numVecs > 1)
        i = interpolateGroups<Vec, 1> (x, i, numInput, evenTaps, numEven, oddTaps, numOdd, out);
    interpolateScalar (x, i, numInput, evenTaps, numEven, oddTaps, numOdd, out);
}

// a[o] = x[2o + 1] and b[o] = x[2o]; output o sums h[k] · x[2o + 1 - k] for k = 0 … N-1, i.e.
// h[0]·a[o] + h[1]·b[o] + h[2]·a[o-1] + h[3]·b[o-1] + …
Q58_ALWAYS_INLINE void decimateScalar (const double* a, const double* b, int first, int numOutput,
                                       const double* evenTaps, int numEven, const double* oddTaps, int numOdd,
                                       double* out) noexcept
{
    // With four taps out[i] is h0·a[i] + h1·b[i] + h2·a[i-1] + h3·b[i-1]. The two phases must stay
    // interleaved like this, because summing one branch after the other would round differently.
    for (int i = first; i < numOutput; ++i)
    {
        double s = 0.0;
        for (int m = 0; m < numOdd; ++m)
        {
            s += a[i - m] * evenTaps[m];
            s += b[i - m] * oddTaps[m];
        }
        if (numEven > numOdd)
            s += a[i - numOdd] * evenTaps[numOdd];
        out[i] = s;
    }
}

// Handles whole groups and returns the first output not yet computed. A vector here needs one
// running sum where interpolation needs two, so twice as many vectors fit in the same number of
// registers.
template <typename Vec, int numVecs>
Q58_ALWAYS_INLINE int decimateGroups (const double* a, const double* b, int first, int numOutput,
                                      const double* evenTaps, int numEven, const double* oddTaps, int numOdd,
                                      double* out) noexcept
{
    constexpr int lanes = (int) (sizeof (Vec) / sizeof (double));
    constexpr int width = lanes * numVecs;
    int i = first;
    for (; i + width <= numOutput; i += width)
    {
        Vec acc[(size_t) numVecs];
        Q58_UNROLL_VECTORS
        for (int v = 0; v < numVecs; ++v)
            acc[v] = Vec {};
        // All vectors take their a term before any takes its b term. Within a lane the order is
        // still a, then b, as in decimateScalar, so the grouping does not alter the rounding.
        for (int m = 0; m < numOdd; ++m)
        {
            const double he = evenTaps[m], ho = oddTaps[m];
            Q58_UNROLL_VECTORS
            for (int v = 0; v < numVecs; ++v)
            {
                Vec xv;
                loadVec (xv, a + i + v * lanes - m);
                acc[v] += xv * he;
            }
            Q58_UNROLL_VECTORS
            for (int v = 0; v < numVecs; ++v)
            {
                Vec xv;
                loadVec (xv, b + i + v * lanes - m);
                acc[v] += xv * ho;
            }
        }
        if (numEven > numOdd)
        {
            Q58_UNROLL_VECTORS
            for (int v = 0; v < numVecs; ++v)
            {
                Vec xv;
                loadVec (xv, a + i + v * lanes - numOdd);
                acc[v] += xv * evenTaps[numOdd];
            }
        }
        Q58_UNROLL_VECTORS
        for (int v = 0; v < numVecs; ++v)
            storeVec (out + i + v * lanes, acc[v]);
    }
    return i;
}

// For 45 outputs with 4-lane vectors in groups of eight, one group covers 0 to 31, three single
// vectors cover 32 to 43 and the scalar loop does 44.
template <typename Vec, int numVecs>
Q58_ALWAYS_INLINE void decimateVectors (const double* a, const double* b, int numOutput, const double* evenTaps,
                                        int numEven, const double* oddTaps, int numOdd, double* out) noexcept
{
    int i = decimateGroups<Vec, numVecs> (a, b, 0, numOutput, evenTaps, numEven, oddTaps, numOdd, out);
    if constexpr (numVecs > 1)
        i = decimateGroups<Vec, 1> (a, b, i, numOutput, evenTaps, numEven, oddTaps, numOdd, out);
    decimateScalar (a, b, i, numOutput, evenTaps, numEven, oddTaps, numOdd, out);
}

// One interpolating and one decimating entry point for a target, with everything above inlined
// into each so it is compiled for that target.
#define Q58_DEFINE_KERNELS(attributes, suffix, Vec, interpolateVecs, decimateVecs)                                     \
    attributes void interpolate##suffix (const double* x, int numInput, const double* evenTaps, int numEven,           \
                                         const double* oddTaps, int numOdd, double* out) noexcept                      \
    {                                                                                                                  \
        interpolateVectors<Vec, interpolateVecs> (x, numInput, evenTaps, numEven, oddTaps, numOdd, out);               \
    }                                                                                                                  \
    attributes void decimate##suffix (const double* a, const double* b, int numOutput, const double* evenTaps,         \
                                      int numEven, const double* oddTaps, int numOdd, double* out) noexcept            \
    {                                                                                                                  \
        decimateVectors<Vec, decimateVecs> (a, b, numOutput, evenTaps, numEven, oddTaps, numOdd, out);                 \
    }

// Vector counts: enough independent sums to cover the adder's latency, few enough to stay in the
// vector registers; chosen by measurement (16 channels at 512 samples, built -O3).
Q58_DEFINE_KERNELS (, Baseline, Vec2, 4, 4)

#if defined(__x86_64__) || defined(__i386__)
 #define Q58_HAS_AVX2_KERNELS 1

Q58_DEFINE_KERNELS (__attribute__ ((target ("avx2"))), Avx2, Vec4, 4, 8)

// The same kernels with every multiply-add that the compiler can fuse fused.
Q58_DEFINE_KERNELS (__attribute__ ((target ("avx2,fma"), optimize ("fp-contract=fast"))), Avx2Fma, Vec4, 4, 8)
Q58_DEFINE_KERNELS (__attribute__ ((target ("avx512f"), optimize ("fp-contract=fast"))), Avx512, Vec8, 4, 8)

// Even- and odd-indexed samples of pairs into two arrays: a copy, so every form gives the same bits.
Q58_ALWAYS_INLINE void splitPairsLoop (const double* pairs, int n, double* even, double* odd) noexcept
{
    int i = 0;
    // Four pairs fill two vectors: a holds e0 o0 e1 o1 and b holds e2 o2 e3 o3. Shuffle indices 4
    // to 7 refer to b, so 0, 2, 4, 6 gathers e0 e1 e2 e3 and 1, 3, 5, 7 gathers the odd ones.
    for (; i + 4 <= n; i += 4)
    {
        Vec4 a, b;
        loadVec (a, pairs + 2 * i);
        loadVec (b, pairs + 2 * i + 4);
        storeVec (even + i, Vec4 (__builtin_shufflevector (a, b, 0, 2, 4, 6)));
        storeVec (odd + i, Vec4 (__builtin_shufflevector (a, b, 1, 3, 5, 7)));
    }
    for (; i < n; ++i)
    {
        even[i] = pairs[2 * i];
        odd[i] = pairs[2 * i + 1];
    }
}

// The attribute lets the inlined loop use AVX2 instructions, so this may run only where
// processorHasAvx2 is true.
__attribute__ ((target ("avx2"))) void splitPairsAvx2 (const double* pairs, int n, double* even, double* odd) noexcept
{
    splitPairsLoop (pairs, n, even, odd);
}

// The init call makes the feature query valid even when a stage is constructed during static
// initialisation, before the compiler runtime has set itself up.
bool processorHasAvx512() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx512f");
}

bool processorHasAvx2() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2");
}

// FMA has its own feature flag, separate from AVX2, and the fused kernels use both.
bool processorHasAvx2Fma() noexcept
{
    return processorHasAvx2() && __builtin_cpu_supports ("fma");
}
#else
 #define Q58_HAS_AVX2_KERNELS 0
#endif
} // namespace

// Fills in the kernel pointers at once, so they are never null when a filter call reaches them.
OversamplingStage2x::OversamplingStage2x()
{
    setInstructionSet (InstructionSet::automatic);
}

// Leaves the stage unprepared: with zero channels, upsample and downsample process nothing until
// prepare has run.
OversamplingStage2x::OversamplingStage2x (const double* table, int count)
    : OversamplingStage2x()
{
    setTaps (table, count);
}

void OversamplingStage2x::setTaps (const double* table, int count)
{
    // A null table or a count of zero or less gives an empty filter. Its sums have no terms, so
    // both directions then output zeros.
    numTaps = table != nullptr ? std::max (count, 0) : 0;
    taps.assign (table, table + numTaps);
    evenTaps.clear();
    oddTaps.clear();
    for (int k = 0; k < numTaps; ++k)
        (k % 2 == 0 ? evenTaps : oddTaps).push_back (taps[(size_t) k]);
    numEven = (int) evenTaps.size();
    numOdd = (int) oddTaps.size();
    // The even branch is never the shorter one, so it sets the reach: five taps need 2 past
    // samples and four need 1. The clamp covers the empty filter.
    historyLength = std::max (numEven - 1, 0);

    // The history length decides both the buffer size and where each chunk starts, so the buffers
    // are rebuilt. This allocates and discards the audio history.
    if (prepared)
        prepare (numChannels);
}

void OversamplingStage2x::prepare (int channels)
{
    numChannels = std::max (channels, 0);
    // Room for the history plus one full chunk, the most that a filter call ever places in a
    // buffer.
    const auto length = (size_t) (historyLength + chunkSize);
    for (auto* work : { &upWork, &downOddWork, &downEvenWork })
        work->assign ((size_t) numChannels, std::vector<double> (length, 0.0));
    prepared = true;
}

void OversamplingStage2x::reset() noexcept
{
    for (auto* work : { &upWork, &downOddWork, &downEvenWork })
        for (auto& channel : *work)
            std::fill (channel.begin(), channel.end(), 0.0);
}

// Installs the baseline pair, then lets each wider set that the request admits and the processor
// has overwrite it, so the last match wins. The pointers and activeSet change together because
// downsample reads activeSet too. They are plain members, so do not switch while another thread is
// filtering.
void OversamplingStage2x::setInstructionSet (InstructionSet set) noexcept
{
    interpolate = interpolateBaseline;
    decimate = decimateBaseline;
    activeSet = InstructionSet::baseline;
#if Q58_HAS_AVX2_KERNELS
    if (set != InstructionSet::baseline && processorHasAvx2())
    {
        interpolate = interpolateAvx2;
        decimate = decimateAvx2;
        activeSet = InstructionSet::avx2;
    }
    if ((set == InstructionSet::automatic || set == InstructionSet::avx2Fma) && processorHasAvx2Fma())
    {
        interpolate = interpolateAvx2Fma;
        decimate = decimateAvx2Fma;
        activeSet = InstructionSet::avx2Fma;
    }
    if ((set == InstructionSet::automatic || set == InstructionSet::avx512Fma) && processorHasAvx512())
    {
        interpolate = interpolateAvx512;
        decimate = decimateAvx512;
        activeSet = InstructionSet::avx512Fma;
    }
#else
    juce::ignoreUnused (set);
#endif
}

void OversamplingStage2x::upsample (const double* const* input, int numInput, double* const* output,
                                    int channels) noexcept
{
    // The assertion exists only in debug builds. The clamp keeps release builds inside the
    // prepared buffers, and outputs beyond it are left untouched.
    jassert (channels <= numChannels);
    channels = std::min (channels, numChannels);
    const int history = historyLength;

    for (int c = 0; c < channels; ++c)
    {
        double* work = upWork[(size_t) c].data();
        const double* in = input[c];
        double* out = output[c];
        // 600 inputs run as chunks of 256, 256 and 88. Output must not share memory with input:
        // the first chunk writes out[0] to out[511] before in[256] has been read.
        for (int start = 0; start < numInput; start += chunkSize)
        {
            const int n = std::min (chunkSize, numInput - start);
            std::memcpy (work + history, in + start, (size_t) n * sizeof (double));
            interpolate (work + history, n, evenTaps.data(), numEven, oddTaps.data(), numOdd, out + 2 * start);
            // Keeps the last history samples for the next chunk or call. With a history of 100 and
            // n of 88, 12 older samples and the 88 new ones move to the front; the ranges overlap,
            // hence memmove.
            std::memmove (work, work + n, (size_t) history * sizeof (double));
        }
    }
}

void OversamplingStage2x::downsample (const double* const* input, int numInput, double* const* output,
                                      int channels) noexcept
{
    jassert (channels <= numChannels);
    channels = std::min (channels, numChannels);
    const int history = historyLength;
    // Seven inputs give three outputs. Each call starts on a fresh pair, so a stream must be fed
    // in even-sized blocks to stay continuous.
    const int numOutput = std::max (numInput, 0) / 2;

    for (int c = 0; c < channels; ++c)
    {
        double* oddWork = downOddWork[(size_t) c].data();
        double* evenWork = downEvenWork[(size_t) c].data();
        const double* in = input[c];
        double* out = output[c];
        for (int start = 0; start < numOutput; start += chunkSize)
        {
            const int n = std::min (chunkSize, numOutput - start);
            const double* pair = in + 2 * start;
#if Q58_HAS_AVX2_KERNELS
            // Every set other than baseline is selected on processors that have AVX2, so one
            // splitting routine serves them all.
            if (activeSet != InstructionSet::baseline)
            {
                splitPairsAvx2 (pair, n, evenWork + history, oddWork + history);
            }
            else
#endif
            {
                for (int i = 0; i < n; ++i)
                {
                    evenWork[history + i] = pair[2 * i];
                    oddWork[history + i] = pair[2 * i + 1];
                }
            }
            // The odd-indexed samples go first because x[2o + 1], the newer of each pair, is the
            // one that meets h[0].
            decimate (oddWork + history, evenWork + history, n, evenTaps.data(), numEven, oddTaps.data(), numOdd,
                      out + start);
            // Both phases move by the same n, so they stay paired.
            std::memmove (oddWork, oddWork + n, (size_t) history * sizeof (double));
            std::memmove (evenWork, evenWork + n, (size_t) history * sizeof (double));
        }
    }
}
