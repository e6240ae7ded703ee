/*
 * Measures PluginProcessor::processBlock on a looping ten-second programme, over several layouts,
 * rates, block sizes and both sample precisions. The small benchmark functions pick the precision
 * and fade speed and hand over to runProcessBlock, which gets a configured processor from
 * makePrepared, feeds it block by block and reports the cost together with how often the gain
 * stages were at work. The case list fixes the order of the arguments that runProcessBlock reads
 * by index.
 */
#include "bench/ProgrammeSignal.h"
#include "engine/ParameterIds.h"
#include "engine/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

// The whole processBlock as a host calls it: metering, the gain control loop, the clipper and the
// oversampler, on programme material hot enough that Grip, Composure and the clipper all work.
namespace
{
// Index 0 has 2 channels and 1 has 12; 2, like any other value, selects the 16 channels of 9.1.6.
const juce::AudioChannelSet layoutFor (int index)
{
    switch (index)
    {
        case 0: return juce::AudioChannelSet::stereo();
        case 1: return juce::AudioChannelSet::create7point1point4();
        default: return juce::AudioChannelSet::create9point1point6();
    }
}

// Sets layout, precision, gain and forms first and calls prepareToPlay last, so preparation sees
// the final configuration. Returns null if the processor refuses the layout; the caller has to
// check for that.
std::unique_ptr<PluginProcessor> makePrepared (const juce::AudioChannelSet& set, double rate, int block, bool doublePrecision,
                                               bool foldDown, bool plainForms)
{
    // JUCE hands this type to processors constructed afterwards, so it is set just before
    // construction and put back just after, leaving later ones unaffected.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
    auto processor = std::make_unique<PluginProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    if (! processor->setBusesLayout (layout))
        return nullptr;
    processor->setProcessingPrecision (doublePrecision ? juce::AudioProcessor::doublePrecision
                                                       : juce::AudioProcessor::singlePrecision);
    // The host-facing setter takes a value from 0 to 1, so 6.0 in the parameter's own range is
    // converted first.
    auto* gain = processor->valueTreeState.getParameter (Q58Ids::gain);
    gain->setValueNotifyingHost (gain->convertTo0to1 (6.0f));
    processor->setMeterReference51 (foldDown);
    processor->useReferenceForms (plainForms);
    processor->prepareToPlay (rate, block);
    return processor;
}

// At 96 kHz a 512-sample block lasts 5.33 ms; if it takes 0.16 ms of CPU time, core_pct is 3 and
// realtime_x about 33.
void setCounters (benchmark::State& state, double audioSeconds, int numChannels)
{
    state.counters["realtime_x"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
    state.counters["core_pct"] = benchmark::Counter (audioSeconds / 100.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["channels"] = numChannels;
}

// The sample type selects both the processBlock overload and the precision set in makePrepared, so
// the two agree. The library may call this several times with growing iteration counts; each call
// starts with a new processor, the programme's beginning and full level.
template <typename Sample>
void runProcessBlock (benchmark::State& state, double fadeDecibelsPerSecond)
{
    const auto set = layoutFor ((int) state.range (0));
    const double rate = (double) state.range (1);
    const int block = (int) state.range (2);
    const bool foldDown = state.range (3) != 0;
    const bool plainForms = state.range (4) != 0;
    const int numChannels = set.size();

    auto processor = makePrepared (set, rate, block, std::is_same_v<Sample, double>, foldDown, plainForms);
    if (processor == nullptr)
    {
        state.SkipWithError ("layout refused");
        return;
    }

    juce::AudioBuffer<Sample> programme (numChannels, (int) (10.0 * rate));
    ProgrammeSignal::fill (programme, rate, 7);
    juce::AudioBuffer<Sample> work (numChannels, block);
    juce::MidiBuffer midi;
    // The fade is a gain that steps once per block and is constant within it. At 200 dB/s and 48
    // kHz, 512 samples make 2.13 dB, a factor of about 0.78; at 0 dB/s the factor is exactly 1.
    const double fadePerBlock = std::pow (10.0, -fadeDecibelsPerSecond * block / (20.0 * rate));
    double fade = 1.0;
    int position = 0;
    double gripBlocks = 0.0, clippedBlocks = 0.0, blocks = 0.0;

    for (auto _ : state)
    {
        // Only whole blocks are read. Of 480000 samples, 937 blocks of 512 fit; the next would run
        // past the end, so reading starts again at 0. The fade is not reset here and goes on
        // falling across the loops.
        if (position + block > programme.getNumSamples())
            position = 0;
        // processBlock works in place, so the buffer is refilled every time. This copy lies inside
        // the timed loop and is part of the reported cost.
        for (int ch = 0; ch < numChannels; ++ch)
        {
            const Sample* source = programme.getReadPointer (ch, position);
            Sample* dest = work.getWritePointer (ch);
            for (int i = 0; i < block; ++i)
                dest[i] = (Sample) (source[i] * fade);
        }
        position += block;
        fade *= fadePerBlock;

        processor->processBlock (work, midi);
        benchmark::DoNotOptimize (work.getReadPointer (0)[0]);

        // These tallies become shares of all blocks, showing whether the load really kept the gain
        // stages busy.
        blocks += 1.0;
        gripBlocks += processor->isGripRecentlyActive() ? 1.0 : 0.0;
        clippedBlocks += processor->getSlowGainReductionNeg() < -0.5f ? 1.0 : 0.0;
    }

    setCounters (state, (double) state.iterations() * block / rate, numChannels);
    // The lower bound of 1 avoids dividing by zero when no block has run.
    state.counters["grip_blocks"] = gripBlocks / std::max (1.0, blocks);
    state.counters["slow_gr_blocks"] = clippedBlocks / std::max (1.0, blocks);
    state.SetLabel ((set.getDescription() + (std::is_same_v<Sample, double> ? ", 64-bit" : ", 32-bit")
                     + (foldDown ? ", fold-down" : "") + (plainForms ? ", plain forms" : ""))
                        .toStdString());
}

void processBlock64 (benchmark::State& state) { runProcessBlock<double> (state, 0.0); }
void processBlock32 (benchmark::State& state) { runProcessBlock<float> (state, 0.0); }

// Programme fading at 200 dB/s through the denormal range into exact silence; per block it must
// cost no more than the programme itself.
void fadeToSilence64 (benchmark::State& state) { runProcessBlock<double> (state, 200.0); }
// The fade gain drops below the smallest normal float after about 759 dB, or 3.8 s of audio; for
// double it takes about 31 s.
void fadeToSilence32 (benchmark::State& state) { runProcessBlock<float> (state, 200.0); }

// plain = 1 runs the stages' per-sample reference forms: the engine as it was before its
// optimisation, for before/after figures from one binary under the same load.
void processorCases (benchmark::internal::Benchmark* b)
{
    // The names follow the order in which runProcessBlock reads state.range (0) to (4).
    b->ArgNames ({ "layout", "rate", "block", "foldDown", "plain" });
    for (const int plain : { 0, 1 })
    {
        b->Args ({ 0, 48000, 512, 0, plain });
        // The short block shows the work done once per call, which 512 samples would spread thin.
        b->Args ({ 0, 48000, 32, 0, plain });
        b->Args ({ 1, 48000, 512, 0, plain });
        b->Args ({ 1, 48000, 512, 1, plain });
        b->Args ({ 2, 96000, 512, 0, plain });
        b->Args ({ 2, 96000, 512, 1, plain });
    }
    b->Unit (benchmark::kMicrosecond);
    // On a shared machine the fastest repetition is the one least disturbed by other work.
    b->ComputeStatistics ("min", [] (const std::vector<double>& v) { return *std::min_element (v.begin(), v.end()); });
}
} // namespace

BENCHMARK (processBlock64)->Apply (processorCases);
BENCHMARK (processBlock32)->Apply (processorCases);
// The longer minimum time lets the run go far beyond the fade, so that silence is measured as
// well.
BENCHMARK (fadeToSilence64)->ArgNames ({ "layout", "rate", "block", "foldDown", "plain" })->Args ({ 0, 48000, 512, 0, 0 })->MinTime (3.0)->Unit (benchmark::kMicrosecond);
BENCHMARK (fadeToSilence32)->ArgNames ({ "layout", "rate", "block", "foldDown", "plain" })->Args ({ 0, 48000, 512, 0, 0 })->MinTime (3.0)->Unit (benchmark::kMicrosecond);
