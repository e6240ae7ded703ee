#include "engine/measurement/KWeightingKernels.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <limits>

namespace
{
typedef double Vec2 __attribute__ ((vector_size (16)));
typedef double Vec4 __attribute__ ((vector_size (32)));
typedef long long Bits2 __attribute__ ((vector_size (16)));
typedef long long Bits4 __attribute__ ((vector_size (32)));

template <typename V> struct BitsOf;
template <> struct BitsOf<Vec2>
{
    using type = Bits2;
};
template <> struct BitsOf<Vec4>
{
    using type = Bits4;
};

template <typename V> constexpr int lanesOf = (int)(sizeof (V) / sizeof (double));

struct Job
{
    KWeightingFilter* const* filters;
    const double* const* inputs;
    int numFilters;
    double limit;
    double* plainSums; // only for held inputs
    double* sums;
    int count;
};

// One biquad stage over the lanes of one vector.
template <typename V> struct Stage
{
    V b0 {}, b1 {}, b2 {}, a1 {}, a2 {}, z1 {}, z2 {};

    // x in, the stage's output out (in place: no vector crosses a call outside AVX2 code).
    inline __attribute__ ((always_inline)) void process (V& io) noexcept
    {
        const V x = io;
        const V y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        io = y;
    }
};

template <typename V>
inline __attribute__ ((always_inline)) void setLane (Stage<V>& s, int lane, const KWeightingFilter::Coefficients& c,
                                                     double z1, double z2) noexcept
{
    s.b0[lane] = c.b0;
    s.b1[lane] = c.b1;
    s.b2[lane] = c.b2;
    s.a1[lane] = c.a1;
    s.a2[lane] = c.a2;
    s.z1[lane] = z1;
    s.z2[lane] = z2;
}

// x where |x| <= limit, else ±limit for finite x and 0 for the rest.
template <typename V> inline __attribute__ ((always_inline)) void hold (V& x, const V& limit) noexcept
{
    using Bits = typename BitsOf<V>::type;
    const Bits magnitudeBits = Bits {} + 0x7fffffffffffffffll;
    const V magnitude = (V)((Bits)x & magnitudeBits);
    const V held = (V)(((Bits)x & ~magnitudeBits) | (Bits)limit);
    const V infinity = V {} + std::numeric_limits<double>::infinity();
    x = magnitude <= limit ? x : (magnitude < infinity ? held : V {});
}

// `used` filters from firstFilter on, in as many vectors as they fill; lanes past them run zeros.
// The first group sets the sums, later ones add to them: 0 + q is q for every square q.
template <typename V, int used, bool first, bool limited>
inline __attribute__ ((always_inline)) void runGroup (const Job& job, int firstFilter) noexcept
{
    constexpr int lanes = lanesOf<V>;
    constexpr std::size_t vecs = (std::size_t) ((used + lanes - 1) / lanes);

    Stage<V> shelf[vecs], highPass[vecs];
    const double* in[(std::size_t)used];
    for (int c = 0; c < used; ++c)
    {
        const KWeightingFilter& f = *job.filters[firstFilter + c];
        const auto& state = f.getState();
        setLane (shelf[c / lanes], c % lanes, f.getShelfCoefficients(), state.shelfZ1, state.shelfZ2);
        setLane (highPass[c / lanes], c % lanes, f.getHighPassCoefficients(), state.highPassZ1, state.highPassZ2);
        in[c] = job.inputs[firstFilter + c];
    }
    const V limit = V {} + job.limit;

    for (int i = 0; i < job.count; ++i)
    {
        V x[vecs] {};
        for (int c = 0; c < used; ++c)
            x[c / lanes][c % lanes] = in[c][i];

        if constexpr (limited)
        {
            V squares[vecs];
            for (std::size_t v = 0; v < vecs; ++v)
            {
                hold (x[v], limit);
                squares[v] = x[v] * x[v];
            }
            double s = first ? squares[0][0] : job.plainSums[i] + squares[0][0];
            for (int c = 1; c < used; ++c)
                s += squares[c / lanes][c % lanes];
            job.plainSums[i] = s;
        }

        V squares[vecs];
        for (std::size_t v = 0; v < vecs; ++v)
        {
            V y = x[v];
            shelf[v].process (y);
            highPass[v].process (y);
            squares[v] = y * y;
        }
        double s = first ? squares[0][0] : job.sums[i] + squares[0][0];
        for (int c = 1; c < used; ++c)
            s += squares[c / lanes][c % lanes];
        job.sums[i] = s;
    }

    for (int c = 0; c < used; ++c)
    {
        const auto& s = shelf[c / lanes];
        const auto& h = highPass[c / lanes];
        const int l = c % lanes;
        job.filters[firstFilter + c]->setState ({ s.z1[l], s.z2[l], h.z1[l], h.z2[l] });
    }
}

template <typename V, int used, bool limited>
inline __attribute__ ((always_inline)) void runGroupOf (int numUsed, bool first, const Job& job,
                                                        int firstFilter) noexcept
{
    if constexpr (used > 1)
    {
        if (numUsed < used)
            return runGroupOf<V, used - 1, limited> (numUsed, first, job, firstFilter);
    }
    if (first)
        runGroup<V, used, true, limited> (job, firstFilter);
    else
        runGroup<V, used, false, limited> (job, firstFilter);
}

// The filters in groups of up to groupSize, in order.
template <typename V, int groupSize, bool limited>
inline __attribute__ ((always_inline)) void runGroups (const Job& job) noexcept
{
    if (job.numFilters < 1)
    {
        std::fill (job.sums, job.sums + job.count, 0.0);
        if constexpr (limited)
            std::fill (job.plainSums, job.plainSums + job.count, 0.0);
        return;
    }
    for (int k = 0; k < job.numFilters;)
    {
        const int numUsed = std::min (groupSize, job.numFilters - k);
        runGroupOf<V, groupSize, limited> (numUsed, k == 0, job, k);
        k += numUsed;
    }
}

// Baseline: two vectors of two lanes, so four recursions overlap.
void squareSumsBaseline (const Job& job) noexcept
{
    runGroups<Vec2, 4, false> (job);
}
void limitedSquareSumsBaseline (const Job& job) noexcept
{
    runGroups<Vec2, 4, true> (job);
}

// AVX2 without FMA: the products and sums round as in the plain form. Two channels stay in
// two-lane vectors; more run in up to two vectors of four.
__attribute__ ((target ("avx2"))) void squareSumsAvx2 (const Job& job) noexcept
{
    if (job.numFilters <= 2)
        runGroups<Vec2, 2, false> (job);
    else
        runGroups<Vec4, 8, false> (job);
}
__attribute__ ((target ("avx2"))) void limitedSquareSumsAvx2 (const Job& job) noexcept
{
    if (job.numFilters <= 2)
        runGroups<Vec2, 2, true> (job);
    else
        runGroups<Vec4, 8, true> (job);
}

bool processorHasAvx2() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2");
}

struct Kernels
{
    void (*squareSums) (const Job&) noexcept;
    void (*limitedSquareSums) (const Job&) noexcept;
};

const Kernels baselineKernels { squareSumsBaseline, limitedSquareSumsBaseline };
const Kernels avx2Kernels { squareSumsAvx2, limitedSquareSumsAvx2 };

// Chosen when the library loads, so the audio thread never runs a guarded static initialiser.
std::atomic<const Kernels*> active { processorHasAvx2() ? &avx2Kernels : &baselineKernels };
} // namespace

namespace KWeightingKernels
{
void squareSums (KWeightingFilter* const* filters, const double* const* inputs, int numFilters, double* sums,
                 int count) noexcept
{
    if (count > 0)
        active.load (std::memory_order_relaxed)
            ->squareSums ({ filters, inputs, numFilters, 0.0, nullptr, sums, count });
}

void limitedSquareSums (KWeightingFilter* const* filters, const double* const* inputs, int numFilters, double limit,
                        double* plainSums, double* weightedSums, int count) noexcept
{
    if (count > 0)
        active.load (std::memory_order_relaxed)
            ->limitedSquareSums ({ filters, inputs, numFilters, limit, plainSums, weightedSums, count });
}

void useBaselineOnly (bool baselineOnly) noexcept
{
    active.store (baselineOnly || !processorHasAvx2() ? &baselineKernels : &avx2Kernels);
}
} // namespace KWeightingKernels
