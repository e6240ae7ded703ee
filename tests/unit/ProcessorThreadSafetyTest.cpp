#include "engine/ParameterIds.h"
#include "engine/PluginProcessor.h"
#include "unit/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <thread>

using namespace ProcessorFixture;

namespace
{
// Holds every thread at the start line, so the work of all of them overlaps.
struct StartLine
{
    std::atomic<int> waiting;
    explicit StartLine (int threads) : waiting (threads) {}
    void arriveAndWait()
    {
        waiting.fetch_sub (1);
        while (waiting.load() > 0)
            std::this_thread::yield();
    }
};

bool allFinite (const juce::AudioBuffer<double>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (ch, i)))
                return false;
    return true;
}
} // namespace

// The audio thread runs without pause while other threads do everything they may do at any
// time: set every parameter, post every meter reset, poll the readouts, and, on the message
// thread, save and restore the state and switch the A/B slots. Built with ThreadSanitizer this
// is the race test; in every build it checks that the audio stays finite and the parameters in
// range, and that requests posted meanwhile are still carried out.
TEST (ProcessorThreads, AudioRunsWhileOtherThreadsChangeEverything)
{
    constexpr int blockSize = 256;
    constexpr int parameterRounds = 1500;
    constexpr int resetRounds = 3000;
    constexpr int messageRounds = 150;
    constexpr int minimumBlocks = 1500;

    auto processor = makeProcessor();
    processor->setPlayConfigDetails (2, 2, 48000.0, blockSize);
    processor->prepareToPlay (48000.0, blockSize);
    auto& meters = processor->meteringEngine;

    StartLine start (4);
    std::atomic<int> othersRunning { 3 };
    std::atomic<int> blocksProcessed { 0 };
    std::atomic<bool> nonFiniteOutput { false };
    std::atomic<float> readoutSink { 0.0f };

    std::thread audio ([&]
    {
        juce::AudioBuffer<double> buffer (2, blockSize);
        juce::AudioBuffer<float> floatBuffer (2, blockSize);
        juce::MidiBuffer midi;
        unsigned seed = 1;
        start.arriveAndWait();
        while (othersRunning.load() > 0 || blocksProcessed.load() < minimumBlocks)
        {
            // Loud programme with hot bursts, so every stage and meter has work.
            const double amplitude = (seed % 7 == 0) ? 4.0 : 0.5;
            fillNoise (buffer, amplitude, seed++);
            if (seed % 5 == 0)
            {
                fillNoise (floatBuffer, amplitude, seed);
                processor->processBlock (floatBuffer, midi);
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < blockSize; ++i)
                        if (! std::isfinite (floatBuffer.getSample (ch, i)))
                            nonFiniteOutput.store (true);
            }
            else
            {
                processor->processBlock (buffer, midi);
                if (! allFinite (buffer))
                    nonFiniteOutput.store (true);
            }
            blocksProcessed.fetch_add (1);
        }
    });

    // A host's automation and a generic editor: every parameter, anywhere in its range.
    std::thread parameters ([&]
    {
        std::mt19937 random (7);
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);
        start.arriveAndWait();
        for (int round = 0; round < parameterRounds; ++round)
            for (auto* parameter : processor->getParameters())
                parameter->setValueNotifyingHost (unit (random));
        othersRunning.fetch_sub (1);
    });

    // The meter panel's reset buttons and its readouts.
    std::thread resets ([&]
    {
        start.arriveAndWait();
        float sink = 0.0f;
        for (int round = 0; round < resetRounds; ++round)
        {
            meters.resetAll (round % 2 == 0);
            meters.resetIntegrated (round % 3 == 0);
            meters.resetLoudnessRange();
            meters.resetTruePeak();
            meters.resetSamplePeakOut();
            meters.resetLfePeak();
            meters.resetTrimPeak();
            meters.resetFoldDownTruePeak();
            meters.resetInputPeakLeft();
            meters.resetInputPeakRight();
            meters.resetInputPeaks();
            meters.resetGrMax();
            meters.clearClipFlag();
            meters.matchFailed.store (false);

            sink += meters.momentaryLufs.load() + meters.shortTermLufs.load() + meters.integratedLufs.load()
                  + meters.loudnessRangeLu.load() + meters.truePeakDb.load() + meters.correlation.load()
                  + meters.getPeakToLoudnessRatio() + (meters.hasBothIntegrated() ? 1.0f : 0.0f)
                  + processor->getGainReductionSample().second + processor->getInputLevelDb (round)
                  + processor->getSlowGainReductionNeg() + processor->getGainReductionForHost()
                  + processor->getSkyWeightedLoudness() + processor->getSkyPlainLevel()
                  + (float) processor->getHostTempoBpm()
                  + (processor->wasLastBlockActive() ? 1.0f : 0.0f) + (processor->isMatchActive() ? 1.0f : 0.0f)
                  + (processor->isGripRecentlyActive() ? 1.0f : 0.0f);
            std::this_thread::yield();
        }
        readoutSink.store (sink); // keeps the reads; their values are the audio's
        othersRunning.fetch_sub (1);
    });

    // The message thread (this one): state saved and restored, A/B switched and copied, the
    // sky time constant and the fold-down choice set, the processor's own timer ticking.
    start.arriveAndWait();
    for (int round = 0; round < messageRounds; ++round)
    {
        juce::MemoryBlock blob;
        processor->getStateInformation (blob);
        processor->setStateInformation (blob.getData(), (int) blob.getSize());

        auto& slots = processor->abSlotManager;
        if (slots.isSlotAActive())
            slots.switchToB();
        else
            slots.switchToA();
        if (round % 4 == 0)
            slots.copyToInactiveSlot();

        processor->setSkyTau (0.3f + 0.1f * (float) (round % 27));
        processor->setMeterReference51 (round % 2 == 0);
        processor->timerCallback (9);
    }
    othersRunning.fetch_sub (1);

    parameters.join();
    resets.join();
    audio.join();

    EXPECT_GE (blocksProcessed.load(), minimumBlocks);
    EXPECT_FALSE (nonFiniteOutput.load());
    for (auto* parameter : processor->getParameters())
    {
        EXPECT_TRUE (std::isfinite (parameter->getValue()));
        EXPECT_GE (parameter->getValue(), 0.0f);
        EXPECT_LE (parameter->getValue(), 1.0f);
    }

    // A reset posted now is carried out at the start of the next block: too short a block to
    // complete a gating block, so nothing integrated is left.
    setParameter (*processor, Q58Ids::bypass, 0.0f);
    meters.resetAll (false);
    juce::AudioBuffer<double> buffer (2, 64);
    juce::MidiBuffer midi;
    fillNoise (buffer, 0.5, 99);
    processor->processBlock (buffer, midi);
    EXPECT_TRUE (allFinite (buffer));
    EXPECT_EQ (meters.getOutputGatedCount(), 0);
    EXPECT_EQ (meters.integratedLufs.load(), -140.0f);
}
