#pragma once

// The largest magnitude of an array, for the meters and the clipper's scan. A maximum is exact, so
// the vector forms (chosen once, at run time) return the same value as a plain loop; NaN is passed over.
namespace PeakKernels
{
// max |samples[i]|, 0 for no samples.
double peakMagnitude (const double* samples, int numSamples) noexcept;

// samples[i] *= gains[i], and the largest magnitude of the result: one pass instead of two.
double multiplyAndPeak (double* samples, const double* gains, int numSamples) noexcept;

// samples[i] *= gains[i].
void multiply (double* samples, const double* gains, int numSamples) noexcept;

// largest[i] = max (0, |channels[0][offset + i]|, |channels[1][offset + i]|, …), NaN passed over.
void largestAcross (const double* const* channels, int numChannels, int offset, int numSamples,
                    double* largest) noexcept;

// Baseline kernels even where wider ones exist (tests).
void useBaselineOnly (bool baselineOnly) noexcept;
} // namespace PeakKernels
