/*
 * Runs the processor the way a host would: build it, set parameters, prepare it, then push blocks
 * through and look at the samples, levels and flags that result. The parameter and layout tests
 * check fixed tables, while many of the audio tests render the same noise twice by different
 * routes and demand bit-identical output, so no stored audio is needed. Processing is in place,
 * which is why inputs are copied before a render that is compared with them. Two small helpers,
 * the match gain calculation and the request flags, are tested without a processor. Allocation
 * counting scopes wrap the calls that stand for the audio thread.
 */
#include "engine/AudioThreadRequests.h"
#include "engine/MatchGains.h"
#include "engine/ParameterIds.h"
#include "engine/PluginProcessor.h"
#include "unit/AllocationCounter.h"
#include "unit/ProcessorFixture.h"

#include <gtest/gtest.h>

using namespace ProcessorFixture;

namespace
{
// One row of the parameter table. The limits, step and default are plain values such as dB, not
// the normalised 0 to 1 values that a host exchanges, and the id is only a reference, so it must
// outlive the row.
struct ExpectedParameter
{
    const juce::String& id;
    const char* name;
    float min, max, step, defaultValue;
    const char* defaultText;
};
} // namespace

// Row order is part of the expectation: row i is compared with the parameter at index i and with
// entry i of parameterIds, so inserting or moving a parameter fails here even if its own settings
// are right.
TEST (Processor, ParameterTableUnderVst3)
{
    const ExpectedParameter expected[] = {
        { Q58Ids::gain, "Gain", -12.0f, 12.0f, 0.1f, 0.0f, "0.0 dB" },
        { Q58Ids::composure, "Composure", 0.0f, 100.0f, 0.1f, 50.0f, "50" },
        { Q58Ids::grip, "Grip", 0.0f, 100.0f, 0.1f, 50.0f, "50" },
        { Q58Ids::energy, "Energy", 0.0f, 100.0f, 0.1f, 50.0f, "50" },
        { Q58Ids::foresight, "Foresight", 0.0f, 100.0f, 0.1f, 50.0f, "50" },
        { Q58Ids::ceiling, "Ceiling", -24.0f, 0.0f, 0.1f, -1.0f, "-1.0 dB" },
        { Q58Ids::trim, "Trim", -6.0f, 6.0f, 0.1f, 0.0f, "0.0 dB" },
        { Q58Ids::bypass, "Bypass", 0.0f, 1.0f, 1.0f, 0.0f, "OFF" },
        { Q58Ids::match, "Match", 0.0f, 1.0f, 1.0f, 0.0f, "OFF" },
        { Q58Ids::gainReduction, "Gain Reduction", 0.0f, 1.0f, 0.001f, 0.0f, "0.000" },
    };

    auto processor = makeProcessor();
    const auto& parameters = processor->getParameters();
    // Both sizes stop the test on failure, because the loop below indexes ten entries in each
    // list.
    ASSERT_EQ (parameters.size(), 10);
    ASSERT_EQ (processor->parameterIds.size(), 10);

    for (int i = 0; i < 10; ++i)
    {
        const auto& e = expected[i];
        // The plain parameter base class has no range or string ID, so the cast is needed to reach
        // them; a parameter of another kind yields null and ends the test.
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        ASSERT_NE (p, nullptr);
        SCOPED_TRACE (e.name);
        EXPECT_EQ (p->getParameterID(), e.id);
        EXPECT_EQ (processor->parameterIds[i], e.id);
        EXPECT_EQ (p->getName (100), e.name);
        EXPECT_EQ (p->getVersionHint(), 1);
        EXPECT_EQ (p->getLabel(), "");
        const auto& range = p->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, e.min);
        EXPECT_FLOAT_EQ (range.end, e.max);
        EXPECT_FLOAT_EQ (range.interval, e.step);
        EXPECT_FLOAT_EQ (range.skew, 1.0f);
        // The default is stored normalised and has to go back through the range. Ceiling's -1 dB
        // in -24 to 0 is held as 23/24, about 0.958, and must convert back to -1.
        EXPECT_FLOAT_EQ (range.convertFrom0to1 (p->getDefaultValue()), e.defaultValue);
        // Reads the current value, not the default, so it also shows that a new processor starts
        // with its parameters at their defaults.
        EXPECT_EQ (p->getCurrentValueAsText(), e.defaultText);
    }

    // Indices 0 to 6 are the continuous controls. The switches at 7 and 8 are left out of this
    // loop, and the meter at 9 has expectations of its own.
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ (parameters[i]->getCategory(), juce::AudioProcessorParameter::genericParameter);
        EXPECT_TRUE (parameters[i]->isAutomatable());
    }
    // The meter is an output of the plug-in: its category lets a host recognise it as gain
    // reduction, and automation must stay off because the processor supplies the value.
    EXPECT_EQ (parameters[9]->getCategory(), juce::AudioProcessorParameter::compressorLimiterGainReductionMeter);
    EXPECT_FALSE (parameters[9]->isAutomatable());
    EXPECT_EQ (processor->getBypassParameter(), parameters[7]);
}

TEST (Processor, GainReductionParameterOnlyForMeteringFormats)
{
    using W = juce::AudioProcessor;
    // The expected count is ten where the meter parameter exists and nine elsewhere. Since it
    // comes last, the other indices are the same in every format, but code that reaches for index
    // 9 must allow for its absence.
    const std::pair<W::WrapperType, int> cases[] = {
        { W::wrapperType_VST3, 10 },       { W::wrapperType_AAX, 10 },       { W::wrapperType_AudioUnit, 10 },
        { W::wrapperType_AudioUnitv3, 10 }, { W::wrapperType_Standalone, 9 }, { W::wrapperType_Undefined, 9 },
        { W::wrapperType_LV2, 9 },
    };
    for (const auto& [wrapper, count] : cases)
    {
        auto processor = makeProcessor (wrapper);
        EXPECT_EQ (processor->getParameters().size(), count) << W::getWrapperTypeDescription (wrapper);
        EXPECT_EQ (processor->wrapperTypeName, juce::String (W::getWrapperTypeDescription (wrapper)));
    }
}

TEST (Processor, ParameterTextBothWays)
{
    auto processor = makeProcessor();
    auto& vts = processor->valueTreeState;
    // Plain value to text, by way of the normalised value as a host would ask for it; 64 is the
    // maximum text length.
    auto textOf = [&] (const juce::String& id, float plain)
    {
        auto* p = vts.getParameter (id);
        return p->getText (p->convertTo0to1 (plain), 64);
    };
    // The opposite direction. The text becomes a normalised value first, so what comes back has
    // passed through the parameter's range.
    auto valueOf = [&] (const juce::String& id, const juce::String& text)
    {
        auto* p = vts.getParameter (id);
        return p->convertFrom0to1 (p->getValueForText (text));
    };

    EXPECT_EQ (textOf (Q58Ids::ceiling, -24.0f), "-24.0 dB");
    EXPECT_EQ (textOf (Q58Ids::gain, 12.0f), "12.0 dB");
    EXPECT_EQ (textOf (Q58Ids::trim, -0.1f), "-0.1 dB");
    // The 0 to 100 controls show a decimal only when there is one, 33.3 against 100, whereas the
    // dB controls keep it even for whole numbers, as in 12.0 dB.
    EXPECT_EQ (textOf (Q58Ids::composure, 33.3f), "33.3");
    EXPECT_EQ (textOf (Q58Ids::grip, 100.0f), "100");
    EXPECT_EQ (textOf (Q58Ids::bypass, 1.0f), "ON");
    EXPECT_EQ (textOf (Q58Ids::match, 0.0f), "OFF");

    EXPECT_FLOAT_EQ (valueOf (Q58Ids::trim, "3 dB"), 3.0f);
    EXPECT_FLOAT_EQ (valueOf (Q58Ids::gain, "-40 dB"), -12.0f); // clamped to the range
    EXPECT_FLOAT_EQ (valueOf (Q58Ids::ceiling, "junk"), 0.0f);  // no number: 0, clamped
    EXPECT_FLOAT_EQ (valueOf (Q58Ids::composure, "nan"), 0.0f);
    // Shows that infinity is read as 0 and not clamped to the nearest end, which would give 12
    // here. Gain can tell the two apart because 0 lies in the middle of its range.
    EXPECT_FLOAT_EQ (valueOf (Q58Ids::gain, "inf"), 0.0f);
    EXPECT_FLOAT_EQ (valueOf (Q58Ids::gainReduction, "nan"), 0.0f); // the meter has no text of its own
    // The switch's own display text converts back to the same state.
    EXPECT_FLOAT_EQ (valueOf (Q58Ids::bypass, "ON"), 1.0f);
    EXPECT_FLOAT_EQ (valueOf (Q58Ids::bypass, "OFF"), 0.0f);
    // Switches take numeric text as well as their own ON and OFF.
    EXPECT_FLOAT_EQ (valueOf (Q58Ids::bypass, "1"), 1.0f);
    EXPECT_FLOAT_EQ (valueOf (Q58Ids::match, "0"), 0.0f);
}

TEST (Processor, LayoutAcceptanceAndNames)
{
    using S = juce::AudioChannelSet;
    // Swaps the LFE of 9.1.6 for another channel type, so the count stays at 16. Putting the LFE
    // back gives the accepted set again; LFE2 gives one that must be refused, which proves that
    // channel types are checked and not just their number.
    auto sixteenWith = [] (S::ChannelType last)
    {
        S set = S::create9point1point6();
        set.removeChannel (S::LFE);
        set.addChannel (last);
        return set;
    };
    // Has six channels like 5.1, but a centre surround in place of the LFE, so it must be refused.
    S sixChannelNot51;
    for (auto t : { S::left, S::right, S::centre, S::leftSurround, S::rightSurround, S::centreSurround })
        sixChannelNot51.addChannel (t);
    // A channel set records which types are present, not the order they were added in, so this one
    // equals the standard 5.1 and must get the same name.
    S reordered51;
    for (auto t : { S::LFE, S::right, S::left, S::rightSurround, S::centre, S::leftSurround })
        reordered51.addChannel (t);

    // Refused layouts carry a null name, which is never read because the name is compared only
    // after acceptance.
    const std::tuple<S, bool, const char*> cases[] = {
        { S::mono(), true, "MONO" },
        { S::stereo(), true, "STEREO" },
        { S::createLCR(), true, "LCR" },
        { S::quadraphonic(), true, "QUAD" },
        { S::create5point1(), true, "5.1" },
        { reordered51, true, "5.1" },
        { S::create7point1(), true, "7.1" },
        { S::create5point1point2(), true, "5.1.2" },
        { S::create5point1point4(), true, "5.1.4" },
        { S::create7point1point2(), true, "7.1.2" },
        { S::create7point1point4(), true, "7.1.4" },
        { S::create9point1point6(), true, "9.1.6" },
        { sixteenWith (S::LFE), true, "9.1.6" },
        { S::discreteChannels (16), false, nullptr },
        { sixteenWith (S::LFE2), false, nullptr },
        { sixChannelNot51, false, nullptr },
        { S::createLRS(), false, nullptr },
        { S::create7point0(), false, nullptr },
        { S::discreteChannels (2), false, nullptr },
    };

    for (const auto& [set, accepted, name] : cases)
    {
        // A new processor for each case keeps a layout accepted earlier from influencing the next
        // answer.
        auto processor = makeProcessor();
        SCOPED_TRACE (set.getDescription().toStdString());
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        EXPECT_EQ (processor->checkBusesLayoutSupported (layout), accepted);
        if (accepted)
        {
            ASSERT_TRUE (processor->setBusesLayout (layout));
            EXPECT_EQ (processor->getLayoutName(), name);
        }
    }

    // Two rules that the table cannot show, as it uses the same set on both sides: input and
    // output must match even if each is supported alone, and a disabled pair is refused although
    // its two sides are equal.
    auto processor = makeProcessor();
    juce::AudioProcessor::BusesLayout mismatched;
    mismatched.inputBuses.add (S::create5point1());
    mismatched.outputBuses.add (S::stereo());
    EXPECT_FALSE (processor->checkBusesLayoutSupported (mismatched));
    juce::AudioProcessor::BusesLayout disabled;
    disabled.inputBuses.add (S::disabled());
    disabled.outputBuses.add (S::disabled());
    EXPECT_FALSE (processor->checkBusesLayoutSupported (disabled));
}

TEST (Processor, SmallOverrides)
{
    auto processor = makeProcessor();
    EXPECT_EQ (processor->getName(), "Q58 Dravo");
    EXPECT_FALSE (processor->acceptsMidi());
    EXPECT_FALSE (processor->producesMidi());
    EXPECT_FALSE (processor->isMidiEffect());
    EXPECT_DOUBLE_EQ (processor->getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (processor->supportsDoublePrecisionProcessing());
    EXPECT_TRUE (processor->isUsingDoublePrecision());
    EXPECT_EQ (processor->getNumPrograms(), 1);
    EXPECT_EQ (processor->getProgramName (0), "");
    EXPECT_TRUE (processor->hasEditor());
    // The low end has two distinct results. Zero, 1e-12 and NaN give -140, while 2e-12, about -234
    // dB by 20 log10, is held at -150. The reading therefore does not fall steadily towards zero,
    // and callers that compare levels should expect both numbers.
    EXPECT_EQ (PluginProcessor::linearToDecibels (0.0), -140.0f);
    EXPECT_EQ (PluginProcessor::linearToDecibels (1.0e-12), -140.0f);
    EXPECT_EQ (PluginProcessor::linearToDecibels (std::nan ("")), -140.0f);
    EXPECT_EQ (PluginProcessor::linearToDecibels (2.0e-12), -150.0f);
    EXPECT_NEAR (PluginProcessor::linearToDecibels (0.5), -6.0206f, 1e-4);
    // At -100 dB the factor is exactly zero, not the 0.00001 that the formula gives; -6 dB follows
    // the formula, with -6/20 as the exponent.
    EXPECT_EQ (PluginProcessor::decibelsToGain (-100.0f), 0.0f);
    EXPECT_FLOAT_EQ (PluginProcessor::decibelsToGain (-6.0f), std::pow (10.0f, -0.3f));
}

TEST (Processor, LatencyIsThreeAlsoWhileBypassed)
{
    auto processor = makeProcessor();
    setParameter (*processor, Q58Ids::bypass, 1.0f);
    processor->prepareToPlay (48000.0, 256);
    // A host delays other tracks by the reported figure, so a value that changed with Bypass would
    // shift the timing each time it is switched.
    EXPECT_EQ (processor->getLatencySamples(), 3);
}

TEST (Processor, BypassPassesInputUnchangedAndUndelayed)
{
    for (const int blockSize : { 1, 64, 512 })
    {
        auto processor = makeProcessor();
        setParameter (*processor, Q58Ids::bypass, 1.0f);
        // Gain and Trim are moved off zero so that either one leaking into the bypassed path would
        // change the samples.
        setParameter (*processor, Q58Ids::gain, 6.0f);
        setParameter (*processor, Q58Ids::trim, -3.0f);
        processor->prepareToPlay (48000.0, blockSize);

        juce::AudioBuffer<double> audio (2, 2048);
        fillNoise (audio, 0.9, 7);
        // The render overwrites its buffer, so the input is kept here for the exact comparison.
        const juce::AudioBuffer<double> input (audio);
        processInBlocks (*processor, audio, blockSize);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                ASSERT_EQ (audio.getSample (ch, i), input.getSample (ch, i)) << "block " << blockSize;
        EXPECT_GT (processor->getInputLevelDb (0), -40.0f); // the input level follower still runs
    }
}

// Gain scales what enters the chain, Trim what leaves it; both exactly by their single-precision factor.
TEST (Processor, GainAndTrimAreExactFactors)
{
    // Renders the same seeded noise each time, so two results can differ only through the three
    // arguments. The input scale is applied before the processor sees the audio.
    auto render = [] (float gainDb, float trimDb, double inputScale)
    {
        auto processor = makeProcessor();
        setParameter (*processor, Q58Ids::gain, gainDb);
        setParameter (*processor, Q58Ids::trim, trimDb);
        processor->prepareToPlay (48000.0, 128);
        juce::AudioBuffer<double> audio (2, 4096);
        fillNoise (audio, 0.05, 3);
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::multiply (audio.getWritePointer (ch), inputScale, audio.getNumSamples());
        processInBlocks (*processor, audio, 128);
        return audio;
    };

    const auto reference = render (0.0f, 0.0f, 1.0);
    const auto gained = render (4.5f, 0.0f, 1.0);
    // Gain is checked against a prescaled input and not a scaled output, because the stages after
    // it may respond to level. The factor, about 1.679 for 4.5 dB, is computed in float and then
    // widened; one computed in double would differ in the last bits and break the exact
    // comparison.
    const auto prescaled = render (0.0f, 0.0f, (double) PluginProcessor::decibelsToGain (4.5f));
    const auto trimmed = render (0.0f, -2.5f, 1.0);
    // Trim comes last, so the reference output times this factor, about 0.75, must match bit for
    // bit.
    const auto trimFactor = (double) PluginProcessor::decibelsToGain (-2.5f);

    for (int ch = 0; ch < 2; ++ch)
    {
        for (int i = 0; i < reference.getNumSamples(); ++i)
        {
            ASSERT_EQ (gained.getSample (ch, i), prescaled.getSample (ch, i));
            ASSERT_EQ (trimmed.getSample (ch, i), reference.getSample (ch, i) * trimFactor);
        }
    }
}

TEST (Processor, ActivityGate)
{
    auto processor = makeProcessor();
    processor->prepareToPlay (48000.0, 256);
    juce::MidiBuffer midi;
    juce::AudioBuffer<double> silent (2, 256);
    silent.clear();
    juce::AudioBuffer<double> quiet (2, 256);
    quiet.clear();
    // Together with the audible buffer this brackets the threshold: 1e-5 must not count and 2e-5
    // must. The sample sits in the second channel, so a gate that looked only at the first would
    // fail.
    quiet.setSample (1, 100, 1.0e-5); // not above the threshold
    juce::AudioBuffer<double> audible (2, 256);
    audible.clear();
    audible.setSample (1, 100, 2.0e-5);

    // Without a play head every block counts as active.
    processor->processBlock (silent, midi);
    EXPECT_TRUE (processor->wasLastBlockActive());
    EXPECT_EQ (processor->getHostTempoBpm(), 0.0);

    // With a stopped transport the signal alone decides, so the three blocks that follow give
    // inactive, inactive and active.
    FixedPlayHead head;
    head.playing = false;
    head.bpm = 97.0;
    processor->setPlayHead (&head);
    processor->processBlock (silent, midi);
    EXPECT_FALSE (processor->wasLastBlockActive());
    EXPECT_EQ (processor->getHostTempoBpm(), 97.0);
    processor->processBlock (quiet, midi);
    EXPECT_FALSE (processor->wasLastBlockActive());
    processor->processBlock (audible, midi);
    EXPECT_TRUE (processor->wasLastBlockActive());

    // A running transport makes even a silent block active. The missing tempo must read 0 and not
    // keep the 97 from before.
    head.playing = true;
    head.bpm.reset();
    // Earlier calls wrote into this buffer, so it is emptied again to leave the transport as the
    // only cause of activity.
    silent.clear();
    processor->processBlock (silent, midi);
    EXPECT_TRUE (processor->wasLastBlockActive());
    EXPECT_EQ (processor->getHostTempoBpm(), 0.0);

    // A play head that offers no position is treated like none at all: the block is active
    // although playing is false.
    head.hasPosition = false;
    head.playing = false;
    processor->processBlock (silent, midi);
    EXPECT_TRUE (processor->wasLastBlockActive());
    // The processor holds a plain pointer, and the play head, declared later, is destroyed first,
    // so it is detached here.
    processor->setPlayHead (nullptr);
}

TEST (Processor, NonFiniteInputDoesNotLatch)
{
    auto processor = makeProcessor();
    processor->prepareToPlay (48000.0, 64);
    juce::AudioBuffer<double> audio (2, 64 * 40);
    fillNoise (audio, 0.5, 11);
    // With blocks of 64, samples 70 and 71 fall in the second block and 300 in the fifth. The
    // remaining 35 blocks are clean, which gives any filter or follower that kept a bad value time
    // to show it.
    audio.setSample (0, 70, std::numeric_limits<double>::quiet_NaN());
    audio.setSample (1, 71, std::numeric_limits<double>::infinity());
    audio.setSample (0, 300, -std::numeric_limits<double>::infinity());
    processInBlocks (*processor, audio, 64);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (audio.getSample (ch, i))) << ch << ":" << i;
    EXPECT_TRUE (std::isfinite (processor->getInputLevelDb (0)));
    EXPECT_GT (processor->getInputLevelDb (0), -30.0f); // the follower recovered, not stuck
}

TEST (Processor, NonFiniteParameterValuesNeverReachTheAudio)
{
    auto processor = makeProcessor();
    processor->prepareToPlay (48000.0, 64);
    // Calling the listener directly goes round the parameter objects, whose ranges would otherwise
    // limit the value before the processor receives it.
    processor->parameterChanged (Q58Ids::gain, std::numeric_limits<float>::quiet_NaN());
    processor->parameterChanged (Q58Ids::trim, std::numeric_limits<float>::infinity());
    // Finite, but far below the -24 dB minimum; taken literally it would be a linear ceiling of
    // zero.
    processor->parameterChanged (Q58Ids::ceiling, -1.0e9f);

    juce::AudioBuffer<double> audio (2, 256);
    fillNoise (audio, 0.1, 5);
    processInBlocks (*processor, audio, 64);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (audio.getSample (ch, i)));
}

TEST (Processor, MatchWithoutLoudnessFailsAndStaysInactive)
{
    auto processor = makeProcessor();
    processor->prepareToPlay (48000.0, 64);
    // No block has been processed since preparing, so there is no loudness to compare. The request
    // must be refused with both gains at 0 dB and the failure flag set.
    setParameter (*processor, Q58Ids::match, 1.0f);
    EXPECT_FALSE (processor->isMatchActive());
    EXPECT_EQ (processor->meteringEngine.matchProcessedGainDb.load(), 0.0f);
    EXPECT_EQ (processor->meteringEngine.matchBypassGainDb.load(), 0.0f);
    EXPECT_TRUE (processor->meteringEngine.matchFailed.load());
}

TEST (MatchGains, FromLoudnessDifference)
{
    // A positive difference lowers the bypassed side and a negative one the processed side, while
    // the other stays at 0 dB, so matching in these cases only attenuates. The amount is not one
    // for one: 4 gives 3.94 dB of reduction, but 30 gives only 16.76.
    const auto louderInput = MatchGains::fromLoudnessDifference (4.0f);
    EXPECT_TRUE (louderInput.valid);
    EXPECT_EQ (louderInput.processedGainDb, 0.0f);
    EXPECT_NEAR (louderInput.bypassGainDb, -3.94f, 0.005f);
    const auto louderOutput = MatchGains::fromLoudnessDifference (-4.0f);
    EXPECT_NEAR (louderOutput.processedGainDb, -3.94f, 0.005f);
    EXPECT_EQ (louderOutput.bypassGainDb, 0.0f);
    EXPECT_NEAR (MatchGains::fromLoudnessDifference (30.0f).bypassGainDb, -16.76f, 0.005f);
    // A loudness that could not be measured arrives as NaN and must be flagged as invalid, not
    // turned into a gain.
    EXPECT_FALSE (MatchGains::fromLoudnessDifference (std::nanf ("")).valid);
}

// Hosts may send more samples than they prepared for; the result must not depend on it.
TEST (Processor, LongBlocksMatchPreparedSizeBlocksWithoutAllocating)
{
    using S = juce::AudioChannelSet;
    for (const auto& set : { S::mono(), S::stereo(), S::createLCR(), S::quadraphonic(), S::create5point1(),
                             S::create7point1(), S::create5point1point2(), S::create5point1point4(),
                             S::create7point1point2(), S::create7point1point4(), S::create9point1point6() })
    {
        SCOPED_TRACE (set.getDescription().toStdString());
        auto reference = makeProcessor();
        auto subject = makeProcessor();
        ASSERT_TRUE (setLayout (*reference, set));
        ASSERT_TRUE (setLayout (*subject, set));
        setParameter (*reference, Q58Ids::gain, 3.0f);
        setParameter (*subject, Q58Ids::gain, 3.0f);
        // Both are prepared for 100 samples, but only the reference is fed that way; the subject
        // gets all 1000 at once.
        reference->prepareToPlay (44100.0, 100);
        subject->prepareToPlay (44100.0, 100);

        juce::AudioBuffer<double> a (set.size(), 1000);
        fillNoise (a, 0.8, 21);
        juce::AudioBuffer<double> b (a);
        juce::AudioBuffer<float> f (set.size(), 1000);
        fillNoise (f, 0.8, 21);

        processInBlocks (*reference, a, 100);

        juce::MidiBuffer midi;
        // Opened after the buffers exist, so that only the two processing calls are counted.
        AllocationCounter::Scope allocations;
        subject->processBlock (b, midi); // ten prepared blocks in one call
        auto* single = subject.get();
        // The subject's state has moved on by now, so this output is not compared; the call is
        // here for its allocations.
        single->processBlock (f, midi); // the 32-bit road, also longer than prepared
        EXPECT_EQ (allocations.count(), 0u);

        for (int ch = 0; ch < set.size(); ++ch)
            for (int i = 0; i < a.getNumSamples(); ++i)
                ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i));
    }
}

namespace
{
// A host block narrower than the prepared layout must process the channels it has as if the others
// were silent, and leave the processor as wide as it was prepared: a reference fed full-width blocks
// with those channels silent gives the same output, sample for sample, then and afterwards.
template <typename Sample>
void checkNarrowBlock (int narrowChannels)
{
    const auto layout = juce::AudioChannelSet::create5point1();
    const int width = layout.size();
    constexpr int blockSize = 256;

    auto reference = makeProcessor();
    auto subject = makeProcessor();
    for (auto* p : { reference.get(), subject.get() })
    {
        ASSERT_TRUE (setLayout (*p, layout));
        setParameter (*p, Q58Ids::gain, 6.0f);
        p->prepareToPlay (48000.0, blockSize);
    }

    juce::MidiBuffer midi;
    // An assertion inside a lambda leaves only the lambda, so after a mismatch the later blocks
    // are still run and reported.
    const auto expectSame = [&] (const juce::AudioBuffer<Sample>& a, const juce::AudioBuffer<Sample>& b, int channels)
    {
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i)) << "channel " << ch << ", sample " << i;
    };

    // Block 0 gives both processors some history, block 1 is the narrow one, and blocks 2 and 3
    // return to full width to show that nothing was left changed.
    for (int block = 0; block < 4; ++block)
    {
        SCOPED_TRACE ("block " + std::to_string (block));
        juce::AudioBuffer<Sample> full (width, blockSize);
        fillNoise (full, 0.5, 40u + (unsigned) block);

        if (block != 1)
        {
            juce::AudioBuffer<Sample> copy (full);
            reference->processBlock (full, midi);
            subject->processBlock (copy, midi);
            expectSame (full, copy, width);
            continue;
        }

        juce::AudioBuffer<Sample> narrow (narrowChannels, blockSize);
        for (int ch = 0; ch < narrowChannels; ++ch)
            narrow.copyFrom (ch, 0, full, ch, 0, blockSize);
        subject->processBlock (narrow, midi);
        // The reference skips this block too. Blocks 2 and 3 can then agree only if the subject's
        // state did not advance on a buffer without channels.
        if (narrowChannels == 0)
            continue; // nothing there to process: the block is left out

        // The reference hears the same leading channels and silence in the rest; with five of six
        // present, only the last is cleared.
        for (int ch = narrowChannels; ch < width; ++ch)
            full.clear (ch, 0, blockSize);
        reference->processBlock (full, midi);
        expectSame (full, narrow, narrowChannels);
    }
}
} // namespace

TEST (Processor, NarrowHostBlocksProcessTheChannelsThereAndKeepThePreparedWidth)
{
    // No channels, a single one, and one fewer than the six of 5.1.
    for (const int channels : { 0, 1, 5 })
    {
        SCOPED_TRACE ("channels " + std::to_string (channels));
        checkNarrowBlock<float> (channels);
        checkNarrowBlock<double> (channels);
    }
}

TEST (Processor, SinglePrecisionRoadMatchesDoubleWithinFloatRounding)
{
    auto p64 = makeProcessor();
    auto p32 = makeProcessor();
    for (auto* p : { p64.get(), p32.get() })
    {
        setParameter (*p, Q58Ids::gain, -2.0f);
        setParameter (*p, Q58Ids::trim, 1.5f);
        p->prepareToPlay (96000.0, 480);
    }
    juce::AudioBuffer<double> d (2, 4800);
    fillNoise (d, 0.7, 9);
    juce::AudioBuffer<float> f (2, 4800);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 4800; ++i)
            f.setSample (ch, i, (float) d.getSample (ch, i));
    // Copies the rounded values back, so both processors start from identical numbers and the
    // input conversion cannot cause a difference.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 4800; ++i)
            d.setSample (ch, i, (double) f.getSample (ch, i));

    processInBlocks (*p64, d, 480);
    processInBlocks (*p32, f, 480);
    // The double result is rounded once for the comparison. Exact equality leaves no room for
    // rounding to float between stages on the 32-bit road.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 4800; ++i)
            ASSERT_EQ (f.getSample (ch, i), (float) d.getSample (ch, i));
}

TEST (Processor, EmptyBlocksTouchNothing)
{
    auto processor = makeProcessor();
    processor->prepareToPlay (48000.0, 64);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> empty (2, 0);
    processor->processBlock (empty, midi);
    juce::AudioBuffer<double> emptyDouble (2, 0);
    processor->processBlock (emptyDouble, midi);
    // The level still has its starting value, so the follower did not run.
    EXPECT_EQ (processor->getInputLevelDb (0), -140.0f);
    // Without a play head a block that holds samples counts as active even when silent, so false
    // here shows that an empty block never reaches the gate.
    EXPECT_FALSE (processor->wasLastBlockActive());
}

TEST (AudioThreadRequests, PostAndTake)
{
    AudioThreadRequests requests;
    requests.post (AudioThreadRequests::resetIntegrated);
    requests.post (AudioThreadRequests::resetGrMax);
    // Asking whether a request is pending must not consume it, since the take that follows still
    // expects both bits.
    EXPECT_TRUE (requests.isPending (AudioThreadRequests::resetIntegrated));
    const auto taken = requests.takeAll();
    EXPECT_EQ (taken, (std::uint32_t) (AudioThreadRequests::resetIntegrated | AudioThreadRequests::resetGrMax));
    // Taking clears what it returns, so each posted request is acted on once.
    EXPECT_EQ (requests.takeAll(), 0u);
}

// What a host and the editor do around the audio thread while it runs: parameter automation of
// every parameter between blocks, every reset request, Bypass and Match toggles and fold-down
// measuring, at block sizes up to and beyond the prepared one, on both precisions. None of it may
// make the audio thread allocate.
TEST (Processor, AudioThreadNeverAllocatesWhateverTheHostAndEditorDo)
{
    using S = juce::AudioChannelSet;
    // The fixed seed makes a failing sequence of parameter values repeatable.
    std::mt19937 random (77);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    for (const auto& set : { S::mono(), S::stereo(), S::createLCR(), S::quadraphonic(), S::create5point1(),
                             S::create7point1(), S::create5point1point2(), S::create5point1point4(),
                             S::create7point1point2(), S::create7point1point4(), S::create9point1point6() })
    {
        SCOPED_TRACE (set.getDescription().toStdString());
        auto processor = makeProcessor();
        ASSERT_TRUE (setLayout (*processor, set));
        processor->prepareToPlay (48000.0, 256);
        auto& meters = processor->meteringEngine;
        const auto parameters = processor->getParameters();

        juce::AudioBuffer<double> audio64 (set.size(), 1000);
        juce::AudioBuffer<float> audio32 (set.size(), 1000);
        juce::MidiBuffer midi;

        std::size_t allocations = 0;
        int round = 0;
        // Sizes sit just below, at and just above the prepared 256, where splitting begins, with
        // 1000 needing several prepared blocks. Four repeats of seven sizes make 28 rounds per
        // layout.
        for (const int blockSize : { 1, 7, 64, 255, 256, 257, 1000 })
        {
            for (int repeat = 0; repeat < 4; ++repeat, ++round)
            {
                // The editor's switch writes the state tree on the message thread: not counted.
                processor->setMeterReference51 (round % 3 == 0);
                // These views borrow the storage made above, so the block size can change each
                // round without new sample memory.
                juce::AudioBuffer<double> block64 (audio64.getArrayOfWritePointers(), set.size(), 0, blockSize);
                juce::AudioBuffer<float> block32 (audio32.getArrayOfWritePointers(), set.size(), 0, blockSize);
                fillNoise (block64, 1.5, (unsigned) round);
                fillNoise (block32, 1.5, (unsigned) round + 1000u);

                // Starts after the noise is filled and the views are built. The parameter changes
                // and resets below lie within it, so they must not allocate either.
                AllocationCounter::Scope audioThread;
                for (auto* parameter : parameters)
                    parameter->setValueNotifyingHost (unit (random));
                // Random values hardly ever land on the very ends of a range, so one parameter per
                // round is pushed there: round 7, for example, sets parameter 7, Bypass, to 1.
                parameters[(size_t) (round % parameters.size())]->setValueNotifyingHost (round % 2 == 0 ? 0.0f : 1.0f);

                meters.resetAll (round % 2 == 0);
                meters.resetIntegrated (round % 2 == 1);
                meters.resetLoudnessRange();
                meters.resetTruePeak();
                meters.resetSamplePeakOut();
                meters.resetLfePeak();
                meters.resetTrimPeak();
                meters.resetFoldDownTruePeak();
                meters.resetInputPeaks();
                meters.resetGrMax();
                meters.clearClipFlag();

                processor->processBlock (block64, midi);
                processor->processBlock (block32, midi);
                // Summed over the rounds and checked once per layout, so one failure reports the
                // total for that channel set.
                allocations += audioThread.count();
            }
        }
        EXPECT_EQ (allocations, 0u);
    }
}
