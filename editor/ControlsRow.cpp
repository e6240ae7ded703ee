/*
 * Builds the six knobs, places them in equal columns and draws the background and top edge behind
 * them. The row listens to the shared theme for as long as it lives, and repaints when the theme
 * changes.
 */
#include "editor/ControlsRow.h"

#include "editor/KnobIcons.h"
#include "engine/ParameterIds.h"

namespace
{
// The dashes in the hover texts are written as UTF-8 bytes, which a juce::String built straight
// from a char pointer would not decode.
juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}
} // namespace

ControlsRow::ControlsRow (PhosphorTheme& themeToUse, juce::AudioProcessorValueTreeState& state)
    : theme (themeToUse)
    , gainKnob (theme, state, "GAIN", " dB", "Allowed gain for the engine to use while keeping the audio stabilized.")
    , composureKnob (theme, state, Q58Ids::composure, "COMPOSURE", {},
                     utf8 ("How steady the limiter holds its reference \xe2\x80\x94 Dynamic to Composed"),
                     drawComposureIcon)
    , gripKnob (theme, state, Q58Ids::grip, "GRIP", {},
                utf8 ("How tightly the limiter holds onto peaks \xe2\x80\x94 Loose to Tight"), drawGripIcon)
    , energyKnob (theme, state, Q58Ids::energy, "ENERGY", {},
                  utf8 ("How alive the output sounds \xe2\x80\x94 Calm to Energetic"), {})
    , foresightKnob (theme, state, "FORESIGHT", {}, utf8 ("Look-ahead \xe2\x80\x94 lower value, faster response"))
    , ceilingKnob (theme, state, Q58Ids::ceiling, "CEILING", " dB",
                   utf8 ("Final true-peak output limit \xe2\x80\x94 output should land at this value"), {})
    , knobs { &gainKnob, &composureKnob, &gripKnob, &energyKnob, &foresightKnob, &ceilingKnob }
{
    // An opaque component must cover its whole area, which the fill in paint does.
    setOpaque (true);
    theme.addListener (this);
    for (auto* knob : knobs)
        addAndMakeVisible (knob);
}

ControlsRow::~ControlsRow()
{
    // The theme is only referenced and may outlive the row, so it must not keep a pointer to it.
    theme.removeListener (this);
}

void ControlsRow::setOnHoverText (const std::function<void (const juce::String&)>& hook)
{
    for (auto* knob : knobs)
        knob->onHoverText = hook;
}

void ControlsRow::paint (juce::Graphics& g)
{
    g.fillAll (theme.getBackgroundColour());
    g.setColour (theme.getColour (0.18f));
    // Centred on 0.5 and one unit thick, the line covers exactly the top row of pixels.
    g.drawLine (0.0f, 0.5f, (float)getWidth(), 0.5f, 1.0f);
}

void ControlsRow::resized()
{
    // Integer division leaves spare pixels at the right: a width of 760 gives six columns of 126
    // and 4 left over. The clamp below keeps widths from going negative or past the edge.
    const int columnWidth = getWidth() / (int)knobs.size();
    int x = 0;
    for (auto* knob : knobs)
    {
        const int width = std::max (0, std::min (getWidth() - x, columnWidth));
        knob->setBounds (x, 0, width, getHeight());
        // A full-range drag is 0.7 of the knob's width.
        knob->slider.setMouseDragSensitivity (std::max (1, (int)(width * 0.7)));
        x += columnWidth;
    }
}

void ControlsRow::themeChanged()
{
    // No colours are stored here; paint asks the theme each time.
    repaint();
}
