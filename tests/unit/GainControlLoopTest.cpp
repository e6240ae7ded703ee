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

namespace
{
// Writes a sine of the given peak level into every channel over [start, start + length), its
// phase running on from sample 0.
void writeTone (juce::AudioBuffer<double>& audio, int start, int length, double hz, double peakDb, double rate)
{
    const double amplitude = std::pow (10.0, peakDb / 20.0);
    for (int i = start; i < start + length; ++i)
        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
            audio.setSample (ch, i, amplitude * std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / rate));
}

// Runs [start, start + length) of the audio in host blocks; returns the largest slow gain
// reduction seen after any of them.
float runBlocks (PluginProcessor& processor, juce::AudioBuffer<double>& audio, int start, int length, int blockSize)
{
    juce::MidiBuffer midi;
    float largest = 0.0f;
    for (int pos = start; pos < start + length; pos += blockSize)
    {
        const int n = std::min (blockSize, start + length - pos);
        juce::AudioBuffer<double> block (audio.getArrayOfWritePointers(), audio.getNumChannels(), pos, n);
        processor.processBlock (block, midi);
        largest = std::max (largest, -processor.getSlowGainReductionNeg());
    }
    return largest;
}
} // namespace

// The target is built only while the plain 50 ms level is at least -60 dB. A quiet steady tone
// (its sky loudness more than 16 dB below the Ceiling, so the base is 0; Grip idle) at Energy 100
// and Foresight 0 has the target max(0, drift), and the drift, the mean of three sines at 0.17,
// 0.11 and 0.23 Hz that all start upwards, is positive for the first two seconds: the slow gain
// reduction rises while the gate is open and stays exactly 0 while it is closed.
TEST (GainControlLoop, LevelGateOpensAtMinusSixty)
{
    constexpr double rate = 48000.0;
    const std::pair<double, bool> cases[] = { { -50.0, true }, { -58.0, true }, { -62.0, false } };
    for (const auto& [plainLevelDb, open] : cases)
    {
        SCOPED_TRACE (plainLevelDb);
        auto processor = makeProcessor();
        processor->prepareToPlay (rate, 480);
        setParameter (*processor, Q58Ids::energy, 100.0f);
        setParameter (*processor, Q58Ids::foresight, 0.0f);

        // The mean power over both channels of a sine peaking at p dBFS is p - 3.01 dB.
        const int total = (int)rate * 2;
        juce::AudioBuffer<double> audio (2, total);
        writeTone (audio, 0, total, 997.0, plainLevelDb + 10.0 * std::log10 (2.0), rate);
        const float largest = runBlocks (*processor, audio, 0, total, 480);

        ASSERT_NEAR (processor->getSkyPlainLevel(), plainLevelDb, 0.05);
        ASSERT_LT (processor->getSkyWeightedLoudness() + 16.0f + 1.0f, 0.0f); // base 0 at Ceiling -1
        if (open)
            EXPECT_GT (largest, 0.05f);
        else
            EXPECT_EQ (largest, 0.0f);
    }
}

// At a burst after silence the 5 ms slope is steep (the level 5 ms back is the -140 dB floor), so
// Foresight anticipates as much as it may, and that is never more than 2 dB. With the base and the
// drift at 0 (a quiet burst, Energy 0) and Grip idle, the target is the anticipation alone:
// nothing at Foresight 0; at Foresight 100 at most 2 dB, which starts no glide (that takes more
// than 3 dB), so over the 100 ms after the onset the spring alone moves the slow gain reduction,
// by at most 2 × kw / (kw + ω²) × (1 - cos (√(kw + ω²) × 0.1 s)) ≈ 0.70 dB at Composure 50
// (kw = 75, ω = 0.3 × 2π).
TEST (GainControlLoop, AnticipationAtABurstIsCappedAtTwoDb)
{
    constexpr double rate = 48000.0;
    for (const float foresight : { 0.0f, 100.0f })
    {
        SCOPED_TRACE (foresight);
        auto processor = makeProcessor();
        processor->prepareToPlay (rate, 64);
        setParameter (*processor, Q58Ids::energy, 0.0f);
        setParameter (*processor, Q58Ids::foresight, foresight);

        const int silence = (int)rate / 2, burst = (int)rate / 10;
        juce::AudioBuffer<double> audio (2, silence + burst);
        audio.clear();
        writeTone (audio, silence, burst, 441.0, -26.0, rate);
        EXPECT_EQ (runBlocks (*processor, audio, 0, silence, 64), 0.0f);
        const float largest = runBlocks (*processor, audio, silence, burst, 64);

        if (foresight > 0.0f)
        {
            EXPECT_GT (largest, 0.0f);
            EXPECT_LT (largest, 0.71f);
        }
        else
        {
            EXPECT_EQ (largest, 0.0f);
        }
    }
}

// Grip counts as active while its fast gain reduction exceeds 1.5 dB, and for 80 ms after. At
// Grip 50 and Ceiling -1 the threshold is -4 dBFS with a 3 dB knee: a tone peaking at -2 dBFS is
// reduced by 2 dB, one peaking at -3.2 dBFS by (2.3)² / 6 ≈ 0.88 dB. After a step down the
// envelope releases (27.5 ms) below 1.5 dB within 10 ms; then the hold runs out. Stopping the
// host clears the activity.
TEST (GainControlLoop, GripActivityFollowsTheFastReduction)
{
    constexpr double rate = 48000.0;
    struct Step
    {
        double peakDb, seconds;
        float fastDb; // over the last 0.1 s of the step; negative: not checked
        bool active;
    };
    const Step steps[] = {
        { -2.0, 0.3, 2.0f, true },
        { -3.2, 0.05, -1.0f, true },
        { -3.2, 0.25, 0.88f, false },
        { -2.0, 0.3, 2.0f, true },
    };

    auto processor = makeProcessor();
    processor->prepareToPlay (rate, 240);
    int total = 0;
    for (const auto& step : steps)
        total += (int)(step.seconds * rate);
    juce::AudioBuffer<double> audio (2, total);

    int start = 0;
    for (const auto& step : steps)
    {
        SCOPED_TRACE (testing::Message() << "step at " << start / rate << " s");
        const int length = (int)(step.seconds * rate);
        const int window = step.fastDb >= 0.0f ? (int)(0.1 * rate) : 0;
        writeTone (audio, start, length, 997.0, step.peakDb, rate);
        runBlocks (*processor, audio, start, length - window, 240);
        processor->getGainReductionSample(); // takes the fast peak so far
        runBlocks (*processor, audio, start + length - window, window, 240);
        const auto [slow, total] = processor->getGainReductionSample();
        const float fast = slow - total;
        if (step.fastDb >= 0.0f)
            EXPECT_NEAR (fast, step.fastDb, 0.1f);
        EXPECT_EQ (processor->isGripRecentlyActive(), step.active);
        start += length;
    }

    processor->releaseResources();
    EXPECT_FALSE (processor->isGripRecentlyActive());
}

// Automation after preparation reaches the audio. The clipper holds every 8x sample at or below
// the Ceiling and brings those above its knee exactly there: on hot noise the predicted true peak
// (8x, Trim 0) reads the Ceiling. Grip's threshold sits 3 dB below the Ceiling (Grip 50) with a
// 3 dB knee: a tone peaking 1 dB below the Ceiling is reduced by 2 dB.
TEST (GainControlLoop, CeilingAutomatedDuringPlayback)
{
    constexpr double rate = 48000.0;
    for (const float ceilingDb : { -1.0f, -6.0f, -12.5f, -20.0f })
    {
        SCOPED_TRACE (ceilingDb);
        auto processor = makeProcessor();
        processor->prepareToPlay (rate, 256);
        setParameter (*processor, Q58Ids::ceiling, ceilingDb);

        juce::AudioBuffer<double> noise (2, (int)rate / 10);
        fillNoise (noise, 2.0, 31);
        processInBlocks (*processor, noise, 256);
        EXPECT_NEAR (juce::Decibels::gainToDecibels (processor->meteringEngine.truePeakPreTrimLinear.load()), ceilingDb,
                     0.01f);

        const int half = (int)rate / 5;
        juce::AudioBuffer<double> tone (2, 2 * half);
        writeTone (tone, 0, 2 * half, 997.0, ceilingDb - 1.0, rate);
        runBlocks (*processor, tone, 0, half, 256);
        processor->getGainReductionSample(); // takes the fast peak of the noise and the onset
        runBlocks (*processor, tone, half, half, 256);
        const auto [slow, total] = processor->getGainReductionSample();
        EXPECT_NEAR (slow - total, 2.0f, 0.1f);
    }
}
