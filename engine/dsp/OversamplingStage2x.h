#pragma once

#include <vector>

// One two-times step of the oversampler: a polyphase FIR interpolator and decimator sharing one
// coefficient table. Interpolation equals filtering the zero-stuffed signal and doubling it;
// decimation keeps every second output of the filtered signal.
//
// Each channel keeps its input in a linear work buffer: the history the filter reads, oldest
// first, followed by the chunk being filtered. The history moves to the front once per chunk, so
// nothing is shifted per sample. Every output is summed tap by tap in table order, exactly as the
// direct form does, so the vectorised kernels (several outputs side by side) give the same bits;
// the fused kernels differ from them by under 1e-12 of the signal's peak.
class OversamplingStage2x
{
public:
    // Which kernels run; each falls back to the next narrower one the processor has. baseline and
    // avx2 give the direct form's bits; avx2Fma and avx512Fma (automatic takes the widest) fuse
    // their multiply-adds.
    enum class InstructionSet
    {
        automatic,
        baseline,
        avx2,
        avx2Fma,
        avx512Fma
    };

    OversamplingStage2x();
    OversamplingStage2x (const double* table, int count);

    // Copies the table; re-prepares for the current channel count when already prepared.
    void setTaps (const double* table, int count);
    void prepare (int numChannels);
    void reset() noexcept;

    // Writes 2 × numInput samples per channel.
    void upsample (const double* const* input, int numInput, double* const* output, int numChannels) noexcept;
    // Writes numInput / 2 samples per channel; an odd last input sample is dropped.
    void downsample (const double* const* input, int numInput, double* const* output, int numChannels) noexcept;

    const std::vector<double>& getTaps() const noexcept { return taps; }
    int getNumTaps() const noexcept { return numTaps; }
    int getNumChannels() const noexcept { return numChannels; }

    void setInstructionSet (InstructionSet set) noexcept;
    InstructionSet getActiveInstructionSet() const noexcept { return activeSet; }

    // Input samples per channel filtered in one pass over the work buffer.
    static constexpr int chunkSize = 256;

    using InterpolateKernel = void (*) (const double* x, int numInput, const double* evenTaps, int numEven,
                                        const double* oddTaps, int numOdd, double* out) noexcept;
    using DecimateKernel = void (*) (const double* oddPhase, const double* evenPhase, int numOutput,
                                     const double* evenTaps, int numEven, const double* oddTaps, int numOdd,
                                     double* out) noexcept;

private:
    std::vector<double> taps;
    int numTaps = 0;
    std::vector<double> evenTaps, oddTaps; // h[0], h[2], … and h[1], h[3], …
    int numEven = 0, numOdd = 0;
    int historyLength = 0; // past samples each branch reads: ceil (N / 2) - 1

    // Per channel: up input; down odd-indexed inputs (x[2o+1]) and even-indexed inputs (x[2o]).
    std::vector<std::vector<double>> upWork, downOddWork, downEvenWork;
    int numChannels = 0;
    bool prepared = false;

    InterpolateKernel interpolate = nullptr;
    DecimateKernel decimate = nullptr;
    InstructionSet activeSet = InstructionSet::baseline;
};
