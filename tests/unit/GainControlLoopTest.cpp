#include "engine/ParameterIds.h"
#include "engine/PluginProcessor.h"
#include "unit/ProcessorFixture.h"

#include <gtest/gtest.h>

using namespace ProcessorFixture;

namespace
{
// Settled slow gain reduction after 8 s of a steady 1 kHz tone at -3 dBFS on both channels.
float settledSlowReduction (int blockSize)
{
    constexpr double rate = 48000.0;
    auto processor = makeProcessor();
    processor->prepareToPlay (rate, blockSize);
    const int total = (int) rate * 8;
    juce::AudioBuffer<double> audio (2, total);
    const double amplitude = std::pow (10.0, -3.0 / 20.0);
    for (int i = 0; i < total; ++i)
        for (int ch = 0; ch < 2; ++ch)
            audio.setSample (ch, i, amplitude * std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * i / rate));
    processInBlocks (*processor, audio, blockSize);
    return -processor->getSlowGainReductionNeg();
}
} // namespace

// Measured at default settings: 10.44 dB at 512-sample blocks. The sky reference's time constant
// glides once per host block, so block size moves the result a little: 10.434 dB at 16 samples,
// 10.468 dB at 2048 (about 0.035 dB over the table).
TEST (GainControlLoop, SteadyToneSettlesTheSameAtEveryBlockSize)
{
    const float reference = settledSlowReduction (512);
    EXPECT_NEAR (reference, 10.44f, 0.05f);
    for (const int blockSize : { 16, 32, 64, 128, 256, 1024, 2048 })
        EXPECT_NEAR (settledSlowReduction (blockSize), reference, 0.05f) << "block size " << blockSize;
}

TEST (GainControlLoop, HostReportMappingsAndBypass)
{
    auto vst3 = makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    auto* parameter = vst3->valueTreeState.getParameter (Q58Ids::gainReduction);
    vst3->meteringEngine.grSlowDb.store (4.0f);
    vst3->meteringEngine.grFastHeldDb.store (3.0f);
    vst3->timerCallback (9);
    // 1 - 10^(-7/20) = 0.5533, held on the parameter's 0.001 grid.
    EXPECT_NEAR (parameter->getValue(), 1.0f - std::pow (10.0f, -0.35f), 0.0006f);
    EXPECT_FLOAT_EQ (vst3->getGainReductionForHost(), 7.0f);

    vst3->meteringEngine.grSlowDb.store (30.0f);
    vst3->meteringEngine.grFastHeldDb.store (20.0f);
    vst3->timerCallback (9);
    EXPECT_FLOAT_EQ (vst3->getGainReductionForHost(), 35.0f);
    EXPECT_NEAR (parameter->getValue(), 0.982f, 0.001f);

    vst3->meteringEngine.grSlowDb.store (-2.0f);
    vst3->meteringEngine.grFastHeldDb.store (0.5f);
    vst3->timerCallback (9);
    EXPECT_EQ (vst3->getGainReductionForHost(), 0.0f);

    setParameter (*vst3, Q58Ids::bypass, 1.0f);
    vst3->meteringEngine.grSlowDb.store (4.0f);
    vst3->meteringEngine.grFastHeldDb.store (3.0f);
    vst3->timerCallback (9);
    EXPECT_EQ (vst3->getGainReductionForHost(), 0.0f);
    EXPECT_EQ (parameter->getValue(), 0.0f);

    auto aax = makeProcessor (juce::AudioProcessor::wrapperType_AAX);
    aax->meteringEngine.grSlowDb.store (4.0f);
    aax->meteringEngine.grFastHeldDb.store (3.0f);
    aax->timerCallback (9);
    EXPECT_NEAR (aax->valueTreeState.getParameter (Q58Ids::gainReduction)->getValue(), std::pow (0.2f, 0.43f), 1e-3);
}

TEST (GainControlLoop, LfeNeverReceivesTheSlowGain)
{
    constexpr double rate = 48000.0;
    auto processor = makeProcessor();
    ASSERT_TRUE (setLayout (*processor, juce::AudioChannelSet::create5point1()));
    processor->prepareToPlay (rate, 256);
    const int lfe = juce::AudioChannelSet::create5point1().getChannelIndexForType (juce::AudioChannelSet::LFE);

    const int total = (int) rate * 4;
    juce::AudioBuffer<double> audio (6, total);
    audio.clear();
    for (int i = 0; i < total; ++i)
    {
        const double front = 0.9 * std::sin (2.0 * juce::MathConstants<double>::pi * 500.0 * i / rate);
        audio.setSample (0, i, front);
        audio.setSample (1, i, front);
        audio.setSample (lfe, i, 0.1 * std::sin (2.0 * juce::MathConstants<double>::pi * 50.0 * i / rate));
    }
    processInBlocks (*processor, audio, 256);

    EXPECT_GT (-processor->getSlowGainReductionNeg(), 1.0f); // the fronts are being held down
    double lfePeak = 0.0;
    for (int i = total / 2; i < total; ++i)
        lfePeak = std::max (lfePeak, std::abs (audio.getSample (lfe, i)));
    EXPECT_NEAR (20.0 * std::log10 (lfePeak), -20.0, 0.05); // -20 dBFS in, -20 dBFS out
}
