/*
 * Times the same round trip, 512 samples up to eight times the rate and back down, in two forms:
 * the Oversampler8x class and a plain direct-form FIR chain built from its tap tables. Both take
 * their input from makeNoise and report through setAudioCounters, so their figures can be set side
 * by side. Setup happens before each timed loop, and filter histories carry on from one iteration
 * to the next, so the loops measure a running stream rather than a fresh start.
 */
#include "engine/dsp/Oversampler8x.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

// The oversampler up and down, as the processor runs it per block. Counters: realtime_x = seconds
// of audio per second of CPU; core_pct = percent of one core needed to keep up in real time. Both
// are computed from CPU time as rates, so the report prints them with a "/s" or "s" suffix.
namespace
{
constexpr int blockSize = 512;

// Turns the iteration count into seconds of audio, which the library then divides by the CPU time.
// For example, 1000 iterations at 48 kHz are 10.67 s of audio; done in 0.1067 s of CPU time, they
// give realtime_x = 100. The division by 100 and the inversion turn the same figures into core_pct
// = 1. The cost is that of the whole bus, not of one channel.
void setAudioCounters (benchmark::State& state, double sampleRate)
{
    const double audioSeconds = (double) state.iterations() * blockSize / sampleRate;
    state.counters["realtime_x"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
    state.counters["core_pct"] =
        benchmark::Counter (audioSeconds / 100.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The fixed seed makes every call with the same channel count return the same samples, so both
// benchmarks filter identical input.
juce::AudioBuffer<double> makeNoise (int numChannels)
{
    juce::AudioBuffer<double> buffer (numChannels, blockSize);
    std::mt19937 rng (1);
    std::uniform_real_distribution<double> dist (-0.5, 0.5);
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample (c, i, dist (rng));
    return buffer;
}

// Arguments: channels, sample rate, kernels (0 = chosen for this processor, 1 = x86-64 baseline).
void oversamplerUpDown (benchmark::State& state)
{
    const auto numChannels = (int) state.range (0);
    const auto sampleRate = (double) state.range (1);
    juce::ScopedNoDenormals noDenormals;

    Oversampler8x oversampler;
    // All three stages are switched together, so a baseline run mixes in no kernels chosen for the
    // processor.
    if (state.range (2) == 1)
        for (auto* stage : { &oversampler.getStage1(), &oversampler.getStage2(), &oversampler.getStage3() })
            stage->setInstructionSet (OversamplingStage2x::InstructionSet::baseline);
    oversampler.prepare (sampleRate, blockSize, numChannels);
    const auto input = makeNoise (numChannels);
    juce::AudioBuffer<double> output (numChannels, blockSize);

    for (auto _ : state)
    {
        oversampler.processUp (input, blockSize);
        oversampler.processDown (output, blockSize);
        // Using one output sample as an observed result keeps the compiler from dropping the work
        // as unused.
        benchmark::DoNotOptimize (output.getReadPointer (0)[blockSize - 1]);
    }
    state.SetLabel (state.range (2) == 1 ? "baseline" : "auto");
    setAudioCounters (state, sampleRate);
}

// The plain form for comparison: histories newest first, shifted by one per sample.
struct DirectStage
{
    // The taps, then one history per channel for each direction. The constructor copies down from
    // up, so up has to stay declared before it.
    std::vector<double> h;
    std::vector<std::vector<double>> up, down;

    DirectStage (const double* taps, int n, int numChannels)
        : h (taps, taps + n),
          up ((size_t) numChannels, std::vector<double> ((size_t) n, 0.0)),
          down (up)
    {
    }

    // Moves values from the oldest end towards the newest, so each is copied before it is
    // overwritten; the other direction would smear d[0] over the whole history. The history must
    // hold at least one value, because size() - 1 wraps round at zero.
    static void push (std::vector<double>& d, double x)
    {
        for (size_t k = d.size() - 1; k > 0; --k)
            d[k] = d[k - 1];
        d[0] = x;
    }

    // Writes two output samples for each input sample: the even taps make the first and the odd
    // taps the second. This equals filtering a signal with zeros put between the samples, without
    // computing the products that would be zero. So out needs room for 2 * n samples per channel.
    void upsample (const double* const* in, int n, double* const* out, int numChannels)
    {
        const int taps = (int) h.size();
        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < n; ++i)
            {
                auto& u = up[(size_t) c];
                push (u, in[c][i]);
                double e = 0.0, o = 0.0;
                for (int k = 0; k < taps - 1; k += 2)
                {
                    e += u[(size_t) (k / 2)] * h[(size_t) k];
                    o += u[(size_t) (k / 2)] * h[(size_t) k + 1];
                }
                // An odd tap count leaves one even tap without a partner. With 65 taps the loop
                // pairs 0 to 63, and tap 64 meets u[32] here.
                if (taps % 2 == 1)
                    e += u[(size_t) (taps / 2)] * h[(size_t) taps - 1];
                // Each phase holds about half of the filter's gain, so doubling restores the
                // level.
                out[c][2 * i] = 2.0 * e;
                out[c][2 * i + 1] = 2.0 * o;
            }
    }

    // Here n counts input samples, and n / 2 are written. Both samples of a pair enter the history
    // before the sum, so the second of them meets h[0]; the sum is taken only for outputs that are
    // kept.
    void downsample (const double* const* in, int n, double* const* out, int numChannels)
    {
        for (int c = 0; c < numChannels; ++c)
            for (int o = 0; o < n / 2; ++o)
            {
                auto& d = down[(size_t) c];
                push (d, in[c][2 * o]);
                push (d, in[c][2 * o + 1]);
                double y = 0.0;
                for (size_t k = 0; k < h.size(); ++k)
                    y += d[k] * h[k];
                out[c][o] = y;
            }
    }
};

void directFormUpDown (benchmark::State& state)
{
    const auto numChannels = (int) state.range (0);
    const auto sampleRate = (double) state.range (1);
    juce::ScopedNoDenormals noDenormals;

    // The counts must match the lengths of the tap tables, since the constructor copies that many
    // values from a bare pointer.
    DirectStage s1 (Oversampler8x::stage1Taps, 65, numChannels), s2 (Oversampler8x::stage2Taps, 49, numChannels),
        s3 (Oversampler8x::stage3Taps, 33, numChannels);
    juce::AudioBuffer<double> b2 (numChannels, 2 * blockSize), b4 (numChannels, 4 * blockSize),
        b8 (numChannels, 8 * blockSize), output (numChannels, blockSize);
    const auto input = makeNoise (numChannels);

    for (auto _ : state)
    {
        s1.upsample (input.getArrayOfReadPointers(), blockSize, b2.getArrayOfWritePointers(), numChannels);
        s2.upsample (b2.getArrayOfReadPointers(), 2 * blockSize, b4.getArrayOfWritePointers(), numChannels);
        s3.upsample (b4.getArrayOfReadPointers(), 4 * blockSize, b8.getArrayOfWritePointers(), numChannels);
        // The way down runs the stages in reverse and writes over b4 and b2, whose upsampled
        // contents have been used by then. Each stage can serve both directions because its up and
        // down histories are separate.
        s3.downsample (b8.getArrayOfReadPointers(), 8 * blockSize, b4.getArrayOfWritePointers(), numChannels);
        s2.downsample (b4.getArrayOfReadPointers(), 4 * blockSize, b2.getArrayOfWritePointers(), numChannels);
        s1.downsample (b2.getArrayOfReadPointers(), 2 * blockSize, output.getArrayOfWritePointers(), numChannels);
        benchmark::DoNotOptimize (output.getReadPointer (0)[blockSize - 1]);
    }
    state.SetLabel ("direct form");
    setAudioCounters (state, sampleRate);
}
} // namespace

BENCHMARK (oversamplerUpDown)
    ->ArgNames ({ "channels", "rate", "kernels" })
    ->ArgsProduct ({ { 2, 12, 16 }, { 48000, 96000 }, { 0, 1 } })
    ->Unit (benchmark::kMicrosecond);

BENCHMARK (directFormUpDown)
    ->ArgNames ({ "channels", "rate" })
    ->ArgsProduct ({ { 2, 12, 16 }, { 48000, 96000 } })
    ->Unit (benchmark::kMicrosecond);


