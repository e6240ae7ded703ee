#pragma once

// Level and gain conversions over whole arrays, for the stages that need one per 8x sample. They
// agree with 20·log10 and 10^(dB/20) of the C library to a few ulp (relative error below 3e-15), and
// run several samples per instruction where the processor allows it (chosen once, at run time).
namespace DecibelKernels
{
// decibels[i] = 20·log10 (magnitudes[i]) floored at -150 dB; magnitudes at or below 1e-20 read -150.
void magnitudesToDecibels (const double* magnitudes, double* decibels, int numSamples) noexcept;

// gains[i] for a reduction of reductions[i] dB: 1 at or below 0.001 dB (left untouched), 0 at or
// above 100 dB, else 10^(-reduction/20).
void reductionsToGains (const double* reductions, double* gains, int numSamples) noexcept;

// The same in single precision, as the slow gain is specified: gains[i] = 10^(-reductions[i] × 0.05)
// rounded to float for reductions above 0.001 dB (0 at or above 100 dB), else 1. Within 2 ulp of
// the C library's powf.
void reductionsToGains (const float* reductions, double* gains, int numSamples) noexcept;

// Baseline kernels even where wider ones exist (benchmarks and tests).
void useBaselineOnly (bool baselineOnly) noexcept;
} // namespace DecibelKernels
