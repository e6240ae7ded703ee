/*
 * Renders a seeded programme through the processor once, in place, and prints sums over the output
 * and the final meter readings. The optional arguments are, in order, the layout, the length in
 * seconds and the processing form. The exit code is 1 if the layout is refused.
 */
#include "bench/ProgrammeSignal.h"
#include "engine/ParameterIds.h"
#include "engine/PluginProcessor.h"

#include <cstdio>
#include <cstring>
#include <memory>

// A fixed render for instruction counting under callgrind: ten seconds of programme at 48 kHz
// (stereo) or 96 kHz (9.1.6), 512-sample blocks, 64-bit, Gain +6 dB. Prints a checksum of the
// output so that two builds can also be compared for equal output. A third argument "plain" runs
// the stages' reference forms instead.
int main (int argc, char** argv)
{
    // Any first argument other than "9.1.6" gives stereo. A length that atof cannot read becomes
    // 0, which renders nothing.
    const bool immersive = argc > 1 && std::strcmp (argv[1], "9.1.6") == 0;
    const double seconds = argc > 2 ? std::atof (argv[2]) : 10.0;
    const bool plain = argc > 3 && std::strcmp (argv[3], "plain") == 0;
    const double rate = immersive ? 96000.0 : 48000.0;
    const auto set = immersive ? juce::AudioChannelSet::create9point1point6() : juce::AudioChannelSet::stereo();
    constexpr int block = 512;

    // Declared before the processor, so that JUCE outlives it: locals are destroyed in reverse
    // order.
    const juce::ScopedJuceInitialiser_GUI juce;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
    auto processor = std::make_unique<PluginProcessor>();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    if (! processor->setBusesLayout (layout))
        return 1;
    processor->setProcessingPrecision (juce::AudioProcessor::doublePrecision);
    auto* gain = processor->valueTreeState.getParameter (Q58Ids::gain);
    gain->setValueNotifyingHost (gain->convertTo0to1 (6.0f));
    processor->useReferenceForms (plain);
    processor->prepareToPlay (rate, block);

    const int total = (int) (seconds * rate);
    juce::AudioBuffer<double> audio (set.size(), total);
    ProgrammeSignal::fill (audio, rate, 7);

    juce::MidiBuffer midi;
    // Ten seconds at 48 kHz are 480000 samples, or 937 whole blocks; the remaining 256 samples
    // keep the unprocessed programme and still count in the sums below.
    for (int start = 0; start + block <= total; start += block)
    {
        // This buffer refers to the memory of audio, so processing a piece changes the full render
        // directly.
        juce::AudioBuffer<double> piece (audio.getArrayOfWritePointers(), set.size(), start, block);
        processor->processBlock (piece, midi);
    }

    double sum = 0.0, sumSquares = 0.0;
    for (int ch = 0; ch < set.size(); ++ch)
        for (int i = 0; i < total; ++i)
        {
            // Weights cycling from 1 to 7 make the sum depend on sample positions, so most
            // reorderings or shifts change it, which a plain sum would miss.
            sum += audio.getSample (ch, i) * (1 + (i % 7));
            sumSquares += audio.getSample (ch, i) * audio.getSample (ch, i);
        }
    // Seventeen significant digits tell any two different doubles apart.
    std::printf ("%s%s %.1f s: checksum %.17g energy %.17g\n", immersive ? "9.1.6" : "stereo", plain ? " plain" : "", seconds, sum, sumSquares);
    const auto& m = processor->meteringEngine;
    std::printf ("meters: integrated %.9g / in %.9g, short-term %.9g, range %.9g, true peak %.9g, gr max %.9g\n",
                 (double) m.integratedLufs.load(), (double) m.inputIntegratedLufs.load(), (double) m.shortTermLufs.load(),
                 (double) m.loudnessRangeLu.load(), (double) m.truePeakDb.load(), (double) m.grMaxDb.load());
    return 0;
}
