#include "engine/ParameterIds.h"
#include "engine/PluginProcessor.h"
#include "unit/ProcessorFixture.h"

#include <gtest/gtest.h>

using namespace ProcessorFixture;

TEST (HostReport, GainReductionExtensionAnswersOnlyItsInterface)
{
    auto processor = makeProcessor();
    auto* extensions = processor->getVST3ClientExtensions();
    ASSERT_NE (extensions, nullptr);

    const Steinberg::TUID gainReductionId = INLINE_UID (0x8E3C292C, 0x95924F9D, 0xB2590B1E, 0x100E4198);
    const Steinberg::TUID otherId = INLINE_UID (0x12345678, 0x9ABCDEF0, 0x12345678, 0x9ABCDEF0);

    void* object = nullptr;
    ASSERT_EQ (extensions->queryIEditController (gainReductionId, &object), Steinberg::kResultOk);
    ASSERT_NE (object, nullptr);
    auto* info = static_cast<Presonus::IGainReductionInfo*> (object);
    EXPECT_EQ (info->getGainReductionValueInDb(), 0.0);

    void* again = nullptr;
    EXPECT_EQ (info->queryInterface (gainReductionId, &again), Steinberg::kResultOk);
    EXPECT_EQ (again, object);
    EXPECT_EQ (info->addRef(), 1u);
    EXPECT_EQ (info->release(), 1u);

    void* none = reinterpret_cast<void*> (1);
    EXPECT_EQ (extensions->queryIEditController (otherId, &none), Steinberg::kNoInterface);
    EXPECT_EQ (none, nullptr);
    none = reinterpret_cast<void*> (1);
    EXPECT_EQ (info->queryInterface (otherId, &none), Steinberg::kNoInterface);
    EXPECT_EQ (none, nullptr);
}

// Timer 0 marks the state modified only after a change: a parameter (not the host's gain-reduction
// meter) or an A/B action. Without one it runs on; a restored state starts from its own marker.
TEST (HostReport, ModifiedMarkerTimerMarksOnlyChanges)
{
    const auto marker = [] (PluginProcessor& p)
    { return (int)p.getExtraProperty (Q58Ids::Extra::redDotState, "EXTRA"); };
    const auto expectUnmarkedAfterTimer = [&marker] (PluginProcessor& p)
    {
        p.startTimer (0, 1000); // as the preset browser starts it
        p.timerCallback (0);
        EXPECT_EQ (p.presetModifiedPending, 0);
        EXPECT_NE (marker (p), 1);
        EXPECT_TRUE (p.isTimerRunning (0));
    };
    const auto expectMarkedAfterTimer = [&marker] (PluginProcessor& p)
    {
        p.timerCallback (0);
        EXPECT_EQ (p.presetModifiedPending, 1);
        EXPECT_EQ (marker (p), 1);
        EXPECT_FALSE (p.isTimerRunning (0));
        p.setModifiedSinceLoadOrSave (false); // as the preset browser's clear does
        p.presetModifiedPending = 0;
    };

    auto processor = makeProcessor();
    processor->setExtraProperty (0, Q58Ids::Extra::redDotState, "EXTRA");
    processor->presetModifiedPending = 0; // as the preset browser's clear leaves it
    expectUnmarkedAfterTimer (*processor);

    // The host's meter moves all the time, and preparing re-sends every value: neither is a change.
    processor->prepareToPlay (48000.0, 256);
    processor->parameterChanged (Q58Ids::gainReduction, 0.5f);
    expectUnmarkedAfterTimer (*processor);

    setParameter (*processor, Q58Ids::gain, 3.0f);
    expectMarkedAfterTimer (*processor);

    processor->setExtraProperty (0, Q58Ids::Extra::redDotState, "EXTRA");
    expectUnmarkedAfterTimer (*processor);
    processor->abSlotManager.copyToInactiveSlot();
    expectMarkedAfterTimer (*processor);

    // A restored state is as it was stored: unmarked until the next change, and timer 0 watches.
    setParameter (*processor, Q58Ids::gain, -3.0f);
    processor->setExtraProperty (0, Q58Ids::Extra::redDotState, "EXTRA");
    juce::MemoryBlock saved;
    processor->getStateInformation (saved);
    setParameter (*processor, Q58Ids::gain, 6.0f);
    expectMarkedAfterTimer (*processor);
    processor->setStateInformation (saved.getData(), (int)saved.getSize());
    EXPECT_FALSE (processor->isModifiedSinceLoadOrSave());
    EXPECT_EQ (processor->presetModifiedPending, 0);
    EXPECT_TRUE (processor->isTimerRunning (0));
    processor->timerCallback (0);
    EXPECT_EQ (processor->presetModifiedPending, 0);
    processor->releaseResources();
}

TEST (HostReport, MeterReference51KeepsTheRequest)
{
    auto processor = makeProcessor();
    // Before any preparation nothing needs the fold-down: the request is kept but not honoured.
    EXPECT_FALSE (processor->setMeterReference51 (true));
    EXPECT_FALSE (processor->isMeasuringOnFoldDown());
    EXPECT_TRUE (processor->setMeterReference51 (false));

    ASSERT_TRUE (setLayout (*processor, juce::AudioChannelSet::create7point1point4()));
    processor->prepareToPlay (48000.0, 256);
    EXPECT_TRUE (processor->setMeterReference51 (true));
    EXPECT_TRUE (processor->isMeasuringOnFoldDown());

    // A project saved with the choice restores it, even when the editor asks again before the layout is known.
    juce::MemoryBlock blob;
    processor->getStateInformation (blob);
    auto reloaded = makeProcessor();
    ASSERT_TRUE (setLayout (*reloaded, juce::AudioChannelSet::create7point1point4()));
    reloaded->setStateInformation (blob.getData(), (int) blob.getSize());
    reloaded->prepareToPlay (48000.0, 256);
    EXPECT_TRUE (reloaded->isMeasuringOnFoldDown());

    auto stereo = makeProcessor();
    stereo->prepareToPlay (48000.0, 256);
    EXPECT_FALSE (stereo->setMeterReference51 (true));
    EXPECT_FALSE (stereo->isMeasuringOnFoldDown());
}

TEST (HostReport, GainReductionSampleConsumesThePeak)
{
    auto processor = makeProcessor();
    const auto first = processor->getGainReductionSample();
    const auto second = processor->getGainReductionSample();
    EXPECT_EQ (first.first, second.first);
    EXPECT_EQ (second.second, second.first);
}
