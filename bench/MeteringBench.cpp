#include "engine/dsp/ChannelPlan.h"
#include "engine/dsp/Oversampler8x.h"
#include "engine/measurement/MeteringEngine.h"

#include <benchmark/benchmark.h>

#include <random>

// The metering the core runs per block (loudness in and out, peaks, true peak, correlation),
// per channel at 48 kHz, measured on a layout's own channels or on its 5.1 fold-down.
// Counters as in the oversampler case: realtime_x and core_pct; core_pct_per_channel divides by
// the bus's channel count.
namespace
{
constexpr int blockSize = 512;
constexpr double sampleRate = 48000.0;

// Arguments: layout (0 = stereo, 1 = 7.1.4), fold-down measuring (0 = off, 1 = on).
void meteringPerBlock (benchmark::State& state)
{
    const auto set = state.range (0) == 0 ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::create7point1point4();
    const bool foldDown = state.range (1) == 1;
    const int numChannels = set.size();
    juce::ScopedNoDenormals noDenormals;

    const auto plan = makeChannelPlanForLayout (set);
    const auto roles = buildChannelRoleMap (set);
    MeteringEngine engine;
    engine.prepare (sampleRate, plan, blockSize);
    engine.setFoldDownActive (foldDown ? 1 : 0);
    Oversampler8x oversampler;
    oversampler.prepare (sampleRate, blockSize, numChannels);

    juce::AudioBuffer<double> audio (numChannels, blockSize);
    std::mt19937 random (2);
    std::normal_distribution<double> gauss (0.0, 0.2);
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < blockSize; ++i)
            audio.setSample (ch, i, gauss (random));
    oversampler.processUp (audio, blockSize); // a realistic 8x buffer for the true-peak prediction
    juce::AudioBuffer<double> fold (6, blockSize);

    for (auto _ : state)
    {
        if (foldDown)
        {
            foldDownTo51 (audio, fold, roles, blockSize);
            engine.processInput (fold, blockSize);
        }
        else
        {
            engine.processInput (audio, blockSize);
        }
        engine.measureStereoPeaks (audio, blockSize);
        engine.measurePredictedTruePeak (oversampler.getBuffer8x(), 8 * blockSize);
        engine.measureOutputPeaks (audio, blockSize);
        engine.measurePostTrimPeak (audio, blockSize);
        if (foldDown)
        {
            foldDownTo51 (audio, fold, roles, blockSize);
            engine.processOutput (fold, blockSize);
            engine.measureFoldDownTruePeak (fold, blockSize);
        }
        else
        {
            engine.processOutput (audio, blockSize);
        }
        engine.measureCorrelation (audio, blockSize);
        benchmark::DoNotOptimize (engine.momentaryLufs.load());
    }

    const double audioSeconds = (double) state.iterations() * blockSize / sampleRate;
    state.counters["realtime_x"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
    state.counters["core_pct"] = benchmark::Counter (audioSeconds / 100.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["core_pct_per_channel"] = benchmark::Counter (audioSeconds * numChannels / 100.0,
                                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetLabel (juce::String (set.getDescription() + (foldDown ? ", fold-down" : ", own channels")).toStdString());
}
} // namespace

BENCHMARK (meteringPerBlock)->Args ({ 0, 0 })->Args ({ 1, 0 })->Args ({ 1, 1 })->Unit (benchmark::kMicrosecond);
