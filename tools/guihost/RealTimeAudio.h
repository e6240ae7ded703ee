#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// An audio thread of the host's own: plays a generated programme (a tone with a slow swell and a
// little noise) through the module in real time, one block per block period, as a sound card would
// ask for it. The module is prepared and released by the caller on the message thread.
class RealTimeAudio final : private juce::Thread
{
public:
    RealTimeAudio (juce::AudioPluginInstance& instanceToPlay, double sampleRate, int blockSize);
    ~RealTimeAudio() override;

    void start();
    void stop();

    long long blocksPlayed() const { return blocks.load(); }
    pid_t threadId() const { return tid.load(); }

private:
    void run() override;
    void fill (juce::AudioBuffer<float>& buffer);

    juce::AudioPluginInstance& instance;
    const double rate;
    const int blockSize;
    double phase = 0.0;
    long long sampleCount = 0;
    juce::Random noise { 58 };
    std::atomic<long long> blocks { 0 };
    std::atomic<pid_t> tid { 0 };
};
