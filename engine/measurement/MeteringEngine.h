#pragma once

#include "engine/AudioThreadRequests.h"
#include "engine/dsp/ChannelPlan.h"
#include "engine/dsp/Oversampler8x.h"
#include "engine/measurement/KWeightingFilter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

// The processor's measurement: K-weighted loudness of output and input, loudness range, the
// Match gains, and the peak, true-peak, correlation and gain-reduction meters.
//
// Threads: prepare and reset run while the audio is stopped. Everything that feeds or clears the
// time-integrated readouts runs on the audio thread; other threads post their resets
// (resetAll, resetIntegrated, resetLoudnessRange) and the audio thread carries them out at the
// start of its next block (carryOutRequests). The readouts are relaxed atomics the editor reads
// at any time; the peak maxima rise by compare-and-swap, so a single-readout reset stored from
// another thread is either kept or overtaken by a real new maximum.
//
// Differences from a textbook BS.1770 meter, on purpose: every measured channel weighs 1.0; LFE
// channels are never measured; gating blocks are the mean of the last four 100 ms blocks, formed
// every 100 ms; the loudness-range relative gate sits 20 LU below the arithmetic mean of the
// short-term values in dB; one loudness-range value is taken per second.
class MeteringEngine
{
public:
    MeteringEngine();

    //==============================================================================================
    // Audio stopped (prepareToPlay, releaseResources). Both clear the Match gains; matchOn says
    // the Match parameter is switched on, which would leave it on without effect, so matchFailed
    // is raised for the editor to switch it off (and otherwise cleared). Resets posted before
    // them are settled by them, not carried out afterwards.
    void prepare (double sampleRate, const ChannelPlan& plan, int blockSize, bool matchOn = false);
    void reset (bool matchOn = false);

    //==============================================================================================
    // Audio thread. carryOutRequests at the start of every block, before anything else here.
    void carryOutRequests() noexcept;
    // Carries out a set of AudioThreadRequests bits taken elsewhere (the processor's own queue).
    void carryOut (std::uint32_t requestBits) noexcept;
    // The reset-all of the first active block after inactivity, done at once.
    void resetAllOnAudioThread (bool raiseMatchFailed) noexcept;

    void setFoldDownActive (int shouldMeasureFoldDown) noexcept { foldDownActive = shouldMeasureFoldDown != 0 ? 1 : 0; }
    int getFoldDownActive() const noexcept { return foldDownActive; }

    // The main bus, or the 6-channel fold-down while fold-down measuring is on.
    void processInput (const juce::AudioBuffer<double>& buffer, int numSamples) noexcept;
    void processOutput (const juce::AudioBuffer<double>& buffer, int numSamples) noexcept;

    // Steps of the block accumulation, one call per completed 100 ms block.
    void pushInputBlock (double meanSquare) noexcept;
    void pushOutputBlock (double meanSquare) noexcept;

    // Meters: the processor calls these at fixed points of its chain.
    static void measureInputPeak (int numSamples, const double* samples, std::atomic<float>& peakLinear,
                                  std::atomic<float>& peakDb) noexcept;
    void measureStereoPeaks (const juce::AudioBuffer<double>& buffer, int numSamples) noexcept;
    void measureOutputPeaks (const juce::AudioBuffer<double>& buffer, int numSamples) noexcept;
    void measurePostTrimPeak (const juce::AudioBuffer<double>& buffer, int numSamples) noexcept;
    void measurePredictedTruePeak (const juce::AudioBuffer<double>& buffer8x, int numSamples8x) noexcept;
    // The same from the 8x buffer's largest magnitude, where the caller has it already.
    void measurePredictedTruePeak (double peak8x) noexcept;
    void measureCorrelation (const juce::AudioBuffer<double>& buffer, int numSamples) noexcept;
    // The 6-channel fold-down after Trim; measures whether or not the block is active.
    void measureFoldDownTruePeak (const juce::AudioBuffer<double>& foldDown, int numSamples) noexcept;
    void updateGainReductionHold (float slowGr, float fastGr, int numSamples) noexcept;
    // Audio thread: the kernels of the fold-down true-peak oversampler.
    void setOversamplerInstructionSet (OversamplingStage2x::InstructionSet set) noexcept
    {
        foldDownOversampler.setInstructionSet (set);
    }

    //==============================================================================================
    // Any thread: posted, carried out by the audio thread at the start of its next block.
    void resetAll (bool raiseMatchFailed) noexcept;
    void resetIntegrated (bool raiseMatchFailed) noexcept;
    void resetLoudnessRange() noexcept;

    // Any thread: single readouts, plain stores.
    void resetTruePeak() noexcept;
    void resetSamplePeakOut() noexcept;
    void resetLfePeak() noexcept;
    void resetTrimPeak() noexcept;
    void resetFoldDownTruePeak() noexcept;
    void resetInputPeakLeft() noexcept;
    void resetInputPeakRight() noexcept;
    void resetInputPeaks() noexcept;
    void resetGrMax() noexcept;
    void clearClipFlag() noexcept;
    void clearMatchGains() noexcept;

    // Any thread.
    float getLoudnessDifference() const noexcept; // input minus output integrated, NaN when not both
    bool hasBothIntegrated() const noexcept;
    float getPeakToLoudnessRatio() const noexcept;
    // Match switched on: gains from the loudness difference. On false both gains are 0 and
    // matchFailed is raised.
    bool updateMatchGains() noexcept;
    bool isClipFree() const noexcept { return ! clipFlag.load (std::memory_order_relaxed); }

    // 10·log10(p) - 0.691, or -140 for p ≤ 1e-20.
    static double loudnessOf (double meanSquare) noexcept;
    // Raises a running maximum that another thread may reset at any time.
    static void raiseMaximum (std::atomic<float>& field, float value) noexcept;
    // Linear interpolation between the order statistics of sorted values.
    static double percentile (const double* sortedValues, int numValues, double fraction) noexcept;

    int getBlockLength() const noexcept { return blockLength; }
    int getOutputGatedCount() const noexcept { return output.gatedCount.load (std::memory_order_relaxed); }
    int getInputGatedCount() const noexcept { return input.gatedCount.load (std::memory_order_relaxed); }
    int getLoudnessRangeValueCount() const noexcept { return loudnessRangeValueCount.load (std::memory_order_relaxed); }

    // Holds the loudness-range history as a reader on another thread would, so that the audio
    // thread's try-locks fail meanwhile; for tests of those roads.
    [[nodiscard]] std::unique_lock<std::mutex> holdLoudnessRangeHistory()
    {
        return std::unique_lock<std::mutex> (loudnessRangeMutex);
    }

    static constexpr int historyCapacity = 36000;

    //==============================================================================================
    // Readouts (-140 = none for loudness and dB, 0 for linear amplitudes).
    std::atomic<float> momentaryLufs { -140.0f };
    std::atomic<float> shortTermLufs { -140.0f };
    std::atomic<float> integratedLufs { -140.0f };
    std::atomic<float> inputIntegratedLufs { -140.0f };
    std::atomic<float> loudnessRangeLu { 0.0f };

    std::atomic<float> matchProcessedGainDb { 0.0f };
    std::atomic<float> matchBypassGainDb { 0.0f };
    std::atomic<bool> matchFailed { false }; // cleared by the loudness panel

    std::atomic<float> inputPeakLinear[2] { 0.0f, 0.0f };
    std::atomic<float> inputPeakDb[2] { -140.0f, -140.0f };
    std::atomic<float> samplePeakOutLinear { 0.0f };
    std::atomic<float> samplePeakOutDb { -140.0f };
    std::atomic<float> lfePeakLinear { 0.0f };
    std::atomic<float> lfePeakDb { -140.0f };
    std::atomic<float> trimPeakLinear { 0.0f };
    std::atomic<float> trimPeakDb { -140.0f };
    std::atomic<float> truePeakPreTrimLinear { 0.0f };
    std::atomic<float> truePeakLinear { 0.0f };
    std::atomic<float> truePeakDb { -140.0f };
    std::atomic<bool> clipFlag { false };
    std::atomic<float> foldDownTruePeakLinear { 0.0f };
    std::atomic<float> foldDownTruePeakDb { -140.0f };

    std::atomic<float> correlation { 1.0f };
    std::atomic<float> grSlowDb { 0.0f };
    std::atomic<float> grFastHeldDb { 0.0f };
    std::atomic<float> grMaxDb { 0.0f };

    // Written by the processor every processed block.
    std::atomic<float> trimDb { 0.0f };
    std::atomic<float> ceilingDb { -1.0f };

    // Activity of the current block, set by the processor on the audio thread.
    bool active = true;

    // The plan's LFE channels; changes only in prepare.
    std::vector<int> lfeChannels;

private:
    // TP MAX after Trim, raised to a linear peak.
    void raiseTruePeak (float linear) noexcept;

    static constexpr int ringSize = 30;
    static constexpr int numFoldDownMeasured = 5;
    static constexpr std::array<int, numFoldDownMeasured> foldDownMeasuredChannels { 0, 1, 2, 4, 5 };

    // One side of the loudness measurement (output or input).
    struct LoudnessSide
    {
        std::vector<KWeightingFilter> filters;
        std::array<KWeightingFilter, numFoldDownMeasured> foldDownFilters;
        double blockSum = 0.0;
        int blockCount = 0;
        std::array<double, ringSize> ring {};
        int ringIndex = 0;
        int ringFilled = 0;
        std::vector<double> gated;
        double gatedSum = 0.0;
        std::atomic<int> gatedCount { 0 };

        void resetFilters() noexcept;
        void clearBlocks() noexcept;
        void clearGated() noexcept;
        void store (double meanSquare) noexcept;
        double meanOfNewest (int blocks) const noexcept;
        bool gate (double meanSquare) noexcept; // true when the value entered the history
        double integrated() const noexcept;
    };

    // Running sums of a correlation window, or of a piece of one.
    struct CorrelationSums
    {
        double x = 0.0, y = 0.0, xx = 0.0, yy = 0.0, xy = 0.0;

        void add (const CorrelationSums& other) noexcept
        {
            x += other.x;
            y += other.y;
            xx += other.xx;
            yy += other.yy;
            xy += other.xy;
        }
    };

    struct PairSums;

    void accumulate (LoudnessSide& side, const juce::AudioBuffer<double>& buffer, int numSamples,
                     bool isOutput) noexcept;
    static constexpr int maxMeasuredChannels = 16;
    void resetOnLayoutChange() noexcept;
    void updateInputIntegrated() noexcept;
    void updateOutputIntegrated() noexcept;
    double getInputShortTerm() const noexcept;
    double getOutputShortTerm (int blocks) const noexcept;
    void computeLoudnessRange() noexcept;
    static double selectPercentile (std::vector<double>& values, double fraction) noexcept;

    void performResetIntegrated (bool raiseMatchFailed) noexcept;
    bool performResetLoudnessRange() noexcept;
    void clearAllPeaks() noexcept;

    void clearCorrelationWindow() noexcept;
    void enterCorrelationChunk (int chunk) noexcept;
    int correlationChunkSize (int chunk) const noexcept;

    static void clearPeak (std::atomic<float>& linear, std::atomic<float>& decibels) noexcept;
    static float decibelsOf (float linear) noexcept;
    static double peakOf (const double* samples, int numSamples) noexcept;

    //==============================================================================================
    double sampleRate = 48000.0;
    std::vector<int> measuredChannels;
    int numMeasured = 0;
    int foldDownActive = 0;
    int foldDownInForce = 0;
    int blockLength = 4800;

    LoudnessSide output, input;
    std::vector<double> squareSums; // per-sample K-weighted square sums of one stretch of a block

    int loudnessRangeBlockCounter = 0;
    std::vector<double> loudnessRangeHistory; // short-term values in LUFS, guarded by the mutex
    std::mutex loudnessRangeMutex;
    std::atomic<int> loudnessRangeValueCount { 0 };
    std::vector<double> rangeCopy, rangeAbsoluteGated, rangeRelativeGated;

    AudioThreadRequests requests;

    static constexpr int foldDownChannels = 6;
    Oversampler8x foldDownOversampler;
    juce::AudioBuffer<double> foldDownScratch; // for a fold-down buffer of fewer than 6 channels

    // Gain-reduction hold (audio thread).
    float heldFastGr = 0.0f;
    int holdCounter = 0;
    int holdLength = 24000;
    float fallPerSample = 20.0f / 48000.0f;

    // Correlation window: two rings of N samples, cut into chunks. Each chunk keeps the plain sum
    // of what was written into it; the chunk being overwritten keeps suffix sums of its old
    // content. Every total is a sum of additions only, so nothing drifts when loud material
    // leaves the window.
    int correlationLength = 48000;
    int correlationChunkLength = 1024;
    int numCorrelationChunks = 47;
    std::vector<double> correlationX, correlationY;
    int correlationWriteIndex = 0;
    int correlationFill = 0;
    std::vector<CorrelationSums> correlationChunkSums;
    std::vector<CorrelationSums> correlationOldSuffix; // chunk length + 1 entries
    CorrelationSums correlationNewPartial;
    int correlationChunk = 0;
    int correlationPositionInChunk = 0;

    JUCE_DECLARE_NON_COPYABLE (MeteringEngine)
};
