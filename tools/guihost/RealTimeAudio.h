#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

// An audio thread of the host's own: plays a signal through the module in real time, one block per
// block period, as a sound card would ask for it, and keeps the output's recent block peaks for the
// host to read. The module is prepared and released by the caller on the message thread; the
// signal is chosen while the thread is stopped.
class RealTimeAudio final : private juce::Thread
{
public:
    struct Signal
    {
        enum class Kind
        {
            programme, // a tone with a slow swell and a little noise, so meters keep moving
            silence,
            tone,      // a steady sine on every channel
            file       // a recording, looped; its channels repeat over the module's
        };

        Kind kind = Kind::programme;
        double frequencyHz = 1000.0;
        double levelDbfs = -23.0;
        juce::AudioBuffer<float> recording;
    };

    RealTimeAudio (juce::AudioPluginInstance& instanceToPlay, double sampleRate, int blockSize);
    ~RealTimeAudio() override;

    void start();
    void stop();
    bool isPlaying() const { return isThreadRunning(); }

    // Only while stopped.
    void setSignal (Signal signalToPlay);

    // The highest output sample magnitude over the last `seconds` (at most the ring's span), in dBFS;
    // -200 for digital silence or before any block.
    double recentOutputPeakDb (double seconds) const;

    long long blocksPlayed() const { return blocks.load(); }
    pid_t threadId() const { return tid.load(); }

    // Reads a WAV or other file JUCE knows into `signal`; an error text, empty on success.
    static juce::String loadRecording (const juce::File& file, double sampleRate, Signal& signal);

private:
    void run() override;
    void fill (juce::AudioBuffer<float>& buffer);
    void notePeak (const juce::AudioBuffer<float>& buffer);

    static constexpr int peakRingSize = 512;

    juce::AudioPluginInstance& instance;
    const double rate;
    const int blockSize;
    Signal signal;
    double phase = 0.0;
    long long sampleCount = 0;
    juce::Random noise { 58 };
    std::atomic<long long> blocks { 0 };
    std::atomic<pid_t> tid { 0 };
    std::array<std::atomic<float>, peakRingSize> blockPeaks {};
};
