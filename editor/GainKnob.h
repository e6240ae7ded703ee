#pragma once

#include "editor/PhosphorKnob.h"

// The GAIN knob: its readout lights up in the highlight colour while the limiter's Grip stage is
// working.
class GainKnob : public PhosphorKnob
{
public:
    GainKnob (PhosphorTheme& theme, juce::AudioProcessorValueTreeState& state, const juce::String& caption,
              const juce::String& unitSuffix, const juce::String& hoverText);

    // Fed on every tick of the loudness panel's data source.
    void setGripActive (bool active);
    bool isGripActive() const noexcept { return gripActive; }

    float getValueTextIntensity() const override;

private:
    bool gripActive = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GainKnob)
};
