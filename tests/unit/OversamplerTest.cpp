#include "engine/dsp/Oversampler8x.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace
{
// The stage in its direct form: histories newest first, shifted by one per sample, every sum
// taken tap by tap from zero. The fast stage must reproduce it bit for bit.
struct DirectStage
{
    std::vector<double> h;
    std::vector<std::vector<double>> up, down;

    void prepare (int numChannels)
    {
        up.assign ((size_t) numChannels, std::vector<double> (h.size(), 0.0));
        down = up;
    }

    static void push (std::vector<double>& history, double x)
    {
        for (size_t k = history.size(); k-- > 1;)
            history[k] = history[k - 1];
        if (! history.empty())
            history[0] = x;
    }

    void upsample (const double* const* input, int numInput, double* const* output, int numChannels)
    {
        const int n = (int) h.size();
        for (int c = 0; c < numChannels; ++c)
        {
            auto& u = up[(size_t) c];
            for (int i = 0; i < numInput; ++i)
            {
                push (u, input[c][i]);
                double e = 0.0, o = 0.0;
                for (int k = 0; k < n - 1; k += 2)
                {
                    e += u[(size_t) (k / 2)] * h[(size_t) k];
                    o += u[(size_t) (k / 2)] * h[(size_t) k + 1];
                }
                if (n % 2 == 1)
                    e += u[(size_t) (n / 2)] * h[(size_t) n - 1];
                output[c][2 * i] = 2.0 * e;
                output[c][2 * i + 1] = 2.0 * o;
            }
        }
    }

    void downsample (const double* const* input, int numInput, double* const* output, int numChannels)
    {
        for (int c = 0; c < numChannels; ++c)
        {
            auto& d = down[(size_t) c];
            for (int o = 0; o < numInput / 2; ++o)
            {
                push (d, input[c][2 * o]);
                push (d, input[c][2 * o + 1]);
                double y = 0.0;
                for (size_t k = 0; k < h.size(); ++k)
                    y += d[k] * h[k];
                output[c][o] = y;
            }
        }
    }
};

struct DirectOversampler
{
    DirectStage stage1 { { std::begin (Oversampler8x::stage1Taps), std::end (Oversampler8x::stage1Taps) } };
    DirectStage stage2 { { std::begin (Oversampler8x::stage2Taps), std::end (Oversampler8x::stage2Taps) } };
    DirectStage stage3 { { std::begin (Oversampler8x::stage3Taps), std::end (Oversampler8x::stage3Taps) } };
    juce::AudioBuffer<double> buffer2x, buffer4x, buffer8x;
    int numChannels = 0;

    void prepare (int blockSize, int channels)
    {
        numChannels = channels;
        for (auto* stage : { &stage1, &stage2, &stage3 })
            stage->prepare (channels);
        buffer2x.setSize (channels, 2 * blockSize);
        buffer4x.setSize (channels, 4 * blockSize);
        buffer8x.setSize (channels, 8 * blockSize);
    }

    void processUp (const juce::AudioBuffer<double>& input, int n)
    {
        stage1.upsample (input.getArrayOfReadPointers(), n, buffer2x.getArrayOfWritePointers(), numChannels);
        stage2.upsample (buffer2x.getArrayOfReadPointers(), 2 * n, buffer4x.getArrayOfWritePointers(), numChannels);
        stage3.upsample (buffer4x.getArrayOfReadPointers(), 4 * n, buffer8x.getArrayOfWritePointers(), numChannels);
    }

    void processDown (juce::AudioBuffer<double>& output, int n)
    {
        stage3.downsample (buffer8x.getArrayOfReadPointers(), 8 * n, buffer4x.getArrayOfWritePointers(), numChannels);
        stage2.downsample (buffer4x.getArrayOfReadPointers(), 4 * n, buffer2x.getArrayOfWritePointers(), numChannels);
        stage1.downsample (buffer2x.getArrayOfReadPointers(), 2 * n, output.getArrayOfWritePointers(), numChannels);
    }
};

// Number of samples whose bit patterns differ (so -0.0 against 0.0 counts as a difference).
int countBitDifferences (const juce::AudioBuffer<double>& a, const juce::AudioBuffer<double>& b, int numChannels,
                         int numSamples)
{
    int differences = 0;
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            if (std::bit_cast<std::uint64_t> (a.getSample (c, i)) != std::bit_cast<std::uint64_t> (b.getSample (c, i)))
                ++differences;
    return differences;
}

void fillRandom (juce::AudioBuffer<double>& buffer, int numSamples, std::mt19937& rng)
{
    std::uniform_real_distribution<double> dist (-1.0, 1.0);
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (c, i, dist (rng));
}

// Samples further from the direct form than the fused kernels may be: 1e-12 of the block's peak
// (taken over the compared channels of the direct form's output).
int countBeyondFusedBound (const juce::AudioBuffer<double>& fast, const juce::AudioBuffer<double>& direct,
                           int numChannels, int numSamples)
{
    double peak = 0.0;
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            peak = std::max (peak, std::abs (direct.getSample (c, i)));
    int differences = 0;
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            if (!(std::abs (fast.getSample (c, i) - direct.getSample (c, i)) <= 1.0e-12 * peak))
                ++differences;
    return differences;
}

// Every kernel set the dispatcher can choose on this processor, each forced in turn.
std::vector<OversamplingStage2x::InstructionSet> instructionSetsToTest()
{
    using IS = OversamplingStage2x::InstructionSet;
    std::vector<IS> sets { IS::baseline };
    for (const auto set : { IS::avx2, IS::avx2Fma, IS::avx512Fma })
    {
        OversamplingStage2x probe;
        probe.setInstructionSet (set);
        if (probe.getActiveInstructionSet() == set)
            sets.push_back (set);
    }
    return sets;
}

// Bit for bit for the kernels that keep the direct form's arithmetic, within the bound for the fused ones.
int countDifferences (OversamplingStage2x::InstructionSet set, const juce::AudioBuffer<double>& fast,
                      const juce::AudioBuffer<double>& direct, int numChannels, int numSamples)
{
    using IS = OversamplingStage2x::InstructionSet;
    return set == IS::avx2Fma || set == IS::avx512Fma ? countBeyondFusedBound (fast, direct, numChannels, numSamples)
                                                      : countBitDifferences (fast, direct, numChannels, numSamples);
}

// Runs a signal through processUp and processDown in blocks of `blockSize` and returns the output.
template <typename Source>
std::vector<double> runChain (double sampleRate, int numSamples, int blockSize, Source source)
{
    Oversampler8x oversampler;
    oversampler.prepare (sampleRate, blockSize, 1);
    juce::AudioBuffer<double> block (1, blockSize);
    std::vector<double> out ((size_t) numSamples);
    for (int start = 0; start < numSamples; start += blockSize)
    {
        const int n = std::min (blockSize, numSamples - start);
        for (int i = 0; i < n; ++i)
            block.setSample (0, i, source (start + i));
        oversampler.processUp (block, n);
        oversampler.processDown (block, n);
        for (int i = 0; i < n; ++i)
            out[(size_t) (start + i)] = block.getSample (0, i);
    }
    return out;
}

// Amplitude of the sinusoid at `omega` (radians per sample) by a least-squares fit of
// a·sin + b·cos over samples [first, end).
double fittedAmplitude (const std::vector<double>& y, int first, double omega)
{
    double ss = 0.0, cc = 0.0, sc = 0.0, ys = 0.0, yc = 0.0;
    for (size_t i = (size_t) first; i < y.size(); ++i)
    {
        const double s = std::sin (omega * (double) i), c = std::cos (omega * (double) i);
        ss += s * s;
        cc += c * c;
        sc += s * c;
        ys += y[i] * s;
        yc += y[i] * c;
    }
    const double det = ss * cc - sc * sc;
    const double a = (ys * cc - yc * sc) / det, b = (yc * ss - ys * sc) / det;
    return std::sqrt (a * a + b * b);
}
} // namespace

TEST (Oversampler8x, TablesAsDesigned)
{
    const struct
    {
        const double* taps;
        size_t size;
        double first, last;
    } tables[] = {
        { Oversampler8x::stage1Taps, std::size (Oversampler8x::stage1Taps), 0.04228789573101845, -0.00021815997848600947 },
        { Oversampler8x::stage2Taps, std::size (Oversampler8x::stage2Taps), 0.0779799357598352, 0.0026710842480584668 },
        { Oversampler8x::stage3Taps, std::size (Oversampler8x::stage3Taps), 0.12021130720450901, -0.016692877465495824 },
    };
    const size_t expectedSizes[] = { 65, 49, 33 };
    Oversampler8x oversampler;
    OversamplingStage2x* stages[] = { &oversampler.getStage1(), &oversampler.getStage2(), &oversampler.getStage3() };

    for (size_t t = 0; t < 3; ++t)
    {
        const auto& table = tables[t];
        EXPECT_EQ (table.size, expectedSizes[t]);
        EXPECT_EQ (table.taps[0], table.first);
        EXPECT_EQ (table.taps[table.size - 1], table.last);
        // Each table sums to 1; summed in double they land within 4e-16 of it.
        double sum = 0.0;
        for (size_t k = 0; k < table.size; ++k)
            sum += table.taps[k];
        EXPECT_NEAR (sum, 1.0, 1e-15) << "stage " << t + 1;
        EXPECT_EQ (stages[t]->getNumTaps(), (int) table.size);
        EXPECT_TRUE (std::equal (stages[t]->getTaps().begin(), stages[t]->getTaps().end(), table.taps));
    }
}

// The vector kernels against the direct form (bit for bit, or within the fused kernels' bound):
// every channel count and block size,
// blocks of changing length (so the histories must carry across calls and chunk edges), the up
// direction on random input and the down direction on independent random 8x input.
TEST (Oversampler8x, MatchesDirectForm)
{
    const int channelCounts[] = { 1, 2, 3, 6, 12, 16 };
    const int blockSizes[] = { 1, 7, 64, 512 };

    for (const auto set : instructionSetsToTest())
        for (const int channels : channelCounts)
            for (const int blockSize : blockSizes)
            {
                SCOPED_TRACE (testing::Message() << "instruction set " << (int) set << ", " << channels
                                                 << " channels, block " << blockSize);
                std::mt19937 rng ((unsigned) (channels * 1000 + blockSize));
                std::uniform_int_distribution<int> length (1, blockSize);

                Oversampler8x fast;
                fast.setInstructionSet (set);
                fast.prepare (48000.0, blockSize, channels);
                DirectOversampler direct;
                direct.prepare (blockSize, channels);

                // One extra channel that neither side may touch or read.
                juce::AudioBuffer<double> input (channels + 1, blockSize), fastOut (channels, blockSize),
                    directOut (channels, blockSize);
                int processed = 0, mismatches = 0;
                while (processed < 1500 && mismatches == 0)
                {
                    const int n = length (rng);
                    fillRandom (input, n, rng);
                    EXPECT_EQ (fast.processUp (input, n), 8 * n);
                    direct.processUp (input, n);
                    mismatches += countDifferences (set, fast.getBuffer2x(), direct.buffer2x, channels, 2 * n);
                    mismatches += countDifferences (set, fast.getBuffer4x(), direct.buffer4x, channels, 4 * n);
                    mismatches += countDifferences (set, fast.getBuffer8x(), direct.buffer8x, channels, 8 * n);

                    fillRandom (fast.getBuffer8x(), 8 * n, rng);
                    direct.buffer8x.makeCopyOf (fast.getBuffer8x());
                    fast.processDown (fastOut, n);
                    direct.processDown (directOut, n);
                    mismatches += countDifferences (set, fast.getBuffer4x(), direct.buffer4x, channels, 4 * n);
                    mismatches += countDifferences (set, fast.getBuffer2x(), direct.buffer2x, channels, 2 * n);
                    mismatches += countDifferences (set, fastOut, directOut, channels, n);
                    processed += n;
                }
                EXPECT_EQ (mismatches, 0) << "first difference within host samples " << processed;
            }
}

// The stage alone with tables of every parity and size (empty included), call lengths across
// the internal chunk size, and odd decimator calls whose last sample is dropped.
TEST (OversamplingStage2x, MatchesDirectFormForAnyTable)
{
    const int tapCounts[] = { 0, 1, 2, 3, 4, 17, 64, 65 };
    const int callLengths[] = { 1, 3, 2, 255, 256, 257, 600, 5, 1000, 9 };
    const int channels = 3;

    for (const auto set : instructionSetsToTest())
        for (const int numTaps : tapCounts)
        {
            SCOPED_TRACE (testing::Message() << "instruction set " << (int) set << ", " << numTaps << " taps");
            std::mt19937 rng ((unsigned) numTaps);
            std::uniform_real_distribution<double> dist (-1.0, 1.0);
            std::vector<double> table ((size_t) numTaps);
            for (auto& h : table)
                h = dist (rng);

            OversamplingStage2x fast (table.data(), numTaps);
            fast.setInstructionSet (set);
            fast.prepare (channels);
            DirectStage direct { table };
            direct.prepare (channels);

            juce::AudioBuffer<double> input (channels, 2000), fastOut (channels, 2000), directOut (channels, 2000);
            for (const int n : callLengths)
            {
                fillRandom (input, n, rng);
                fast.upsample (input.getArrayOfReadPointers(), n, fastOut.getArrayOfWritePointers(), channels);
                direct.upsample (input.getArrayOfReadPointers(), n, directOut.getArrayOfWritePointers(), channels);
                EXPECT_EQ (countDifferences (set, fastOut, directOut, channels, 2 * n), 0) << "upsample " << n;

                fast.downsample (input.getArrayOfReadPointers(), n, fastOut.getArrayOfWritePointers(), channels);
                direct.downsample (input.getArrayOfReadPointers(), n, directOut.getArrayOfWritePointers(), channels);
                EXPECT_EQ (countDifferences (set, fastOut, directOut, channels, n / 2), 0) << "downsample " << n;
            }
        }
}

TEST (Oversampler8x, UnitSampleGivesTwiceTheFirstTableAtTwiceTheRate)
{
    Oversampler8x oversampler;
    oversampler.prepare (48000.0, 64, 1);
    juce::AudioBuffer<double> input (1, 64);
    input.clear();
    input.setSample (0, 0, 1.0);
    oversampler.processUp (input, 64);

    for (int k = 0; k < 128; ++k)
    {
        const double expected = k < 65 ? 2.0 * Oversampler8x::stage1Taps[k] : 0.0;
        EXPECT_EQ (oversampler.getBuffer2x().getSample (0, k), expected) << "2x sample " << k;
    }
}

// Measured reference: the up-down chain's impulse response peaks at host sample 3, the reported
// latency, with 0.64442851 (±1e-8; sample 2 holds 0.35314908); the cascade is a finite filter whose
// response is exactly zero from host sample 96 on.
TEST (Oversampler8x, ChainImpulseResponsePeaksAtTheLatency)
{
    const auto response = runChain (48000.0, 256, 64, [] (int i) { return i == 0 ? 1.0 : 0.0; });

    Oversampler8x oversampler;
    EXPECT_EQ (oversampler.getLatencySamples(), 3);
    oversampler.prepare (44100.0, 512, 2);
    EXPECT_EQ (oversampler.getLatencySamples(), 3);
    EXPECT_DOUBLE_EQ (oversampler.getRate8x(), 352800.0);

    size_t peak = 0;
    for (size_t i = 1; i < response.size(); ++i)
        if (std::abs (response[i]) > std::abs (response[peak]))
            peak = i;
    EXPECT_EQ ((int) peak, oversampler.getLatencySamples());
    EXPECT_NEAR (response[3], 0.64442851, 1e-8);
    EXPECT_NEAR (response[2], 0.35314908, 1e-8);
    EXPECT_NE (response[95], 0.0);
    for (size_t i = 96; i < response.size(); ++i)
        EXPECT_EQ (response[i], 0.0) << "sample " << i;
}

// Measured reference gains of the up-down chain on sines (dB, ±0.001 dB; the fit itself is exact to
// far better). The response depends on the frequency relative to the host rate only (10 kHz at
// 48 kHz equals 20 kHz at 96 kHz); the low-delay tables ripple by up to 0.7 dB within 0.21 of the
// host rate and fall to -5.05 dB at 20 kHz for 44.1 kHz.
TEST (Oversampler8x, ChainFrequencyResponse)
{
    const struct
    {
        double sampleRate, frequency, gainDb;
    } cases[] = {
        { 44100.0, 100.0, 0.000121 },
        { 44100.0, 1000.0, -0.086209 },
        { 44100.0, 10000.0, -0.567446 },
        { 44100.0, 16000.0, -0.223113 },
        { 44100.0, 20000.0, -5.053849 },
        { 48000.0, 100.0, 0.000100 },
        { 48000.0, 1000.0, -0.067571 },
        { 48000.0, 10000.0, -0.684217 },
        { 48000.0, 16000.0, -0.031777 },
        { 48000.0, 20000.0, -0.643391 },
        { 96000.0, 100.0, 0.000006 },
        { 96000.0, 1000.0, -0.004427 },
        { 96000.0, 10000.0, -0.586385 },
        { 96000.0, 20000.0, -0.684217 },
        { 96000.0, 40000.0, -0.643391 },
    };
    for (const auto& c : cases)
    {
        const double omega = juce::MathConstants<double>::twoPi * c.frequency / c.sampleRate;
        const auto out = runChain (c.sampleRate, 16384, 512, [omega] (int i) { return 0.5 * std::sin (omega * i); });
        const double gainDb = 20.0 * std::log10 (fittedAmplitude (out, 1024, omega) / 0.5);
        EXPECT_NEAR (gainDb, c.gainDb, 0.001) << c.frequency << " Hz at " << c.sampleRate << " Hz";
    }
}

// A constant input: stage 1 alone settles at 2 × (sum of the even taps) on even 2x samples and
// 2 × (sum of the odd taps) on odd ones; the whole chain passes DC with a measured gain of
// 0.99999665907 (±1e-10), the sum of its impulse response.
TEST (Oversampler8x, DcGain)
{
    double evenSum = 0.0, oddSum = 0.0;
    for (size_t k = 0; k < std::size (Oversampler8x::stage1Taps); ++k)
        (k % 2 == 0 ? evenSum : oddSum) += Oversampler8x::stage1Taps[k];

    Oversampler8x oversampler;
    oversampler.prepare (48000.0, 128, 1);
    juce::AudioBuffer<double> block (1, 128);
    for (int pass = 0; pass < 4; ++pass)
    {
        for (int i = 0; i < 128; ++i)
            block.setSample (0, i, 1.0);
        oversampler.processUp (block, 128);
        if (pass == 3)
            for (int k = 0; k < 256; k += 2)
            {
                EXPECT_NEAR (oversampler.getBuffer2x().getSample (0, k), 2.0 * evenSum, 1e-14);
                EXPECT_NEAR (oversampler.getBuffer2x().getSample (0, k + 1), 2.0 * oddSum, 1e-14);
            }
        oversampler.processDown (block, 128);
    }
    for (int i = 0; i < 128; ++i)
        EXPECT_NEAR (block.getSample (0, i), 0.99999665907, 1e-10) << "sample " << i;
}

// After reset (or a new prepare) the output depends only on the new input: the same as a fresh
// instance, bit for bit.
TEST (Oversampler8x, ResetAndPrepareClearTheState)
{
    const int channels = 2, blockSize = 96;
    std::mt19937 rng (7);
    juce::AudioBuffer<double> noise (channels, blockSize), probe (channels, blockSize);
    fillRandom (probe, blockSize, rng);

    Oversampler8x fresh;
    fresh.prepare (48000.0, blockSize, channels);
    juce::AudioBuffer<double> expected (probe);
    fresh.processUp (expected, blockSize);
    fresh.processDown (expected, blockSize);

    for (const bool usePrepare : { false, true })
    {
        Oversampler8x used;
        used.prepare (48000.0, blockSize, channels);
        for (int pass = 0; pass < 3; ++pass)
        {
            fillRandom (noise, blockSize, rng);
            used.processUp (noise, blockSize);
            used.processDown (noise, blockSize);
        }
        if (usePrepare)
            used.prepare (48000.0, blockSize, channels);
        else
            used.reset();

        for (auto* buffer : { &used.getBuffer2x(), &used.getBuffer4x(), &used.getBuffer8x() })
        {
            EXPECT_TRUE (buffer->hasBeenCleared());
            EXPECT_EQ (buffer->getMagnitude (0, buffer->getNumSamples()), 0.0);
        }
        juce::AudioBuffer<double> actual (probe);
        used.processUp (actual, blockSize);
        EXPECT_FALSE (used.getBuffer8x().hasBeenCleared());
        used.processDown (actual, blockSize);
        EXPECT_EQ (countBitDifferences (actual, expected, channels, blockSize), 0) << (usePrepare ? "prepare" : "reset");
    }
}

TEST (Oversampler8x, NoChannelsProcessesNothing)
{
    Oversampler8x oversampler;
    oversampler.prepare (48000.0, 64, 0);
    juce::AudioBuffer<double> empty (0, 64);
    EXPECT_EQ (oversampler.getNumChannels(), 0);
    EXPECT_EQ (oversampler.processUp (empty, 64), 512);
    oversampler.processDown (empty, 64);
    EXPECT_EQ (oversampler.getBuffer8x().getNumChannels(), 0);
}
