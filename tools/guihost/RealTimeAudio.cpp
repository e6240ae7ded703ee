#include "RealTimeAudio.h"

#include "ThreadCpuClock.h"

#include <chrono>
#include <thread>

RealTimeAudio::RealTimeAudio (juce::AudioPluginInstance& instanceToPlay, double sampleRate, int samplesPerBlock)
    : juce::Thread ("q58_gui_host audio")
    , instance (instanceToPlay)
    , rate (sampleRate)
    , blockSize (samplesPerBlock)
{
}

RealTimeAudio::~RealTimeAudio()
{
    stop();
}

void RealTimeAudio::start()
{
    // Without the right to real-time scheduling the thread still runs, at the highest normal priority.
    if (!startRealtimeThread (juce::Thread::RealtimeOptions {}.withApproximateAudioProcessingTime (blockSize, rate)))
        startThread (juce::Thread::Priority::highest);
}

void RealTimeAudio::stop()
{
    stopThread (5000);
}

void RealTimeAudio::fill (juce::AudioBuffer<float>& buffer)
{
    const double twoPi = juce::MathConstants<double>::twoPi;
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        // 110 Hz at -14 dBFS swelling by 6 dB every 4 s, so meters and gain reduction keep moving.
        const double t = (double)sampleCount++ / rate;
        const double swell = 0.2 * (1.5 + 0.5 * std::sin (twoPi * t / 4.0));
        const float tone = (float)(swell * std::sin (phase));
        phase = std::fmod (phase + twoPi * 110.0 / rate, twoPi);
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            buffer.setSample (c, i, tone + 0.01f * (noise.nextFloat() - 0.5f));
    }
}

void RealTimeAudio::run()
{
    tid = ThreadCpuClock::currentThreadId();
    const int channels = juce::jmax (instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer (channels, blockSize);
    juce::MidiBuffer midi;

    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (blockSize / rate));
    auto deadline = Clock::now();
    while (!threadShouldExit())
    {
        fill (buffer);
        instance.processBlock (buffer, midi);
        midi.clear();
        ++blocks;

        // Paced by the clock as a sound card paces its host; after a late block the pace starts again.
        deadline += period;
        const auto now = Clock::now();
        if (deadline < now)
            deadline = now;
        std::this_thread::sleep_until (deadline);
    }
}
