#pragma once

#include "editor/PhosphorTheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The TRIM knob's own drawing: fixed colours for each phosphor, a value arc that grows from the
// top (0 dB) and a mark at the top. The theme is read for its mode on every draw.
class TrimKnobLookAndFeel : public juce::LookAndFeel_V4
{
public:
    explicit TrimKnobLookAndFeel (PhosphorTheme& theme);

    struct KnobColours
    {
        juce::Colour ring;      // outer ring and its halo
        juce::Colour innerRing; // inner ring
        juce::Colour wideArc;   // wide value arc
        juce::Colour mark;      // narrow value arc, top mark, pointer, centre dot
    };
    static KnobColours coloursFor (PhosphorThemeType mode);

    // The pointer's angle in degrees from the top, clockwise: -135 at the minimum, +135 at the maximum.
    static float pointerAngleDegrees (float sliderPos);

    // Whether a value arc is drawn for the angle (from half a degree away from the top on).
    static bool drawsValueArc (float degrees);

    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

private:
    PhosphorTheme& theme;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrimKnobLookAndFeel)
};
