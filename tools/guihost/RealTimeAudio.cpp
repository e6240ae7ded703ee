/*
 * Plays a chosen signal through a plug-in instance on a thread of its own and keeps the peak of
 * each output block in a ring that other threads can read. run() repeats the same steps once per
 * block period: fill the buffer, let the instance process it in place, note the peak, count the
 * block. The signal, its phase and its sample count are plain members used without a lock, so
 * setSignal() belongs between stop() and start(). The block count, the thread id and the peaks are
 * atomic and may be read during playback.
 */
#include "RealTimeAudio.h"

#include "ThreadCpuClock.h"

#include <juce_audio_formats/juce_audio_formats.h>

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
    // The thread works on members of this object, so it has to end before they are destroyed.
    stop();
}

void RealTimeAudio::start()
{
    // The block count runs on over a restart, so a reading soon after it looks back into slots of
    // the earlier run; cleared, they count as silence.
    for (auto& peak : blockPeaks)
        peak.store (0.0f);
    // Without the right to real-time scheduling the thread still runs, at the highest normal priority.
    if (!startRealtimeThread (juce::Thread::RealtimeOptions {}.withApproximateAudioProcessingTime (blockSize, rate)))
        startThread (juce::Thread::Priority::highest);
}

void RealTimeAudio::stop()
{
    // run() looks at the exit flag once per block, so this normally waits about one block; 5 s is
    // the limit.
    stopThread (5000);
}

void RealTimeAudio::setSignal (Signal signalToPlay)
{
    jassert (!isThreadRunning());
    signal = std::move (signalToPlay);
    phase = 0.0;
    sampleCount = 0;
}

juce::String RealTimeAudio::loadRecording (const juce::File& file, double sampleRate, Signal& result)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        return "cannot read " + file.getFullPathName() + " as audio";
    // fill() takes positions modulo the length and channels modulo the channel count, so neither
    // may be zero.
    if (reader->lengthInSamples <= 0 || reader->numChannels == 0)
        return file.getFullPathName() + " holds no audio";
    // Nothing resamples here: a 44100 Hz recording in a 48000 Hz host would play about 9 % too
    // fast.
    if (!juce::approximatelyEqual (reader->sampleRate, sampleRate))
        return file.getFullPathName() + " is at " + juce::String (reader->sampleRate) + " Hz, the host runs at " +
               juce::String (sampleRate) + " Hz";
    // A minute is plenty for a looped test signal and keeps the memory bounded.
    const auto length = (int)juce::jmin<juce::int64> (reader->lengthInSamples, (juce::int64) (60.0 * sampleRate));
    result.kind = Signal::Kind::file;
    result.recording.setSize ((int)reader->numChannels, length);
    if (!reader->read (&result.recording, 0, length, 0, true, true))
        return "cannot read the samples of " + file.getFullPathName();
    return {};
}

void RealTimeAudio::fill (juce::AudioBuffer<float>& buffer)
{
    const double twoPi = juce::MathConstants<double>::twoPi;
    const int channels = buffer.getNumChannels();
    switch (signal.kind)
    {
        case Signal::Kind::silence:
            buffer.clear();
            return;

        case Signal::Kind::file:
        {
            const auto& recording = signal.recording;
            const int length = recording.getNumSamples();
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                // The count runs on across blocks: with 48000 samples, count 48000 is position 0
                // again. A stereo recording fills six channels as 0 1 0 1 0 1.
                const int position = (int)(sampleCount++ % length);
                for (int c = 0; c < channels; ++c)
                    buffer.setSample (c, i, recording.getSample (c % recording.getNumChannels(), position));
            }
            return;
        }

        case Signal::Kind::tone:
        {
            // -20 dBFS gives 0.1. The floor of -400 keeps very low levels from being cut to zero
            // at JUCE's default of -100 dB.
            const double amplitude = juce::Decibels::decibelsToGain (signal.levelDbfs, -400.0);
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const auto sample = (float)(amplitude * std::sin (phase));
                // The phase carries over into the next block, so the sine has no jump there, and
                // wrapping it at one turn keeps its precision over long runs.
                phase = std::fmod (phase + twoPi * signal.frequencyHz / rate, twoPi);
                for (int c = 0; c < channels; ++c)
                    buffer.setSample (c, i, sample);
            }
            return;
        }

        case Signal::Kind::programme:
            break;
    }

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        // 110 Hz at -14 dBFS swelling by 6 dB every 4 s, so meters and gain reduction keep moving.
        const double t = (double)sampleCount++ / rate;
        // The bracket moves between 1 and 2, so the amplitude runs from 0.2 (t = 3 s) to 0.4 (t =
        // 1 s).
        const double swell = 0.2 * (1.5 + 0.5 * std::sin (twoPi * t / 4.0));
        const float tone = (float)(swell * std::sin (phase));
        phase = std::fmod (phase + twoPi * 110.0 / rate, twoPi);
        for (int c = 0; c < channels; ++c)
            buffer.setSample (c, i, tone + 0.01f * (noise.nextFloat() - 0.5f));
    }
}

void RealTimeAudio::notePeak (const juce::AudioBuffer<float>& buffer)
{
    float peak = 0.0f;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        peak = juce::jmax (peak, buffer.getMagnitude (c, 0, buffer.getNumSamples()));
    // Stored before run() raises the count, so a reader who sees the new count finds this slot
    // filled. Block 512 takes slot 0 again.
    blockPeaks[(size_t) (blocks.load() % peakRingSize)].store (peak);
}

double RealTimeAudio::recentOutputPeakDb (double seconds) const
{
    const auto played = blocks.load();
    // 0.5 s at 48000 Hz in blocks of 512 is 46.875, so 47 blocks are read, but no more than were
    // played or fit the ring.
    const auto wanted = (long long)std::ceil (seconds * rate / blockSize);
    const auto count = juce::jlimit (0LL, juce::jmin<long long> (played, peakRingSize), wanted);
    float peak = 0.0f;
    for (long long k = 1; k <= count; ++k)
        peak = juce::jmax (peak, blockPeaks[(size_t) ((played - k) % peakRingSize)].load());
    return peak > 0.0f ? 20.0 * std::log10 ((double)peak) : -200.0;
}

void RealTimeAudio::run()
{
    tid = ThreadCpuClock::currentThreadId();
    // The instance reads its input from and writes its output to the same buffer, which therefore
    // needs the larger of the two channel counts.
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
        notePeak (buffer);
        ++blocks;

        // Paced by the clock as a sound card paces its host; after a late block the pace starts again.
        deadline += period;
        const auto now = Clock::now();
        if (deadline < now)
            deadline = now;
        std::this_thread::sleep_until (deadline);
    }
}
