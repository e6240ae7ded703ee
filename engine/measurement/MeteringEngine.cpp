/*
 * Measures loudness, loudness range, peaks, gain reduction and stereo correlation on audio blocks
 * and publishes the readings through relaxed atomics. Squared K-weighted samples are summed over
 * the channels into 100 ms blocks; these fill a ring, whose averages feed the gated history behind
 * the integrated value and, for the output, the range history. Resets asked for elsewhere are
 * posted as request bits and take effect in carryOutRequests(), so the measuring state is changed
 * on the audio thread. prepare() must come first, as it reserves the memory the block methods rely
 * on. The range history is shared under a mutex that the block methods only try to lock.
 */
#include "engine/measurement/MeteringEngine.h"

#include "engine/MatchGains.h"
#include "engine/dsp/PeakKernels.h"
#include "engine/measurement/KWeightingKernels.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// The 0.691 of the loudness formula as the single-precision value it has always had here.
constexpr double loudnessOffset = (double) 0.691f;
constexpr double silencePower = 1.0e-20;
constexpr double noLoudness = -140.0;
constexpr double absoluteGateLufs = -70.0;

typedef double Pair __attribute__ ((vector_size (16)));
} // namespace

// The correlation sums with x and y side by side in the lanes of one vector: each lane adds as
// the plain form does, so the sums keep their bits.
struct MeteringEngine::PairSums
{
    explicit PairSums (const CorrelationSums& s) noexcept
        : plain { s.x, s.y }
        , squares { s.xx, s.yy }
        , product (s.xy)
    {
    }

    void add (double a, double b) noexcept
    {
        // Both lanes take part in each addition, so the totals of x and y, and of their squares,
        // advance together; the cross product has no partner and stays scalar.
        const Pair v { a, b };
        plain += v;
        squares += v * v;
        product += a * b;
    }

    CorrelationSums sums() const noexcept { return { plain[0], plain[1], squares[0], squares[1], product }; }

    Pair plain, squares;
    double product;
};

MeteringEngine::MeteringEngine() = default;

//==================================================================================================
void MeteringEngine::prepare (double newSampleRate, const ChannelPlan& plan, int blockSize, bool matchOn)
{
    sampleRate = newSampleRate;
    measuredChannels = plan.linkedChannels;
    // The plan's count is clamped to the size of its channel array, so indexing measuredChannels
    // by k below numMeasured stays in range.
    numMeasured = std::clamp (plan.numLinked, 0, (int) measuredChannels.size());
    lfeChannels = plan.lfeChannels;

    for (auto* side : { &output, &input })
    {
        // Input and output own separate filters because the delay values belong to one signal;
        // sharing them would mix the two signals' histories.
        side->filters.assign ((size_t) numMeasured, KWeightingFilter());
        for (auto& f : side->filters)
            f.prepare (sampleRate);
        for (auto& f : side->foldDownFilters)
            f.prepare (sampleRate);
    }

    foldDownOversampler.prepare (sampleRate, std::max (1, blockSize), foldDownChannels);
    foldDownScratch.setSize (foldDownChannels, std::max (1, blockSize));

    // 100 ms in samples, at least 1: 4800 at 48 kHz, 4410 at 44.1 kHz. The momentary window is
    // four of these blocks.
    blockLength = std::max (1, (int) std::lround (sampleRate * 100.0 / 1000.0));
    // Its size doubles as the longest stretch accumulate() handles in one go, so longer buffers
    // are split instead of overrunning it.
    squareSums.assign ((size_t) std::max (1, blockSize), 0.0);

    // Half a second of hold, then a fall of 20 dB per second, both in samples so that the result
    // does not hang on the block size.
    holdLength = (int) std::lround (0.5 * sampleRate);
    fallPerSample = (float) (20.0 / sampleRate);

    correlationLength = std::max (1, (int) std::lround (sampleRate));
    correlationChunkLength = std::min (1024, correlationLength);
    // Rounds up so that the last chunk takes the remainder: 48000 samples make 47 chunks, 46 of
    // 1024 and one of 896.
    numCorrelationChunks = (correlationLength + correlationChunkLength - 1) / correlationChunkLength;
    correlationX.assign ((size_t) correlationLength, 0.0);
    correlationY.assign ((size_t) correlationLength, 0.0);
    correlationChunkSums.assign ((size_t) numCorrelationChunks, CorrelationSums());
    // One entry more than a chunk has samples: the last one stands for the empty suffix, when
    // nothing old is left in the chunk.
    correlationOldSuffix.assign ((size_t) correlationChunkLength + 1, CorrelationSums());

    for (auto* history : { &output.gated, &input.gated, &rangeCopy, &rangeAbsoluteGated, &rangeRelativeGated })
    {
        // clear() keeps the capacity, and the reserve makes later push_back calls up to
        // historyCapacity free of allocation. The block methods check size against capacity before
        // they add.
        history->clear();
        history->reserve ((size_t) historyCapacity);
    }
    {
        const std::lock_guard<std::mutex> lock (loudnessRangeMutex);
        loudnessRangeHistory.clear();
        loudnessRangeHistory.reserve ((size_t) historyCapacity);
    }

    reset (matchOn);
}

// Puts the whole engine back to its start state. It waits for the range mutex, unlike the resets
// carried out between blocks, and it also clears filter delays, the gain-reduction hold and the
// correlation window, which resetAllOnAudioThread() leaves running.
void MeteringEngine::reset (bool matchOn)
{
    // What was asked for while the audio stood still is covered by this reset; carried out
    // later it would clear the first readings after it and raise match-failed again.
    requests.takeAll();

    output.resetFilters();
    input.resetFilters();
    foldDownOversampler.reset();

    output.clearBlocks();
    input.clearBlocks();
    output.clearGated();
    input.clearGated();
    loudnessRangeBlockCounter = 0;
    {
        const std::lock_guard<std::mutex> lock (loudnessRangeMutex);
        loudnessRangeHistory.clear();
        loudnessRangeValueCount.store (0, std::memory_order_relaxed);
    }

    for (auto* readout : { &momentaryLufs, &shortTermLufs, &integratedLufs, &inputIntegratedLufs })
        readout->store ((float) noLoudness, std::memory_order_relaxed);
    loudnessRangeLu.store (0.0f, std::memory_order_relaxed);

    // With Match on, the gains cleared here would leave the switch on without effect.
    clearMatchGains();
    // This store may also lower the flag: with matchOn false it is cleared, whereas the requested
    // resets either raise it or leave it alone.
    matchFailed.store (matchOn, std::memory_order_relaxed);

    clearAllPeaks();
    resetFoldDownTruePeak();
    grSlowDb.store (0.0f, std::memory_order_relaxed);
    grFastHeldDb.store (0.0f, std::memory_order_relaxed);
    heldFastGr = 0.0f;
    holdCounter = 0;

    clearCorrelationWindow();
    correlation.store (1.0f, std::memory_order_relaxed);
}

//==================================================================================================
void MeteringEngine::carryOutRequests() noexcept
{
    // takeAll() fetches the pending bits in one go; a request that carryOut() posts again is
    // therefore left for the next call.
    if (requests.hasAny())
        carryOut (requests.takeAll());
}

// Each bit is tested on its own, so several requests can be served in one pass. When a plain reset
// is pending together with its fail-match twin, both run, and the plain one does not lower the
// match-failed flag the other has raised.
void MeteringEngine::carryOut (std::uint32_t requestBits) noexcept
{
    using R = AudioThreadRequests;

    if ((requestBits & R::resetAllMetersFailMatch) != 0)
        resetAllOnAudioThread (true);
    if ((requestBits & R::resetAllMeters) != 0)
        resetAllOnAudioThread (false);
    if ((requestBits & R::resetIntegratedFailMatch) != 0)
        performResetIntegrated (true);
    if ((requestBits & R::resetIntegrated) != 0)
        performResetIntegrated (false);
    // The range reset fails while another thread holds the history. Posting the bit again retries
    // it at the next call instead of waiting here.
    if ((requestBits & R::resetLoudnessRange) != 0 && ! performResetLoudnessRange())
        requests.post (R::resetLoudnessRange);

    if ((requestBits & R::resetTruePeak) != 0)
    {
        resetTruePeak();
        // The clip flag goes with the true peak, since the predicted peak is one of the two
        // readings that set it.
        clearClipFlag();
    }
    if ((requestBits & R::resetSamplePeakOut) != 0)
        resetSamplePeakOut();
    if ((requestBits & R::resetLfePeak) != 0)
        resetLfePeak();
    if ((requestBits & R::resetTrimPeak) != 0)
        resetTrimPeak();
    if ((requestBits & R::resetGrMax) != 0)
        resetGrMax();
    if ((requestBits & R::resetTruePeakHold) != 0)
        resetFoldDownTruePeak();
}

// Clears the meters without blocking or allocating. The half-filled 100 ms block is dropped as
// well, so the first new block holds audio from after the reset only. The fold-down true peak is
// not among the peaks cleared here; it has a request of its own.
void MeteringEngine::resetAllOnAudioThread (bool raiseMatchFailed) noexcept
{
    clearAllPeaks();
    output.clearBlocks();
    performResetIntegrated (raiseMatchFailed);
    // Whoever holds the loudness-range history now, the audio thread does not wait for it.
    if (! performResetLoudnessRange())
        requests.post (AudioThreadRequests::resetLoudnessRange);
    input.clearBlocks();
    momentaryLufs.store ((float) noLoudness, std::memory_order_relaxed);
    shortTermLufs.store ((float) noLoudness, std::memory_order_relaxed);
}

void MeteringEngine::resetAll (bool raiseMatchFailed) noexcept
{
    // Only a bit is posted; the readings keep their old values until carryOutRequests() runs.
    requests.post (raiseMatchFailed ? AudioThreadRequests::resetAllMetersFailMatch
                                    : AudioThreadRequests::resetAllMeters);
}

void MeteringEngine::resetIntegrated (bool raiseMatchFailed) noexcept
{
    requests.post (raiseMatchFailed ? AudioThreadRequests::resetIntegratedFailMatch
                                    : AudioThreadRequests::resetIntegrated);
}

void MeteringEngine::resetLoudnessRange() noexcept
{
    requests.post (AudioThreadRequests::resetLoudnessRange);
}

void MeteringEngine::performResetIntegrated (bool raiseMatchFailed) noexcept
{
    output.clearGated();
    input.clearGated();
    integratedLufs.store ((float) noLoudness, std::memory_order_relaxed);
    inputIntegratedLufs.store ((float) noLoudness, std::memory_order_relaxed);

    // Clearing the history takes away what the match gains were derived from, so they return to 0
    // dB when the caller asks for the match to fail.
    if (raiseMatchFailed)
    {
        clearMatchGains();
        matchFailed.store (true, std::memory_order_relaxed);
    }
}

// Returns false, with nothing changed, if the history is locked elsewhere; the caller then has to
// post the request again or the old values stay.
bool MeteringEngine::performResetLoudnessRange() noexcept
{
    std::unique_lock<std::mutex> lock (loudnessRangeMutex, std::try_to_lock);
    if (! lock.owns_lock())
        return false;

    loudnessRangeHistory.clear();
    loudnessRangeValueCount.store (0, std::memory_order_relaxed);
    lock.unlock();

    // Restarting the count gives the next value a full second of blocks before it is due.
    loudnessRangeBlockCounter = 0;
    loudnessRangeLu.store (0.0f, std::memory_order_relaxed);
    return true;
}

// Compares the requested channel set with the one in force and, when they differ, starts the
// loudness measurement over. Both processInput() and processOutput() call it before measuring;
// whichever comes first after a change does the work, and the second call finds the two equal and
// returns.
void MeteringEngine::resetOnLayoutChange() noexcept
{
    if (foldDownActive == foldDownInForce)
        return;

    // Another set of channels is measured from here on: nothing measured before compares.
    foldDownInForce = foldDownActive;

    // The filters now receive other channels, whose signal does not continue what the delay values
    // hold.
    output.resetFilters();
    input.resetFilters();
    output.clearBlocks();
    input.clearBlocks();
    output.clearGated();
    input.clearGated();

    for (auto* readout : { &momentaryLufs, &shortTermLufs, &integratedLufs, &inputIntegratedLufs })
        readout->store ((float) noLoudness, std::memory_order_relaxed);
    loudnessRangeLu.store (0.0f, std::memory_order_relaxed);
    loudnessRangeBlockCounter = 0;

    // Old-layout values must not mix into the new range: when the history is held elsewhere,
    // it is cleared at the next block.
    if (!performResetLoudnessRange())
        requests.post (AudioThreadRequests::resetLoudnessRange);

    clearMatchGains();
    matchFailed.store (true, std::memory_order_relaxed);

    foldDownOversampler.reset();
    foldDownScratch.clear();
    resetFoldDownTruePeak();
}

//==================================================================================================
void MeteringEngine::processInput (const juce::AudioBuffer<double>& buffer, int numSamples) noexcept
{
    if (! active)
        return;
    resetOnLayoutChange();
    accumulate (input, buffer, numSamples, false);
}

void MeteringEngine::processOutput (const juce::AudioBuffer<double>& buffer, int numSamples) noexcept
{
    if (! active)
        return;
    resetOnLayoutChange();
    accumulate (output, buffer, numSamples, true);
}

// Turns a buffer into 100 ms mean squares for one side. Squares are added sample by sample in
// order and the partial block carries over in the side, so the result does not depend on how the
// audio is cut into buffers.
void MeteringEngine::accumulate (LoudnessSide& side, const juce::AudioBuffer<double>& buffer, int numSamples,
                                 bool isOutput) noexcept
{
    const int numChannels = buffer.getNumChannels();
    if (numChannels < 1 || numSamples < 1 || blockLength < 1 || squareSums.empty())
        return;

    const int stretch = (int) squareSums.size();
    for (int start = 0; start < numSamples; start += stretch)
    {
        const int count = std::min (stretch, numSamples - start);
        double* sums = squareSums.data();

        // The measured channels in order; the kernels run several side by side, each channel's
        // arithmetic and the order of the sums unchanged.
        std::array<KWeightingFilter*, maxMeasuredChannels> filters {};
        std::array<const double*, maxMeasuredChannels> inputs {};
        int numTaken = 0;
        const auto take = [&] (KWeightingFilter& filter, int channel)
        {
            // A planned channel that the buffer lacks is left out together with its filter, which
            // keeps the remaining filters paired with their own channels.
            if (channel < numChannels && numTaken < maxMeasuredChannels)
            {
                filters[(size_t) numTaken] = &filter;
                inputs[(size_t) numTaken++] = buffer.getReadPointer (channel, start);
            }
        };
        if (foldDownInForce != 0)
        {
            for (int k = 0; k < numFoldDownMeasured; ++k)
                take (side.foldDownFilters[(size_t) k], foldDownMeasuredChannels[(size_t) k]);
        }
        else
        {
            // The fold-down branch above uses its own filters and channel list, so the two channel
            // sets do not share delay values.
            const int n = std::min ((int) side.filters.size(), numMeasured);
            for (int k = 0; k < n; ++k)
                take (side.filters[(size_t) k], measuredChannels[(size_t) k]);
        }
        KWeightingKernels::squareSums (filters.data(), inputs.data(), numTaken, sums, count);

        // Run by run up to each block's end.
        for (int i = 0; i < count;)
        {
            // Stops at the end of the block or of the stretch, whichever is nearer, and takes at
            // least one sample so the loop advances. With 4800 per block, 4700 already counted and
            // 512 samples at hand, the runs are 100 and 412.
            const int run = std::min (count - i, std::max (1, blockLength - side.blockCount));
            double blockSum = side.blockSum;
            for (const int end = i + run; i < end; ++i)
                blockSum += sums[i];
            side.blockSum = blockSum;
            side.blockCount += run;
            if (side.blockCount >= blockLength)
            {
                // The sum already covers all the channels taken, so this is their total power, not
                // an average over channels.
                const double meanSquare = side.blockSum / side.blockCount;
                side.blockSum = 0.0;
                side.blockCount = 0;
                if (isOutput)
                    pushOutputBlock (meanSquare);
                else
                    pushInputBlock (meanSquare);
            }
        }
    }
}

// Runs once per 100 ms output block: stores it, refreshes the momentary and short-term readings,
// offers the four-block mean to the integrated gate and, on every tenth call, offers a value to
// the range history.
void MeteringEngine::pushOutputBlock (double meanSquare) noexcept
{
    output.store (meanSquare);

    // Until enough blocks exist, both means are taken over the ones there are, so the readings
    // move from the first block on. The integrated and range histories wait for complete windows.
    const double m = getOutputShortTerm (4);
    const double st = getOutputShortTerm (ringSize);
    momentaryLufs.store ((float) loudnessOf (m), std::memory_order_relaxed);
    shortTermLufs.store ((float) loudnessOf (st), std::memory_order_relaxed);

    // The readings change only when a value enters their history; at the caps nothing does, and
    // recomputing them there would only cost the audio thread time.
    if (output.ringFilled >= 4 && output.gate (m))
        updateOutputIntegrated();

    if (++loudnessRangeBlockCounter < 10)
        return;
    // The count restarts even if the ring is not yet full, so values are considered at a steady
    // one per second.
    loudnessRangeBlockCounter = 0;
    if (output.ringFilled < ringSize)
        return;

    bool added = false;
    {
        std::unique_lock<std::mutex> lock (loudnessRangeMutex, std::try_to_lock);
        // If another thread holds the lock, this second's value is dropped rather than waited for.
        // With no value added there is nothing new to compute either.
        if (lock.owns_lock() && loudnessRangeHistory.size() < (size_t) historyCapacity
            && loudnessRangeHistory.size() < loudnessRangeHistory.capacity())
        {
            loudnessRangeHistory.push_back (loudnessOf (st));
            loudnessRangeValueCount.store ((int) loudnessRangeHistory.size(), std::memory_order_relaxed);
            added = true;
        }
    }
    if (added)
        computeLoudnessRange();
}

void MeteringEngine::pushInputBlock (double meanSquare) noexcept
{
    input.store (meanSquare);
    if (input.ringFilled >= 4 && input.gate (getInputShortTerm()))
        updateInputIntegrated();
}

// Despite the name this covers four blocks, 400 ms, the window that the input gate takes.
double MeteringEngine::getInputShortTerm() const noexcept { return input.meanOfNewest (4); }
double MeteringEngine::getOutputShortTerm (int blocks) const noexcept { return output.meanOfNewest (blocks); }

void MeteringEngine::updateOutputIntegrated() noexcept
{
    integratedLufs.store ((float) output.integrated(), std::memory_order_relaxed);
}

void MeteringEngine::updateInputIntegrated() noexcept
{
    inputIntegratedLufs.store ((float) input.integrated(), std::memory_order_relaxed);
}

// Works on a private copy, so the mutex is held for the copying alone and not for the gating and
// selection. If the lock is taken, the previous reading stays until the next value arrives.
void MeteringEngine::computeLoudnessRange() noexcept
{
    {
        std::unique_lock<std::mutex> lock (loudnessRangeMutex, std::try_to_lock);
        if (! lock.owns_lock())
            return;
        // Within the reserved capacity: no allocation.
        rangeCopy.resize (std::min (loudnessRangeHistory.size(), rangeCopy.capacity()));
        std::copy_n (loudnessRangeHistory.begin(), rangeCopy.size(), rangeCopy.begin());
    }

    const auto setRange = [this] (double lu) { loudnessRangeLu.store ((float) lu, std::memory_order_relaxed); };

    // Fewer than two values span no range; the same test follows both gates, and it keeps the
    // division below and the percentile selection away from empty lists.
    if (rangeCopy.size() < 2)
        return setRange (0.0);

    rangeAbsoluteGated.clear();
    for (double v : rangeCopy)
        if (v > absoluteGateLufs)
            rangeAbsoluteGated.push_back (v);
    if (rangeAbsoluteGated.size() < 2)
        return setRange (0.0);

    double sum = 0.0;
    for (double v : rangeAbsoluteGated)
        sum += v;
    const double relativeGate = sum / (double) rangeAbsoluteGated.size() - 20.0;

    rangeRelativeGated.clear();
    for (double v : rangeAbsoluteGated)
        if (v >= relativeGate)
            rangeRelativeGated.push_back (v);
    if (rangeRelativeGated.size() < 2)
        return setRange (0.0);

    // Selection instead of a full sort: the same order statistics in linear time.
    const double low = selectPercentile (rangeRelativeGated, 0.10);
    // The first selection leaves the list in another order but with the same values, which is all
    // that the second one needs.
    const double high = selectPercentile (rangeRelativeGated, 0.95);
    setRange (std::max (0.0, high - low));
}

// Interpolates between the two neighbouring order statistics of an unsorted list, which it
// reorders; the list must not be empty. With 20 values and fraction 0.95, x is 18.05, so the
// result is 0.95 of the value at index 18 plus 0.05 of the next.
double MeteringEngine::selectPercentile (std::vector<double>& values, double fraction) noexcept
{
    const int n = (int) values.size();
    const double x = (n - 1) * fraction;
    const int i = (int) std::floor (x);
    const double f = x - i;

    std::nth_element (values.begin(), values.begin() + i, values.end());
    const double atI = values[(size_t) i];
    // After nth_element everything behind position i is at least as large as the value there, so
    // the smallest of that tail is the next one in sorted order. At the last index there is no
    // tail and the value itself is used.
    const double atNext = i + 1 < n ? *std::min_element (values.begin() + i + 1, values.end()) : atI;
    return (1.0 - f) * atI + f * atNext;
}

// The same interpolation for values already in ascending order; at least one is needed. The upper
// neighbour is held at the last index, so fraction 1 does not read past the end.
double MeteringEngine::percentile (const double* sortedValues, int numValues, double fraction) noexcept
{
    const double x = (numValues - 1) * fraction;
    const int i = (int) std::floor (x);
    const double f = x - i;
    return (1.0 - f) * sortedValues[i] + f * sortedValues[std::min (i + 1, numValues - 1)];
}

double MeteringEngine::loudnessOf (double meanSquare) noexcept
{
    // A mean square of 1 reads -0.691 and 0.01 reads -20.691. Zero, and NaN too since it fails the
    // comparison, gives -140, the mark other methods test for "no reading".
    return meanSquare > silencePower ? 10.0 * std::log10 (meanSquare) - loudnessOffset : noLoudness;
}

//==================================================================================================
void MeteringEngine::LoudnessSide::resetFilters() noexcept
{
    // The delays are cleared while the coefficients stay, so no new prepare() is needed.
    for (auto& f : filters)
        f.reset();
    for (auto& f : foldDownFilters)
        f.reset();
}

void MeteringEngine::LoudnessSide::clearBlocks() noexcept
{
    blockSum = 0.0;
    blockCount = 0;
    ring.fill (0.0);
    ringIndex = 0;
    ringFilled = 0;
}

void MeteringEngine::LoudnessSide::clearGated() noexcept
{
    // The list, its running sum and the published count describe the same values and have to
    // change together, here and in gate().
    gated.clear();
    gatedSum = 0.0;
    gatedCount.store (0, std::memory_order_relaxed);
}

void MeteringEngine::LoudnessSide::store (double meanSquare) noexcept
{
    ring[(size_t) ringIndex] = meanSquare;
    ringIndex = (ringIndex + 1) % ringSize;
    ringFilled = std::min (ringFilled + 1, ringSize);
}

double MeteringEngine::LoudnessSide::meanOfNewest (int blocks) const noexcept
{
    // Never more blocks than have been stored since the last clear, so the zeros of an unfilled
    // ring do not pull the mean down.
    const int k = std::min (ringFilled, blocks);
    if (k < 1)
        return 0.0;
    double sum = 0.0;
    // Walks back from the slot before ringIndex. Adding ringSize keeps the operand of % from going
    // negative: with ringIndex 0 and j 0 it picks the last slot.
    for (int j = 0; j < k; ++j)
        sum += ring[(size_t) ((ringIndex - 1 - j + ringSize) % ringSize)];
    return sum / k;
}

// Returns true if the value entered the history. The caller recomputes the integrated loudness
// only then, as integrated() goes through the whole list.
bool MeteringEngine::LoudnessSide::gate (double meanSquare) noexcept
{
    // The history never grows past what was reserved, so the audio thread never allocates.
    if (meanSquare > silencePower && loudnessOf (meanSquare) > absoluteGateLufs
        && gated.size() < (size_t) historyCapacity && gated.size() < gated.capacity())
    {
        gated.push_back (meanSquare);
        gatedSum += meanSquare;
        gatedCount.store ((int) gated.size(), std::memory_order_relaxed);
        return true;
    }
    return false;
}

// Two-pass gating: the mean of the values above the absolute gate sets a relative gate 10 below
// its loudness, and the result is the loudness of the mean of those that reach it.
double MeteringEngine::LoudnessSide::integrated() const noexcept
{
    const int n = (int) gated.size();
    if (n < 1)
        return noLoudness;

    const double mean = gatedSum / n;
    const double relativeGate = loudnessOf (mean) - 10.0;
    // The gate is converted back to power so that the loop compares without a logarithm per value.
    // A mean of 0.01 reads -20.691, the gate is -30.691 and the threshold is 0.001, a tenth of the
    // mean.
    const double threshold = relativeGate > noLoudness ? std::pow (10.0, (relativeGate + loudnessOffset) * 0.1) : 0.0;

    double passedSum = 0.0;
    int passedCount = 0;
    for (double p : gated)
    {
        if (p >= threshold)
        {
            passedSum += p;
            ++passedCount;
        }
    }
    // The averaging is done on powers and the logarithm taken last; averaging the decibel values
    // would give another result.
    return passedCount > 0 ? loudnessOf (passedSum / passedCount) : loudnessOf (mean);
}

//==================================================================================================
float MeteringEngine::getLoudnessDifference() const noexcept
{
    const float in = inputIntegratedLufs.load (std::memory_order_relaxed);
    const float out = integratedLufs.load (std::memory_order_relaxed);
    // Both sides need a gated value and a real reading. NaN marks the difference as unknown, which
    // 0 could not do, being a valid result: input -14 and output -12 give -2.
    if (hasBothIntegrated() && in > (float) noLoudness && out > (float) noLoudness)
        return in - out;
    return std::numeric_limits<float>::quiet_NaN();
}

bool MeteringEngine::hasBothIntegrated() const noexcept
{
    return getInputGatedCount() >= 1 && getOutputGatedCount() >= 1;
}

float MeteringEngine::getPeakToLoudnessRatio() const noexcept
{
    const float peak = truePeakDb.load (std::memory_order_relaxed);
    const float loudness = integratedLufs.load (std::memory_order_relaxed);
    // Without a peak or a loudness the ratio reads 0. Otherwise a peak of -1 dB over a loudness of
    // -15 gives 14.
    if (peak <= (float) noLoudness || loudness <= (float) noLoudness)
        return 0.0f;
    return peak - loudness;
}

// Both gains are stored whether or not they are valid, and the return value tells the caller which
// it was. The failed flag is only ever raised here; a success does not lower it.
bool MeteringEngine::updateMatchGains() noexcept
{
    const auto gains = MatchGains::fromLoudnessDifference (getLoudnessDifference());
    matchProcessedGainDb.store (gains.processedGainDb, std::memory_order_relaxed);
    matchBypassGainDb.store (gains.bypassGainDb, std::memory_order_relaxed);
    if (! gains.valid)
        matchFailed.store (true, std::memory_order_relaxed);
    return gains.valid;
}

void MeteringEngine::clearMatchGains() noexcept
{
    matchProcessedGainDb.store (0.0f, std::memory_order_relaxed);
    matchBypassGainDb.store (0.0f, std::memory_order_relaxed);
}

//==================================================================================================
void MeteringEngine::raiseMaximum (std::atomic<float>& field, float value) noexcept
{
    float current = field.load (std::memory_order_relaxed);
    // A failed exchange reloads current, so the loop ends as soon as the field holds a value at
    // least as large. A NaN value never compares greater and is therefore not stored.
    while (value > current && ! field.compare_exchange_weak (current, value, std::memory_order_relaxed))
    {
    }
}

float MeteringEngine::decibelsOf (float linear) noexcept
{
    return linear > 1.0e-20f ? 20.0f * std::log10 (linear) : (float) noLoudness;
}

double MeteringEngine::peakOf (const double* samples, int numSamples) noexcept
{
    return PeakKernels::peakMagnitude (samples, numSamples);
}

void MeteringEngine::measureInputPeak (int numSamples, const double* samples, std::atomic<float>& peakLinear,
                                       std::atomic<float>& peakDb) noexcept
{
    // With no samples the maximum stays, yet the decibel value is derived from it again, so the
    // two agree after every call.
    if (samples != nullptr)
        raiseMaximum (peakLinear, (float) peakOf (samples, numSamples));
    peakDb.store (decibelsOf (peakLinear.load (std::memory_order_relaxed)), std::memory_order_relaxed);
}

void MeteringEngine::measureStereoPeaks (const juce::AudioBuffer<double>& buffer, int numSamples) noexcept
{
    const int numChannels = buffer.getNumChannels();
    if (! active || numChannels < 1 || numSamples < 1)
        return;
    measureInputPeak (numSamples, buffer.getReadPointer (0), inputPeakLinear[0], inputPeakDb[0]);
    // A mono buffer supplies channel 0 to both sides, so the right reading follows the left.
    measureInputPeak (numSamples, buffer.getReadPointer (numChannels > 1 ? 1 : 0), inputPeakLinear[1], inputPeakDb[1]);
}

void MeteringEngine::measureOutputPeaks (const juce::AudioBuffer<double>& buffer, int numSamples) noexcept
{
    const int numChannels = buffer.getNumChannels();
    if (! active || numChannels < 1 || numSamples < 1)
        return;

    double peak = 0.0;
    // All channels count towards the sample peak, the LFE ones included; those are then measured
    // once more for a peak of their own.
    for (int ch = 0; ch < numChannels; ++ch)
        peak = std::max (peak, peakOf (buffer.getReadPointer (ch), numSamples));
    raiseMaximum (samplePeakOutLinear, (float) peak);
    samplePeakOutDb.store (decibelsOf (samplePeakOutLinear.load (std::memory_order_relaxed)), std::memory_order_relaxed);

    if (lfeChannels.empty())
        return;
    double lfePeak = 0.0;
    for (int ch : lfeChannels)
        if (ch < numChannels)
            lfePeak = std::max (lfePeak, peakOf (buffer.getReadPointer (ch), numSamples));
    raiseMaximum (lfePeakLinear, (float) lfePeak);
    lfePeakDb.store (decibelsOf (lfePeakLinear.load (std::memory_order_relaxed)), std::memory_order_relaxed);
}

void MeteringEngine::measurePostTrimPeak (const juce::AudioBuffer<double>& buffer, int numSamples) noexcept
{
    const int numChannels = buffer.getNumChannels();
    if (! active || numChannels < 1 || numSamples < 1)
        return;

    double peak = 0.0;
    for (int ch = 0; ch < numChannels; ++ch)
        peak = std::max (peak, peakOf (buffer.getReadPointer (ch), numSamples));
    // These are running maxima since the last reset, not the peak of this block.
    raiseMaximum (trimPeakLinear, (float) peak);
    trimPeakDb.store (decibelsOf (trimPeakLinear.load (std::memory_order_relaxed)), std::memory_order_relaxed);

    // The true peak lies at or above every sample of the output; the 8x prediction before the
    // downsampling filters can fall short of what those filters add back.
    raiseTruePeak ((float)peak);

    // The 8x prediction misses what the downsampling filters add back; a sample over full scale
    // at the output is a clip whatever the prediction said.
    if (peak > 1.0)
        clipFlag.store (true, std::memory_order_relaxed);
}

void MeteringEngine::measurePredictedTruePeak (const juce::AudioBuffer<double>& buffer8x, int numSamples8x) noexcept
{
    const int numChannels = buffer8x.getNumChannels();
    if (! active || numChannels < 1 || numSamples8x < 1)
        return;

    double peak = 0.0;
    for (int ch = 0; ch < numChannels; ++ch)
        peak = std::max (peak, peakOf (buffer8x.getReadPointer (ch), numSamples8x));
    measurePredictedTruePeak (peak);
}

void MeteringEngine::measurePredictedTruePeak (double peak8x) noexcept
{
    if (! active)
        return;

    const float p = (float) peak8x;
    // The peak before the trim gain is kept separately, so that value is unaffected by the trim
    // setting.
    raiseMaximum (truePeakPreTrimLinear, p);

    const float trim = trimDb.load (std::memory_order_relaxed);
    // A trim of -100 dB or lower counts as full mute, with gain 0. At -6 dB the gain is about
    // 0.501, so a predicted peak of 1.2 becomes 0.60 and does not set the clip flag.
    const float t = trim > -100.0f ? std::pow (10.0f, trim * 0.05f) : 0.0f;
    const float q = t * p;
    if (q > 1.0f)
        clipFlag.store (true, std::memory_order_relaxed);
    raiseTruePeak (q);
}

// Shared by the 8x prediction and the output sample peak, so the published true peak is the larger
// of the two.
void MeteringEngine::raiseTruePeak (float linear) noexcept
{
    raiseMaximum (truePeakLinear, linear);
    truePeakDb.store (decibelsOf (truePeakLinear.load (std::memory_order_relaxed)), std::memory_order_relaxed);
}

// Upsamples the fold-down in stretches no longer than the oversampler was prepared for and takes
// the largest magnitude at the 8x rate. It returns early if prepare() has not set up the
// oversampler for the expected channel count.
void MeteringEngine::measureFoldDownTruePeak (const juce::AudioBuffer<double>& foldDown, int numSamples) noexcept
{
    const int c = std::min (foldDown.getNumChannels(), foldDownChannels);
    const int stretch = foldDownOversampler.getBlockSize();
    if (c < 1 || numSamples < 1 || stretch < 1 || foldDownOversampler.getNumChannels() != foldDownChannels)
        return;

    double peak = 0.0;
    for (int start = 0; start < numSamples; start += stretch)
    {
        const int n = std::min (stretch, numSamples - start);

        // The oversampler reads six channels; a narrower buffer goes through the scratch, the
        // missing channels silent.
        const juce::AudioBuffer<double>* source = &foldDown;
        juce::AudioBuffer<double> piece;
        if (c < foldDownChannels)
        {
            for (int ch = 0; ch < foldDownChannels; ++ch)
            {
                if (ch < c)
                    foldDownScratch.copyFrom (ch, 0, foldDown, ch, start, n);
                else
                    foldDownScratch.clear (ch, 0, n);
            }
            source = &foldDownScratch;
        }
        else if (start > 0)
        {
            // The first stretch can be passed as it is; later ones need a view that begins at
            // start, without copying samples. The const_cast serves the signature of
            // setDataToReferTo, and the view is handed on through a pointer to const.
            piece.setDataToReferTo (const_cast<double* const*> (foldDown.getArrayOfReadPointers()), foldDownChannels,
                                    start, n);
            source = &piece;
        }

        const int n8 = foldDownOversampler.processUp (*source, n);
        const auto& up = foldDownOversampler.getBuffer8x();
        // The silent filler channels are skipped, as only the first c carry signal.
        for (int ch = 0; ch < c; ++ch)
            peak = std::max (peak, peakOf (up.getReadPointer (ch), n8));
    }

    if (peak > 0.0)
        raiseMaximum (foldDownTruePeakLinear, (float) peak);
    foldDownTruePeakDb.store (decibelsOf (foldDownTruePeakLinear.load (std::memory_order_relaxed)),
                              std::memory_order_relaxed);
}

void MeteringEngine::updateGainReductionHold (float slowGr, float fastGr, int numSamples) noexcept
{
    if (! active)
        return;

    // The maximum is taken over the sum of both stages at the same moment; adding their separate
    // maxima could overstate it.
    raiseMaximum (grMaxDb, slowGr + fastGr);
    grSlowDb.store (std::max (slowGr, 0.0f), std::memory_order_relaxed);

    const float v = std::max (fastGr, 0.0f);
    // An equal or larger value restarts the hold, so a steady reduction is held for as long as it
    // lasts.
    if (v >= heldFastGr)
    {
        heldFastGr = v;
        holdCounter = holdLength;
    }
    else if (holdCounter >= numSamples)
    {
        holdCounter -= numSamples;
    }
    else
    {
        const int remainingHold = holdCounter;
        holdCounter = 0;
        // Only the part of the block after the hold ran out counts for the fall. At 48 kHz, with
        // 100 samples of hold left in a block of 512, it falls for 412 samples, about 0.17 dB, but
        // not below the current value.
        heldFastGr -= (float) (numSamples - remainingHold) * fallPerSample;
        heldFastGr = std::max (heldFastGr, v);
        if (heldFastGr < 0.0f)
            heldFastGr = 0.0f;
    }
    grFastHeldDb.store (heldFastGr, std::memory_order_relaxed);
}

//==================================================================================================
void MeteringEngine::measureCorrelation (const juce::AudioBuffer<double>& buffer, int numSamples) noexcept
{
    const int numChannels = buffer.getNumChannels();
    if ((int) correlationX.size() != correlationLength || correlationLength < 1 || ! active || numChannels < 1
        || numSamples < 1)
        return;

    const double* xs = buffer.getReadPointer (0);
    const double* ys = buffer.getReadPointer (numChannels > 1 ? 1 : 0);

    for (int done = 0; done < numSamples;)
    {
        const int chunkSize = correlationChunkSize (correlationChunk);
        // A run ends at the chunk border, because the sums of a finished chunk have to be stored
        // before the next one is entered.
        const int run = std::min (chunkSize - correlationPositionInChunk, numSamples - done);
        const int writeIndex = correlationChunk * correlationChunkLength + correlationPositionInChunk;

        PairSums partial (correlationNewPartial);
        for (int i = 0; i < run; ++i)
        {
            const double x = xs[done + i];
            const double y = ys[done + i];
            correlationX[(size_t) (writeIndex + i)] = x;
            correlationY[(size_t) (writeIndex + i)] = y;
            partial.add (x, y);
        }
        correlationNewPartial = partial.sums();
        correlationPositionInChunk += run;
        // Counts the samples really in the window while it fills. The cleared slots add 0 to the
        // sums, so dividing by this count gives the right means from the start.
        correlationFill = std::min (correlationFill + run, correlationLength);
        done += run;

        if (correlationPositionInChunk == chunkSize)
        {
            // This has to precede enterCorrelationChunk(), which empties the running partial sums.
            correlationChunkSums[(size_t) correlationChunk] = correlationNewPartial;
            enterCorrelationChunk ((correlationChunk + 1) % numCorrelationChunks);
        }
    }

    // What is left of the chunk being overwritten, what is new in it, and every other chunk.
    CorrelationSums s = correlationNewPartial;
    s.add (correlationOldSuffix[(size_t) correlationPositionInChunk]);
    for (int k = 0; k < numCorrelationChunks; ++k)
        if (k != correlationChunk)
            s.add (correlationChunkSums[(size_t) k]);

    // The reading stays at 1 with fewer than two samples or when either channel hardly varies, as
    // in silence, where the quotient would be 0 / 0. The clamp takes off what rounding may add
    // beyond ±1.
    float r = 1.0f;
    const double n = correlationFill;
    if (correlationFill >= 2)
    {
        const double vx = s.xx - s.x * s.x / n;
        if (vx >= 1.0e-12)
        {
            const double vy = s.yy - s.y * s.y / n;
            if (vy >= 1.0e-12)
                r = (float) std::clamp ((s.xy - s.x * s.y / n) / std::sqrt (vx * vy), -1.0, 1.0);
        }
    }
    correlation.store (r, std::memory_order_relaxed);
}

int MeteringEngine::correlationChunkSize (int chunk) const noexcept
{
    return chunk < numCorrelationChunks - 1 ? correlationChunkLength
                                            : correlationLength - (numCorrelationChunks - 1) * correlationChunkLength;
}

// Makes a chunk the one to be overwritten. Entry k of the suffix table receives the sums of its
// old samples from k to the end, so that measureCorrelation() can look up what remains after k of
// them are replaced. The buffers must still hold the old samples at this point.
void MeteringEngine::enterCorrelationChunk (int chunk) noexcept
{
    correlationChunk = chunk;
    correlationPositionInChunk = 0;
    correlationNewPartial = {};

    const int start = chunk * correlationChunkLength;
    const int size = correlationChunkSize (chunk);
    if ((int) correlationOldSuffix.size() < size + 1 || (int) correlationX.size() < start + size)
        return;

    correlationOldSuffix[(size_t) size] = {};
    PairSums sums { CorrelationSums {} };
    // Running backwards lets each entry build on the one after it, so a single pass fills the
    // table.
    for (int k = size - 1; k >= 0; --k)
    {
        sums.add (correlationX[(size_t) (start + k)], correlationY[(size_t) (start + k)]);
        correlationOldSuffix[(size_t)k] = sums.sums();
    }
}

void MeteringEngine::clearCorrelationWindow() noexcept
{
    std::fill (correlationX.begin(), correlationX.end(), 0.0);
    std::fill (correlationY.begin(), correlationY.end(), 0.0);
    std::fill (correlationChunkSums.begin(), correlationChunkSums.end(), CorrelationSums());
    correlationFill = 0;
    // Comes last because the suffix table is built from the buffers; entered before the fill,
    // chunk 0 would keep sums of the old samples.
    enterCorrelationChunk (0);
}

//==================================================================================================
void MeteringEngine::clearAllPeaks() noexcept
{
    resetTruePeak();
    resetSamplePeakOut();
    resetLfePeak();
    resetTrimPeak();
    clearClipFlag();
    resetInputPeaks();
    resetGrMax();
}

void MeteringEngine::clearPeak (std::atomic<float>& linear, std::atomic<float>& decibels) noexcept
{
    // Both have to go: the decibel value is derived from the linear maximum at the next
    // measurement, so clearing it alone would bring the old peak back.
    linear.store (0.0f, std::memory_order_relaxed);
    decibels.store ((float) noLoudness, std::memory_order_relaxed);
}

void MeteringEngine::resetTruePeak() noexcept
{
    truePeakPreTrimLinear.store (0.0f, std::memory_order_relaxed);
    clearPeak (truePeakLinear, truePeakDb);
}

void MeteringEngine::resetSamplePeakOut() noexcept
{
    clearPeak (samplePeakOutLinear, samplePeakOutDb);
}

void MeteringEngine::resetLfePeak() noexcept
{
    clearPeak (lfePeakLinear, lfePeakDb);
}

void MeteringEngine::resetTrimPeak() noexcept
{
    clearPeak (trimPeakLinear, trimPeakDb);
}

void MeteringEngine::resetFoldDownTruePeak() noexcept
{
    clearPeak (foldDownTruePeakLinear, foldDownTruePeakDb);
}

void MeteringEngine::resetInputPeakLeft() noexcept
{
    clearPeak (inputPeakLinear[0], inputPeakDb[0]);
}

void MeteringEngine::resetInputPeakRight() noexcept
{
    clearPeak (inputPeakLinear[1], inputPeakDb[1]);
}

void MeteringEngine::resetInputPeaks() noexcept
{
    resetInputPeakLeft();
    resetInputPeakRight();
}

void MeteringEngine::resetGrMax() noexcept
{
    // Since raiseMaximum() starts from this 0, a negative sum of gain reductions never shows as a
    // maximum.
    grMaxDb.store (0.0f, std::memory_order_relaxed);
}

void MeteringEngine::clearClipFlag() noexcept
{
    // The flag latches: the peak measurements set it and do not lower it, so it stays up until
    // this is called.
    clipFlag.store (false, std::memory_order_relaxed);
}
