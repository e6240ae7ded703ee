/*
 * Paints a toggle button and switches it off again shortly after a click that left it on. Each
 * paint first makes the drawn button the one being listened to, then turns its state into a set of
 * colours and draws fill, outline and glyph from them. A click reported by that button starts a
 * timer, whose callback clears the toggle state. Only the button drawn last is followed, and the
 * destructor stops listening to it.
 */
#include "presets/ButtonLAF.h"

#include "editor/PhosphorTheme.h"

#include <algorithm>

namespace LAFs
{
namespace
{
// The alphas are opacities, and disabledAlpha is multiplied into the two fills. The intensities
// are arguments for the theme's colour lookup, so they change nothing when there is no theme.
constexpr float disabledAlpha = 0.4f;
constexpr float litFillAlpha = 0.85f;
constexpr float hoverFillAlpha = 0.3f;
constexpr float brightIntensity = 0.85f;
constexpr float hoverIntensity = 0.7f;
constexpr float idleIntensity = 0.18f;
} // namespace

ButtonLAF::ButtonLAF (int styleToUse)
    : style (styleToUse)
{
}

ButtonLAF::~ButtonLAF()
{
    // A button that outlives its look must not call back into it.
    if (auto* button = getAttachedButton())
        button->removeListener (this);
}

// Reads nothing but its arguments. A null theme gives white on black. withAlpha replaces a
// colour's own alpha, so the theme's transparency has no influence here.
ButtonLAF::Appearance ButtonLAF::getAppearance (const PhosphorTheme* theme, bool on, bool down, bool highlighted,
                                                bool enabled)
{
    const auto alpha = enabled ? 1.0f : disabledAlpha;
    const auto bright = theme != nullptr ? theme->getColour (brightIntensity) : juce::Colours::white;
    const auto back = theme != nullptr ? theme->getBackgroundColour() : juce::Colours::black;
    const auto outlineAt = [theme, alpha] (float intensity)
    { return (theme != nullptr ? theme->getColour (intensity) : juce::Colours::white).withAlpha (alpha); };

    Appearance look;
    // Holding the button shows the inverse of its state: off and down is lit, on and down is
    // unlit.
    look.lit = on != down;
    if (look.lit)
    {
        // A disabled lit button gets 0.85 * 0.4 = 0.34 here, while its outline and content get
        // 0.4.
        look.fill = bright.withAlpha (litFillAlpha * alpha);
        look.outline = outlineAt (brightIntensity);
    }
    else if (highlighted)
    {
        look.fill = bright.withAlpha (hoverFillAlpha * alpha);
        look.outline = outlineAt (hoverIntensity);
    }
    else
    {
        // No fill is set in this state, so whatever lies behind the button shows through.
        look.outline = outlineAt (idleIntensity);
    }
    // On a lit button the glyph takes the background colour, to stand out from the bright fill.
    look.content = (look.lit ? back : bright).withAlpha (alpha);
    return look;
}

juce::Rectangle<float> ButtonLAF::getFrame (int width, int height)
{
    // The one-pixel inset keeps the outline, which is stroked half a pixel to either side of the
    // frame, within the component. A 100 x 30 button gives 98 x 28, and a width below 2 gives 0
    // instead of a negative size.
    return { 1.0f, 1.0f, (float)std::max (0, width - 2), (float)std::max (0, height - 2) };
}

juce::Path ButtonLAF::getArrowPath (int arrowStyle, juce::Rectangle<float> frame)
{
    const auto centre = frame.getCentre();
    // In a 98 x 28 frame s is 8.4: the tip lies 4.2 from the centre and the ends reach 8.4 above
    // and below it.
    const auto s = 0.3f * std::min (frame.getWidth(), frame.getHeight());
    // Style 21 points left, 22 right: the tip lies half a size beyond the centre, the ends behind it.
    const auto tipSide = arrowStyle == previousArrowStyle ? -1.0f : 1.0f;

    juce::Path path;
    path.startNewSubPath (centre.x - tipSide * 0.5f * s, centre.y - s);
    path.lineTo (centre.x + tipSide * 0.5f * s, centre.y);
    path.lineTo (centre.x - tipSide * 0.5f * s, centre.y + s);
    // The path stays open, because closing it would stroke a triangle.
    return path;
}

float ButtonLAF::getArrowThickness (juce::Rectangle<float> frame)
{
    // A shorter side of 28 gives 2.8; below 10 the stroke stays at one pixel.
    return std::max (1.0f, 0.1f * std::min (frame.getWidth(), frame.getHeight()));
}

void ButtonLAF::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool shouldDrawButtonAsHighlighted,
                                  bool shouldDrawButtonAsDown)
{
    // Painting is where the look learns which button it serves, so a button is not listened to
    // before its first paint.
    if (&button != getAttachedButton())
        attachTo (button);

    const auto frame = getFrame (button.getWidth(), button.getHeight());
    const auto on = momentary ? button.isMouseButtonDown() : button.getToggleState();
    const auto look =
        getAppearance (theme, on, shouldDrawButtonAsDown, shouldDrawButtonAsHighlighted, button.isEnabled());
    const auto corner = 0.12f * buttonHeight;

    if (look.fill.has_value())
    {
        g.setColour (*look.fill);
        g.fillRoundedRectangle (frame, corner);
    }
    g.setColour (look.outline);
    g.drawRoundedRectangle (frame, corner, 1.0f);

    if (style == textStyle)
    {
        drawText (g, button, frame, look.content);
    }
    else if (style == previousArrowStyle || style == nextArrowStyle)
    {
        g.setColour (look.content);
        g.strokePath (getArrowPath (style, frame),
                      juce::PathStrokeType (getArrowThickness (frame), juce::PathStrokeType::curved,
                                            juce::PathStrokeType::rounded));
    }
}

void ButtonLAF::drawText (juce::Graphics& g, const juce::Button& button, juce::Rectangle<float> frame,
                          juce::Colour colour)
{
    const auto height = std::max (10.0f, 0.55f * buttonHeight);
    // The owner hands this look the theme's typeface as its default sans-serif one.
    const juce::Font request { juce::FontOptions (height, juce::Font::plain) };
    // The height is set again because the options built from a typeface do not carry the requested
    // one.
    g.setFont (juce::Font (juce::FontOptions (getTypefaceForFont (request)).withHeight (height)));
    g.setColour (colour);

    const auto inner = frame.reduced (2.0f);
    const juce::Rectangle<int> textArea { (int)inner.getX(), (int)inner.getY(),
                                          std::max (0, juce::roundToInt (inner.getWidth())),
                                          std::max (0, juce::roundToInt (inner.getHeight())) };
    g.drawFittedText (button.getButtonText(), textArea, juce::Justification::centred, 1);
}

void ButtonLAF::attachTo (juce::Button& button)
{
    if (auto* previous = getAttachedButton())
        previous->removeListener (this);
    button.addListener (this);
    attachedButton = &button;
}

void ButtonLAF::buttonClicked (juce::Button* button)
{
    // The toggle state has already changed when the click is reported, so this tests the state
    // after the click. Another such click during a flash restarts the delay.
    if (button != nullptr && button == getAttachedButton() && button->getToggleState())
        startTimer (flashTimerId, flashMillis);
}

void ButtonLAF::timerCallback (int timerId)
{
    if (timerId != flashTimerId)
        return;

    // The timer would otherwise keep firing at its interval.
    stopTimer (flashTimerId);
    if (auto* button = getAttachedButton())
    {
        // Without a notification, listeners do not take the end of the flash for another click.
        button->setToggleState (false, juce::dontSendNotification);
        button->repaint();
    }
}
} // namespace LAFs
