#include "engine/ParameterIds.h"
#include "engine/PluginProcessor.h"
#include "unit/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

// What the processor measures, where in its chain and when.
using namespace ProcessorFixture;

namespace
{
// The time-integrated readouts and the peaks, for before/after comparisons.
auto readoutsOf (const MeteringEngine& m)
{
    return std::make_tuple (m.momentaryLufs.load(), m.shortTermLufs.load(), m.integratedLufs.load(),
                            m.inputIntegratedLufs.load(), m.loudnessRangeLu.load(), m.getOutputGatedCount(),
                            m.getInputGatedCount(), m.samplePeakOutLinear.load(), m.trimPeakLinear.load(),
                            m.truePeakLinear.load(), m.inputPeakLinear[0].load(), m.inputPeakLinear[1].load(),
                            m.correlation.load(), m.grSlowDb.load(), m.grFastHeldDb.load(), m.grMaxDb.load());
}

double peakOf (const juce::AudioBuffer<double>& buffer, int channel)
{
    double peak = 0.0;
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        peak = std::max (peak, std::abs (buffer.getSample (channel, i)));
    return peak;
}

// A 5-channel reference meter (L, R, C, Ls, Rs, each weighing 1.0) fed in host blocks.
float integratedOfFiveChannels (const juce::AudioBuffer<double>& five, double rate, int blockSize)
{
    MeteringEngine meter;
    meter.prepare (rate, makeChannelPlanForCount (5), blockSize);
    for (int pos = 0; pos < five.getNumSamples(); pos += blockSize)
    {
        const int n = std::min (blockSize, five.getNumSamples() - pos);
        const juce::AudioBuffer<double> block (const_cast<double* const*> (five.getArrayOfReadPointers()), 5, pos, n);
        meter.processOutput (block, n);
    }
    return meter.integratedLufs.load();
}
} // namespace

// While the transport stands on silence the meters take nothing in and hold; requests posted
// meanwhile are carried out all the same. The first block after the transport starts again clears
// the time-integrated readouts, and leaves match-failed as it was.
TEST (ProcessorMeasurement, ActivityGateHoldsThenClearsAndKeepsMatchFailed)
{
    for (const bool failedBefore : { false, true })
    {
        SCOPED_TRACE (failedBefore);
        auto processor = makeProcessor();
        auto& meters = processor->meteringEngine;
        processor->prepareToPlay (48000.0, 480);
        FixedPlayHead head;
        head.playing = true;
        processor->setPlayHead (&head);

        juce::AudioBuffer<double> programme (2, 48000 * 4);
        fillNoise (programme, 0.3, 3);
        processInBlocks (*processor, programme, 480);
        ASSERT_GT (meters.getOutputGatedCount(), 0);
        ASSERT_GT (meters.getLoudnessRangeValueCount(), 0);
        meters.matchFailed = failedBefore;

        head.playing = false;
        const auto held = readoutsOf (meters);
        juce::AudioBuffer<double> silence (2, 48000);
        silence.clear();
        processInBlocks (*processor, silence, 480);
        EXPECT_FALSE (processor->wasLastBlockActive());
        EXPECT_TRUE (readoutsOf (meters) == held);

        meters.resetLoudnessRange();
        juce::AudioBuffer<double> quiet (2, 480);
        quiet.clear();
        processInBlocks (*processor, quiet, 480);
        EXPECT_EQ (meters.getLoudnessRangeValueCount(), 0);
        EXPECT_EQ (meters.loudnessRangeLu.load(), 0.0f);
        EXPECT_EQ (meters.integratedLufs.load(), std::get<2> (held));

        head.playing = true;
        juce::AudioBuffer<double> restart (2, 480);
        fillNoise (restart, 0.05, 4);
        processInBlocks (*processor, restart, 480);
        EXPECT_TRUE (processor->wasLastBlockActive());
        EXPECT_EQ (meters.integratedLufs.load(), -140.0f);
        EXPECT_EQ (meters.inputIntegratedLufs.load(), -140.0f);
        EXPECT_EQ (meters.getOutputGatedCount(), 0);
        EXPECT_EQ (meters.getInputGatedCount(), 0);
        EXPECT_EQ (meters.samplePeakOutLinear.load(), (float)std::max (peakOf (restart, 0), peakOf (restart, 1)));
        EXPECT_EQ (meters.matchFailed.load(), failedBefore);
        processor->setPlayHead (nullptr);
    }
}

// The input peaks read the input before Gain; the output sample peak reads after the
// downsampling and before Trim; the post-Trim peak after Trim.
TEST (ProcessorMeasurement, PeaksAreTakenAtTheirSteps)
{
    auto processor = makeProcessor();
    processor->prepareToPlay (48000.0, 256);
    setParameter (*processor, Q58Ids::gain, 4.5f);
    setParameter (*processor, Q58Ids::trim, 3.5f);

    juce::AudioBuffer<double> audio (2, 4800);
    fillNoise (audio, 0.2, 8);
    audio.applyGain (1, 0, audio.getNumSamples(), 0.5);
    const auto input = audio;
    processInBlocks (*processor, audio, 256);

    const auto& meters = processor->meteringEngine;
    EXPECT_EQ (meters.inputPeakLinear[0].load(), (float)peakOf (input, 0));
    EXPECT_EQ (meters.inputPeakLinear[1].load(), (float)peakOf (input, 1));
    const double outputPeak = std::max (peakOf (audio, 0), peakOf (audio, 1));
    EXPECT_EQ (meters.trimPeakLinear.load(), (float)outputPeak);
    EXPECT_FLOAT_EQ (meters.samplePeakOutLinear.load(),
                     (float)(outputPeak / (double)PluginProcessor::decibelsToGain (3.5f)));
}

// TP MAX is the true peak of what leaves the module, so no sample of that output lies above it:
// with Ceiling 0, Trim +6 and a 0 dBFS tone the downsampling filters add back more than the 8x
// prediction saw, and TP MAX reads at least TRIM PEAK. Also for quieter and lower-trimmed cases.
TEST (ProcessorMeasurement, TruePeakMaxNeverReadsBelowTheOutputSamplePeak)
{
    struct Case
    {
        float ceilingDb, trimDb;
        double toneDb, hz;
    };
    for (const auto& c : { Case { 0.0f, 6.0f, 0.0, 997.0 }, Case { 0.0f, 6.0f, 0.0, 11025.0 },
                           Case { -1.0f, 0.0f, -3.0, 5000.0 }, Case { -6.0f, -6.0f, 0.0, 15000.0 } })
    {
        SCOPED_TRACE (testing::Message() << "ceiling " << c.ceilingDb << " trim " << c.trimDb << " tone " << c.toneDb
                                         << " dBFS at " << c.hz << " Hz");
        auto processor = makeProcessor();
        processor->prepareToPlay (48000.0, 256);
        setParameter (*processor, Q58Ids::ceiling, c.ceilingDb);
        setParameter (*processor, Q58Ids::trim, c.trimDb);

        juce::AudioBuffer<double> audio (2, 48000);
        const auto amplitude = std::pow (10.0, c.toneDb / 20.0);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                audio.setSample (ch, i,
                                 amplitude * std::sin (2.0 * juce::MathConstants<double>::pi * c.hz * i / 48000.0));
        processInBlocks (*processor, audio, 256);

        const auto& meters = processor->meteringEngine;
        const double outputPeak = std::max (peakOf (audio, 0), peakOf (audio, 1));
        EXPECT_EQ (meters.trimPeakLinear.load(), (float)outputPeak);
        EXPECT_GE (meters.truePeakLinear.load(), meters.trimPeakLinear.load());
        EXPECT_GE (meters.truePeakDb.load(), meters.trimPeakDb.load());
    }
}

// The input level follows |x| after Gain with a 300 ms one-pole: from silence, a constant a reads
// a × (1 - exp(-n / (0.3 × rate))) after n samples.
TEST (ProcessorMeasurement, InputLevelFollowsWithThreeHundredMilliseconds)
{
    // Stereo, and a layout whose channels are followed four at a time.
    for (const auto& set : { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::create7point1point4() })
    for (const double rate : { 44100.0, 96000.0 })
    {
        SCOPED_TRACE (set.getDescription() + ", " + juce::String (rate));
        auto processor = makeProcessor();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        ASSERT_TRUE (processor->setBusesLayout (layout));
        processor->prepareToPlay (rate, 512);
        setParameter (*processor, Q58Ids::gain, 6.0f);

        const int n = (int)std::lround (0.1 * rate);
        juce::AudioBuffer<double> audio (set.size(), n);
        audio.clear();
        for (int i = 0; i < n; ++i)
        {
            audio.setSample (0, i, 0.1);
            audio.setSample (1, i, -0.05);
            for (int ch = 2; ch < set.size(); ++ch)
                audio.setSample (ch, i, 0.3);
        }
        processInBlocks (*processor, audio, 512);

        const double rise = (double)PluginProcessor::decibelsToGain (6.0f) * (1.0 - std::exp (-n / (0.3 * rate)));
        EXPECT_NEAR (processor->getInputLevelDb (0), 20.0 * std::log10 (0.1 * rise), 0.01);
        EXPECT_NEAR (processor->getInputLevelDb (1), 20.0 * std::log10 (0.05 * rise), 0.01);
    }
}

// Match turns the louder side down by 18 × tanh (d / 18) dB, d being input minus output integrated
// loudness when it is switched on. The processed gain comes after every output meter, so the
// meters read what they read without Match; Bypass uses the bypass gain; Match off restores the
// plain output.
TEST (ProcessorMeasurement, MatchTurnsTheLouderSideDown)
{
    struct Case
    {
        const juce::String& id;
        float value;
        bool outputLouder;
    };
    const Case cases[] = { { Q58Ids::gain, 6.0f, true }, { Q58Ids::trim, -6.0f, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        auto matched = makeProcessor();
        auto plain = makeProcessor();
        for (auto* p : { matched.get(), plain.get() })
        {
            p->prepareToPlay (48000.0, 480);
            setParameter (*p, c.id, c.value);
        }
        // Both processors take the same fresh noise: a for the one with Match, b for the other.
        unsigned seed = 20;
        juce::AudioBuffer<double> input, a, b;
        const auto runBoth = [&] (int samples)
        {
            input.setSize (2, samples);
            fillNoise (input, 0.05, seed++);
            a.makeCopyOf (input);
            b.makeCopyOf (input);
            processInBlocks (*matched, a, 480);
            processInBlocks (*plain, b, 480);
        };
        runBoth (48000 * 3);

        auto& meters = matched->meteringEngine;
        const float d = meters.inputIntegratedLufs.load() - meters.integratedLufs.load();
        ASSERT_TRUE (std::isfinite (d));
        ASSERT_EQ (d < 0.0f, c.outputLouder);
        const float g = 18.0f * std::tanh (d / 18.0f);
        const float processedDb = std::min (0.0f, g), bypassDb = std::min (0.0f, -g);

        setParameter (*matched, Q58Ids::match, 1.0f);
        ASSERT_TRUE (matched->isMatchActive());
        EXPECT_NEAR (meters.matchProcessedGainDb.load(), processedDb, 1.0e-4f);
        EXPECT_NEAR (meters.matchBypassGainDb.load(), bypassDb, 1.0e-4f);

        runBoth (48000);
        const double processedGain = (double)PluginProcessor::decibelsToGain (meters.matchProcessedGainDb.load());
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < a.getNumSamples(); ++i)
                ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i) * processedGain);
        EXPECT_TRUE (readoutsOf (meters) == readoutsOf (plain->meteringEngine));

        for (auto* p : { matched.get(), plain.get() })
            setParameter (*p, Q58Ids::bypass, 1.0f);
        runBoth (4800);
        const double bypassGain = (double)PluginProcessor::decibelsToGain (meters.matchBypassGainDb.load());
        for (int ch = 0; ch < 2; ++ch)
        {
            for (int i = 0; i < a.getNumSamples(); ++i)
            {
                ASSERT_EQ (a.getSample (ch, i), input.getSample (ch, i) * bypassGain);
                ASSERT_EQ (b.getSample (ch, i), input.getSample (ch, i));
            }
        }

        for (auto* p : { matched.get(), plain.get() })
            setParameter (*p, Q58Ids::bypass, 0.0f);
        setParameter (*matched, Q58Ids::match, 0.0f);
        EXPECT_FALSE (matched->isMatchActive());
        runBoth (4800);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < a.getNumSamples(); ++i)
                ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i));
    }
}

// With fold-down measuring on, input and output loudness come from the 5.1 fold-downs: L, R, C,
// Ls and Rs measured, each at its fold-down gain, the LFE not.
TEST (ProcessorMeasurement, FoldDownFeedsBothLoudnessMeters)
{
    using S = juce::AudioChannelSet;
    constexpr double rate = 48000.0, h = 0.7071067811865476;
    const auto set = S::create7point1point4();
    struct Case
    {
        S::ChannelType source;
        std::vector<std::pair<int, double>> measured; // channel of L, R, C, Ls, Rs; gain
    };
    const Case cases[] = {
        { S::rightSurroundRear, { { 4, 1.0 } } },
        { S::topRearLeft, { { 3, h } } },
        { S::centre, { { 2, 1.0 } } },
        { S::topFrontRight, { { 1, h } } },
        { S::LFE, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (S::getChannelTypeName (c.source).toStdString());
        auto processor = makeProcessor();
        ASSERT_TRUE (setLayout (*processor, set));
        processor->prepareToPlay (rate, 480);
        ASSERT_TRUE (processor->setMeterReference51 (true));

        const int n = (int)rate * 2;
        juce::AudioBuffer<double> audio (set.size(), n);
        audio.clear();
        const int source = set.getChannelIndexForType (c.source);
        for (int i = 0; i < n; ++i)
            audio.setSample (source, i, 0.1 * std::sin (2.0 * juce::MathConstants<double>::pi * 997.0 * i / rate));

        juce::AudioBuffer<double> expectedInput (5, n);
        expectedInput.clear();
        for (const auto& [channel, gain] : c.measured)
            expectedInput.addFrom (channel, 0, audio, source, 0, n, gain);

        processInBlocks (*processor, audio, 480);

        // The output's own fold-down, its measured channels in order.
        juce::AudioBuffer<double> folded (6, n);
        foldDownTo51 (audio, folded, buildChannelRoleMap (set), n);
        juce::AudioBuffer<double> expectedOutput (5, n);
        for (const auto& [to, from] : { std::pair { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 4 }, { 4, 5 } })
            expectedOutput.copyFrom (to, 0, folded, from, 0, n);

        const auto& meters = processor->meteringEngine;
        EXPECT_NEAR (meters.inputIntegratedLufs.load(), integratedOfFiveChannels (expectedInput, rate, 480), 1.0e-3);
        EXPECT_NEAR (meters.integratedLufs.load(), integratedOfFiveChannels (expectedOutput, rate, 480), 1.0e-3);
        if (c.measured.empty())
            EXPECT_EQ (meters.inputIntegratedLufs.load(), -140.0f);
    }
}
