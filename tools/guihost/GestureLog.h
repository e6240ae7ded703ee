#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>

// What the host hears of the module's edit gestures: begin and end counts per hosted parameter,
// counted from the last `take`.
class GestureLog final : private juce::AudioProcessorParameter::Listener
{
public:
    struct Counts
    {
        int begins = 0, ends = 0;
    };

    explicit GestureLog (juce::AudioPluginInstance& instanceToWatch);
    ~GestureLog() override;

    Counts peek (int parameterIndex) const;
    // The counts so far, which then start again from zero.
    Counts take (int parameterIndex);

private:
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

    juce::AudioPluginInstance& instance;
    mutable juce::CriticalSection lock;
    std::map<int, Counts> counts;
};
