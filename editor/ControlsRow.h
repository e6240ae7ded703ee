#pragma once

#include "editor/ForesightKnob.h"
#include "editor/GainKnob.h"
#include "editor/PhosphorKnob.h"

#include <array>

// The row of the six main knobs under the meters: GAIN, COMPOSURE, GRIP, ENERGY, FORESIGHT,
// CEILING, in equal columns.
class ControlsRow : public juce::Component, public PhosphorTheme::Listener
{
public:
    ControlsRow (PhosphorTheme& theme, juce::AudioProcessorValueTreeState& state);
    ~ControlsRow() override;

    // Gives every knob the same hover hook.
    void setOnHoverText (const std::function<void (const juce::String&)>& hook);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void themeChanged() override;

private:
    PhosphorTheme& theme;

public:
    GainKnob gainKnob;
    PhosphorKnob composureKnob;
    PhosphorKnob gripKnob;
    PhosphorKnob energyKnob;
    ForesightKnob foresightKnob;
    PhosphorKnob ceilingKnob;

    // The six knobs left to right, for layout and the editor's wiring.
    const std::array<PhosphorKnob*, 6> knobs;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControlsRow)
};
