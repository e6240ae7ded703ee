#pragma once

#include "engine/measurement/KWeightingFilter.h"

// K-weighting of several channels at once: each filter runs in one lane of a vector register with
// the arithmetic of KWeightingFilter::processSample, operation for operation, and the squares are
// added per sample in the order of the filters, so the sums have the bits of a plain loop over
// the channels. Two lanes on the x86-64 baseline, four with AVX2 (chosen once, at run time).
namespace KWeightingKernels
{
// Runs filters[c] over inputs[c][0 … count) and sets sums[i] to the sum over c of the squared
// outputs, filter 0's square first; sums are 0 for no filters.
void squareSums (KWeightingFilter* const* filters, const double* const* inputs, int numFilters, double* sums,
                 int count) noexcept;

// The same for inputs held within ±limit first (non-finite samples read 0), which also sets
// plainSums[i] to the sum of the squared held inputs, in the same order.
void limitedSquareSums (KWeightingFilter* const* filters, const double* const* inputs, int numFilters, double limit,
                        double* plainSums, double* weightedSums, int count) noexcept;

// Baseline kernels even where wider ones exist (tests).
void useBaselineOnly (bool baselineOnly) noexcept;
} // namespace KWeightingKernels
