/*
 * Recolours the gain readout when the Grip state flips: setGripActive() stores the flag, and
 * getValueTextIntensity() turns it into the text's brightness.
 */
#include "editor/GainKnob.h"

#include "engine/ParameterIds.h"

GainKnob::GainKnob (PhosphorTheme& themeToUse, juce::AudioProcessorValueTreeState& state,
                    const juce::String& captionText, const juce::String& suffix, const juce::String& hover)
    : PhosphorKnob (themeToUse, state, Q58Ids::gain, captionText, suffix, hover, {})
{
}

void GainKnob::setGripActive (bool active)
{
    // Called on each tick, so an unchanged state must cost nothing.
    if (active == gripActive)
        return;

    gripActive = active;
    valueLabel.setColour (juce::Label::textColourId, theme.getColour (getValueTextIntensity()));
}

float GainKnob::getValueTextIntensity() const
{
    return gripActive ? PhosphorTheme::highlightIntensity : 0.7f;
}
