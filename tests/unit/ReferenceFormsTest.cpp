/*
 * Runs two processors over the same signal, one with the fast stages and one with the plain
 * reference forms, and requires them to agree. The test walks a table of cases and picks the
 * sample type; the comparison sets both processors up alike, feeds them block by block, and after
 * each block checks the output samples and then the readouts. The output tolerance is derived from
 * single-precision rounding and the oversampler's taps, while the readouts share a fixed one.
 */
#include "bench/ProgrammeSignal.h"
#include "engine/ParameterIds.h"
#include "engine/PluginProcessor.h"
#include "engine/dsp/Oversampler8x.h"
#include "unit/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using namespace ProcessorFixture;

namespace
{
// One run of the comparison. The block size sent to the processors is separate from the size they
// are prepared for, so a case can exceed it: 1000 samples against 512 prepared.
struct FormsCase
{
    juce::AudioChannelSet set;
    double rate;
    int block, prepared;
    bool doublePrecision;
    float gainDb, grip, composure, energy, foresight, ceilingDb;
};

// Every readout the editor and the host see.
std::vector<float> readouts (PluginProcessor& p)
{
    auto& m = p.meteringEngine;
    // A failure reports only the position in this list, counted from 0: readout 8 is truePeakDb
    // and 20 is the input level of channel 1. Reordering the list changes what those numbers mean.
    return { m.momentaryLufs.load(), m.shortTermLufs.load(), m.integratedLufs.load(), m.inputIntegratedLufs.load(),
             m.loudnessRangeLu.load(), m.samplePeakOutDb.load(), m.lfePeakDb.load(), m.trimPeakDb.load(),
             m.truePeakDb.load(), m.truePeakPreTrimLinear.load(), m.foldDownTruePeakDb.load(), m.correlation.load(),
             m.grSlowDb.load(), m.grFastHeldDb.load(), m.grMaxDb.load(), p.getSlowGainReductionNeg(),
             p.getGainReductionForHost(), p.getSkyWeightedLoudness(), p.getSkyPlainLevel(),
             p.getInputLevelDb (0), p.getInputLevelDb (1) };
}

// Sample has to match c.doublePrecision, because the buffers are built from the one and the
// processors set up from the other. A failed ASSERT leaves only this function, so the caller has
// to look for it.
template <typename Sample>
void compareForms (const FormsCase& c, const std::string& name)
{
    std::unique_ptr<PluginProcessor> processors[2];
    for (int k = 0; k < 2; ++k)
    {
        auto& p = processors[k];
        p = makeProcessor();
        ASSERT_TRUE (setLayout (*p, c.set)) << name;
        p->setProcessingPrecision (c.doublePrecision ? juce::AudioProcessor::doublePrecision : juce::AudioProcessor::singlePrecision);
        setParameter (*p, Q58Ids::gain, c.gainDb);
        setParameter (*p, Q58Ids::grip, c.grip);
        setParameter (*p, Q58Ids::composure, c.composure);
        setParameter (*p, Q58Ids::energy, c.energy);
        setParameter (*p, Q58Ids::foresight, c.foresight);
        setParameter (*p, Q58Ids::ceiling, c.ceilingDb);
        p->setMeterReference51 (true);
        // Index 0 runs the fast forms and index 1 the plain ones. The choice is made before
        // prepareToPlay, and it is the only setting in which the two differ.
        p->useReferenceForms (k == 1);
        p->prepareToPlay (c.rate, c.prepared);
    }

    // Programme, then loud noise, then a fade into silence: every stage working, then idling.
    const int numChannels = c.set.size();
    // At 48 kHz this gives 96000 samples of programme and 24000 of noise; the noise is used twice,
    // so the input lasts 3 seconds.
    const int programmeLength = (int) (2.0 * c.rate), noiseLength = (int) (0.5 * c.rate);
    juce::AudioBuffer<Sample> input (numChannels, programmeLength + 2 * noiseLength);
    ProgrammeSignal::fill (input, c.rate, 11);
    juce::AudioBuffer<Sample> noise (numChannels, noiseLength);
    fillNoise (noise, 1.5, 5);
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < noiseLength; ++i)
        {
            input.setSample (ch, programmeLength + i, noise.getSample (ch, i));
            // The same noise again from its first sample, falling by about 0.0087 dB per sample.
            // After 24000 samples it is some 208 dB down.
            input.setSample (ch, programmeLength + noiseLength + i, (Sample) (noise.getSample (ch, i) * std::pow (0.999, i)));
        }

    // The slow gain is single precision and its fast form may land 2 float ulp (2^-22 relative)
    // from powf. The clipper after it only narrows a difference and leaves at most the ceiling
    // plus its half knee, and each decimating stage widens it by at most the sum of its |taps|.
    double tapSums = 1.0;
    for (const auto& taps :
         { std::vector<double> (std::begin (Oversampler8x::stage1Taps), std::end (Oversampler8x::stage1Taps)),
           std::vector<double> (std::begin (Oversampler8x::stage2Taps), std::end (Oversampler8x::stage2Taps)),
           std::vector<double> (std::begin (Oversampler8x::stage3Taps), std::end (Oversampler8x::stage3Taps)) })
    {
        double sum = 0.0;
        for (double h : taps)
            sum += std::abs (h);
        // The three stages run one after another, so their worst-case growth factors multiply.
        tapSums *= sum;
    }
    // ldexp scales the tap product by 2^-22. With a ceiling of -1 dB the level factor is
    // 10^(-0.9/20), about 0.90, so the bound is roughly 2.15e-7 times the tap product. The added
    // 1e-12 keeps a small absolute allowance.
    const double outputBound = 1.0e-12 + std::ldexp (tapSums, -22) * std::pow (10.0, (c.ceilingDb + 0.1) / 20.0);
    // Readouts (dB, LU, correlation) within a thousandth of the editor's 0.1 step.
    constexpr double readoutBound = 1.0e-4;

    // Each processor works in place on its own copy, so neither sees the other's output.
    juce::AudioBuffer<Sample> outputs[2] = { input, input };
    juce::MidiBuffer midi;
    double largest = 0.0, largestReadout = 0.0;
    for (int start = 0; start < input.getNumSamples(); start += c.block)
    {
        // The last block may be shorter: 132300 samples in blocks of 37 leave 25 at the end.
        const int n = std::min (c.block, input.getNumSamples() - start);
        for (int k = 0; k < 2; ++k)
        {
            // This buffer only refers to the samples of outputs[k], so processBlock writes its
            // result straight back there.
            juce::AudioBuffer<Sample> piece (outputs[k].getArrayOfWritePointers(), numChannels, start, n);
            processors[k]->processBlock (piece, midi);
        }
        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = start; i < start + n; ++i)
            {
                const Sample fast = outputs[0].getSample (ch, i), plain = outputs[1].getSample (ch, i);
                const double difference = std::abs ((double)fast - (double)plain);
                largest = std::max (largest, difference);
                // 32-bit output may also differ by the rounding of its last bit.
                const double ulp = std::is_same_v<Sample, double>
                                       ? 0.0
                                       : std::abs ((double)std::nextafter (plain, 2.0f * plain + 1.0f) - (double)plain);
                // A NaN in either output fails here too, since no comparison with NaN is true.
                ASSERT_LE (difference, outputBound + ulp) << name << ", channel " << ch << ", sample " << i;
            }

        // Read after every block, so a passing deviation in a meter is caught even if the final
        // values agree.
        const auto fastReadouts = readouts (*processors[0]), plainReadouts = readouts (*processors[1]);
        for (size_t r = 0; r < fastReadouts.size(); ++r)
        {
            largestReadout = std::max (largestReadout, (double)std::abs (fastReadouts[r] - plainReadouts[r]));
            ASSERT_NEAR (fastReadouts[r], plainReadouts[r], readoutBound)
                << name << ", readout " << r << ", block at " << start;
        }
    }
    // Without this, two processors that both did nothing would agree and pass.
    EXPECT_GT (processors[0]->meteringEngine.grMaxDb.load(), 0.5f) << name; // the stages did work
    char text[64];
    std::snprintf (text, sizeof (text), "%.3g (readouts %.3g)", largest, largestReadout);
    ::testing::Test::RecordProperty (name + " largest difference", text);
}
} // namespace

// The optimised stages against their plain per-sample forms, over programme and noise, at several
// rates, layouts, block sizes (including one beyond the prepared size) and both precisions.
TEST (ReferenceForms, FastStagesMatchPlainFormsInOutputAndReadouts)
{
    using S = juce::AudioChannelSet;
    // The values follow the field order of FormsCase: layout, rate, block, prepared size,
    // precision, then gain, grip, composure, energy, foresight and ceiling.
    const FormsCase cases[] = {
        { S::stereo(), 48000.0, 512, 512, true, 6.0f, 50.0f, 50.0f, 50.0f, 50.0f, -1.0f },
        { S::stereo(), 44100.0, 37, 64, false, 9.0f, 90.0f, 20.0f, 80.0f, 100.0f, -0.3f },
        { S::mono(), 96000.0, 256, 256, true, 3.0f, 10.0f, 100.0f, 0.0f, 0.0f, -6.0f },
        { S::create5point1(), 48000.0, 1000, 512, true, 6.0f, 70.0f, 40.0f, 50.0f, 60.0f, -2.0f },
        { S::create7point1point4(), 48000.0, 512, 512, false, 6.0f, 50.0f, 50.0f, 50.0f, 50.0f, -1.0f },
        { S::create9point1point6(), 96000.0, 480, 512, true, 4.0f, 30.0f, 70.0f, 30.0f, 80.0f, -1.5f },
    };
    for (const auto& c : cases)
    {
        const std::string name = c.set.getDescription().toStdString() + " at " + std::to_string ((int) c.rate) + " Hz, block "
                               + std::to_string (c.block) + (c.doublePrecision ? ", 64-bit" : ", 32-bit");
        if (c.doublePrecision)
            compareForms<double> (c, name);
        else
            compareForms<float> (c, name);
        // Stops at the first case with a fatal failure; a failed EXPECT lets the remaining cases
        // run.
        if (HasFatalFailure())
            return;
    }
}
