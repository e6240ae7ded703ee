/*
 * Styles JUCE's controls from the theme in two ways. applyTheme() copies colours and the typeface
 * into the look-and-feel, so stock drawing keeps the old ones until it is called again after a
 * theme change. The slider drawing here asks the theme for its colours at each paint and needs
 * only a repaint. The theme is held by reference and must outlive this object.
 */
#include "editor/PhosphorLookAndFeel.h"

#include <cmath>

namespace
{
// Skips the work of building a stroke outline when there is nothing to draw or nowhere to draw it.
void strokeIfVisible (juce::Graphics& g, const juce::Path& path, const juce::PathStrokeType& stroke)
{
    if (!g.getClipBounds().isEmpty() && !path.isEmpty())
        g.strokePath (path, stroke);
}
} // namespace

PhosphorLookAndFeel::PhosphorLookAndFeel (PhosphorTheme& themeToUse)
    : theme (themeToUse)
{
    applyTheme();
}

void PhosphorLookAndFeel::applyTheme()
{
    const auto bg = theme.getBackgroundColour();
    const auto text = theme.getColour (0.7f);

    setColour (juce::ResizableWindow::backgroundColourId, bg);
    setColour (juce::DocumentWindow::textColourId, text);
    setColour (juce::Label::textColourId, text);
    // Transparent, so a label shows whatever its parent painted behind it.
    setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    setColour (juce::TextButton::buttonColourId, bg);
    setColour (juce::TextButton::textColourOffId, text);
    setColour (juce::TextButton::textColourOnId, theme.getColour (0.85f));
    setColour (juce::Slider::textBoxTextColourId, text);
    setColour (juce::Slider::textBoxBackgroundColourId, bg);
    setColour (juce::Slider::textBoxOutlineColourId, theme.getColour (0.3f));

    const auto typeface = theme.getTypeface();
    setDefaultSansSerifTypeface (typeface);

    // JUCE 8 resolves every font that names no typeface through the desktop's default
    // look-and-feel, whatever look-and-feel the component drawing it has (menus, dialogs and
    // alerts included), so that one gets the current typeface too.
    auto& fallback = juce::LookAndFeel::getDefaultLookAndFeel();
    // When this object is itself the desktop default, the call above has already set the typeface.
    if (&fallback != this)
        fallback.setDefaultSansSerifTypeface (typeface);
}

juce::Font PhosphorLookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    // The button's height is ignored: 12 is a nominal size that the theme scales for its current
    // typeface.
    return theme.getFont (12.0f);
}

void PhosphorLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                            float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                            juce::Slider& slider)
{
    // Only the plain horizontal style has its own drawing. The others go to the stock code, which
    // uses the colours stored by applyTheme().
    if (style != juce::Slider::LinearHorizontal)
    {
        juce::LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style,
                                                slider);
        return;
    }

    const auto cy = (float)y + (float)height / 2.0f;
    const auto x0 = (float)x;
    const auto x1 = (float)(x + width);
    const auto cx = (x0 + x1) / 2.0f;
    // sliderPos is already an x coordinate in pixels, unlike the 0 to 1 proportion that
    // drawRotarySlider() receives.
    const auto p = sliderPos;

    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    g.setColour (theme.getColour (0.3f));
    g.drawLine (x0, cy, x1, cy, 1.0f);

    // Bipolar: the bar grows from the centre towards the thumb.
    if (std::abs (p - cx) > 0.5f)
    {
        g.setColour (theme.getColour (0.7f));
        // For a track from 0 to 100 the centre is 50: a thumb at 80 gives a bar from 50 to 80, one
        // at 20 a bar from 20 to 50. Within half a pixel of the centre there is no bar.
        g.drawLine (std::min (p, cx), cy, std::max (p, cx), cy, 1.5f);
    }

    g.setColour (theme.getColour (0.4f));
    g.drawLine (cx, cy - 2.5f, cx, cy + 2.5f, 1.0f);

    g.setColour (theme.getColour (0.85f));
    // The thumb is a thin stem with a wider grip over it. At height 20 the stem is 18 tall and the
    // grip 8; at height 8 both are 6. It is drawn last, so it stays visible over the centre tick.
    const auto t = (float)height - 2.0f;
    g.fillRect (juce::Rectangle<float> (p - 0.75f, cy - t / 2.0f, 1.5f, t));
    const auto shortT = std::min (t, 8.0f);
    g.fillRect (juce::Rectangle<float> (p - 2.5f, cy - shortT / 2.0f, 5.0f, shortT));
}

void PhosphorLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                            float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                                            juce::Slider&)
{
    const auto s = (float)std::min (width, height);
    const auto cx = (float)x + (float)width / 2.0f;
    const auto cy = (float)y + (float)height / 2.0f;
    // The 4 units of margin hold the outer half of the 3-unit arc stroke and its round caps. A
    // dial of 78 gets a radius of 35.
    const auto r = s / 2.0f - 4.0f;
    // The hub grows with the dial up to a radius of 4: a dial of 40 gives 2.4, while 78 would give
    // 4.68 and is capped.
    const auto dot = std::min (s / 2.0f * 0.12f, 4.0f);
    // With the knob's range of 210 to 510 degrees, a proportion of 0.5 gives 360, straight up.
    const auto angle = rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle);

    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    juce::Path ring;
    ring.addEllipse (cx - r, cy - r, 2.0f * r, 2.0f * r);
    g.setColour (theme.getColour (0.18f));
    strokeIfVisible (g, ring, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    const juce::PathStrokeType arcStroke (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    juce::Path track;
    track.addCentredArc (cx, cy, r, r, 0.0f, rotaryStartAngle, rotaryEndAngle, true);
    g.setColour (theme.getColour (0.3f));
    strokeIfVisible (g, track, arcStroke);

    // The value arc starts at the start angle for every knob, bipolar ones included.
    juce::Path value;
    value.addCentredArc (cx, cy, r, r, 0.0f, rotaryStartAngle, angle, true);
    g.setColour (theme.getColour (0.7f));
    strokeIfVisible (g, value, arcStroke);

    g.setColour (theme.getColour (0.85f));
    // Angles count clockwise from the top and y grows downwards, hence sine for x and minus cosine
    // for y. Paths measure arcs the same way, so the pointer ends where the value arc ends.
    g.drawLine (cx, cy, cx + r * std::sin (angle), cy - r * std::cos (angle), 2.0f);
    g.fillEllipse (cx - dot, cy - dot, 2.0f * dot, 2.0f * dot);
}
