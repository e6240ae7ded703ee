/*
 * Draws a rotary knob from the slider's position and the theme's mode. The position becomes an
 * angle from the top, which sets both the pointer and the value arc. Shapes are laid down from the
 * rings up to the centre dot, so later ones cover earlier ones.
 */
#include "editor/TrimKnobLookAndFeel.h"

#include <cmath>

TrimKnobLookAndFeel::TrimKnobLookAndFeel (PhosphorTheme& themeToUse)
    : theme (themeToUse)
{
}

TrimKnobLookAndFeel::KnobColours TrimKnobLookAndFeel::coloursFor (PhosphorThemeType mode)
{
    if (mode == PhosphorThemeType::green)
        return { juce::Colour (58, 176, 58), juce::Colour (42, 154, 42), juce::Colour (76, 192, 76),
                 juce::Colour (168, 240, 168) };

    // Every mode other than green gets this palette.
    return { juce::Colour (196, 144, 32), juce::Colour (168, 118, 24), juce::Colour (212, 149, 28),
             juce::Colour (255, 209, 129) };
}

float TrimKnobLookAndFeel::pointerAngleDegrees (float sliderPos)
{
    // Position 0.5 gives 0 degrees, 0.75 gives 67.5 and 1.0 gives 135.
    return (sliderPos - 0.5f) * 270.0f;
}

bool TrimKnobLookAndFeel::drawsValueArc (float degrees)
{
    // Leaves out an arc so short that its rounded caps would show as a blob at the top. On a -6 to
    // 6 range one 0.1 step turns 2.25 degrees, so it already draws an arc.
    return std::abs (degrees) > 0.5f;
}

void TrimKnobLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                            float, float, juce::Slider&)
{
    // Drawn on a 56-unit grid whatever the size; the slider's own angles are not used.
    const auto palette = coloursFor (theme.getThemeType());
    const auto side = (float)std::min (width, height);
    // A 40 by 40 slider gives a scale of about 0.71. In a slider that isn't square, the offsets
    // below centre the drawing along the longer side.
    const auto s = side / 56.0f;
    const auto ox = (float)x + ((float)width - side) / 2.0f;
    const auto oy = (float)y + ((float)height - side) / 2.0f;
    const juce::Point<float> centre (ox + 28.0f * s, oy + 28.0f * s);
    const auto angle = pointerAngleDegrees (sliderPos) * 0.017453292f;

    const auto ring = [&] (juce::Point<float> c, float radius, float thickness, juce::Colour colour)
    {
        g.setColour (colour);
        g.drawEllipse (c.x - radius, c.y - radius, radius * 2.0f, radius * 2.0f, thickness);
    };
    const juce::PathStrokeType::JointStyle curved = juce::PathStrokeType::curved;
    const juce::PathStrokeType::EndCapStyle rounded = juce::PathStrokeType::rounded;

    ring (centre, 23.0f * s, std::max (2.5f * s, 1.0f), palette.ring.withAlpha (0.3f));
    // The minimum thicknesses keep lines visible at small sizes: at scale 0.71 this line is raised
    // to 0.8.
    ring (centre, 23.0f * s, std::max (s, 0.8f), palette.ring.withAlpha (0.85f));
    const juce::Point<float> innerCentre (ox + 28.7f * s, oy + 28.7f * s);
    ring (innerCentre, 19.5f * s, std::max (0.8f * s, 0.7f), palette.innerRing.withAlpha (0.75f));

    if (drawsValueArc (pointerAngleDegrees (sliderPos)))
    {
        juce::Path arc;
        // Centre and radius lie midway between the two rings: 28.35 between 28 and 28.7, and 21.25
        // between 19.5 and 23. A negative angle sweeps left from the top.
        arc.addCentredArc (ox + 28.35f * s, oy + 28.35f * s, 21.25f * s, 21.25f * s, 0.0f, 0.0f, angle, true);
        g.setColour (palette.wideArc.withAlpha (0.3f));
        g.strokePath (arc, juce::PathStrokeType (std::max (4.5f * s, 1.5f), curved, rounded));
        g.setColour (palette.mark.withAlpha (0.8f));
        g.strokePath (arc, juce::PathStrokeType (std::max (2.0f * s, 1.0f), curved, rounded));
    }

    g.setColour (palette.mark);
    g.drawLine (centre.x, oy + 3.5f * s, centre.x, oy + 7.0f * s, std::max (1.4f * s, 1.0f));

    juce::Path pointer;
    pointer.startNewSubPath (centre);
    // Sine goes with x and minus cosine with y because the angle runs clockwise from the top and y
    // grows downwards. At 90 degrees the tip is at the right of the inner ring.
    pointer.lineTo (innerCentre.x + std::sin (angle) * 19.5f * s, innerCentre.y - std::cos (angle) * 19.5f * s);
    g.strokePath (pointer, juce::PathStrokeType (std::max (1.5f * s, 1.0f), curved, rounded));

    const auto dot = std::max (1.6f * s, 0.8f);
    g.setColour (palette.mark.withAlpha (0.9f));
    g.fillEllipse (centre.x - dot, centre.y - dot, dot * 2.0f, dot * 2.0f);
}
