/*
 * Binds a rotary slider to one parameter and keeps a readout, which also accepts typed numbers, in
 * step with it. Drags, parameter changes and typed values meet at the slider, whose onValueChange
 * rewrites the readout through refreshValue(). Typed text goes through commitTypedValue() to the
 * slider, and the attachment carries it on to the parameter. resized() and paint() place things
 * with static functions that depend only on the sizes passed in, so dial, caption and readout stay
 * aligned. The theme and the parameter state must outlive the knob.
 */
#include "editor/PhosphorKnob.h"

#include "editor/SpacedText.h"
#include "editor/ValueEntry.h"

#include <cmath>

namespace
{
// The knob lives in the editor's design space (780 units wide, scaled as a whole), so its
// readout has one size in those units whatever the window's size in pixels.
constexpr int designWidth = 780;
// 780 * 0.09 = 70.2 and 780 * 0.028 = 21.84, so the readout is 70 by 22 units.
const int valueLabelWidth = juce::roundToInt (designWidth * 0.09);
const int valueLabelHeight = juce::roundToInt (designWidth * 0.028);
} // namespace

PhosphorKnob::PhosphorKnob (PhosphorTheme& themeToUse, juce::AudioProcessorValueTreeState& state,
                            const juce::String& parameterId, const juce::String& captionText,
                            const juce::String& suffix, const juce::String& hover, IconPainter icon)
    : theme (themeToUse)
    , caption (captionText)
    , unitSuffix (suffix)
    , hoverText (hover)
    , iconPainter (std::move (icon))
{
    theme.addListener (this);

    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // Angles run clockwise from 12 o'clock: 210 to 510 degrees, a sweep of 300 with the gap at the
    // bottom and the middle value pointing straight up.
    slider.setRotaryParameters (juce::MathConstants<float>::pi * 7.0f / 6.0f,
                                juce::MathConstants<float>::pi * 17.0f / 6.0f, true);
    slider.setMouseClickGrabsKeyboardFocus (false);
    addAndMakeVisible (slider);

    ValueEntry::makeEditableReadout (valueLabel, juce::Justification::centred);
    // During construction a virtual call cannot reach a subclass's override, and the qualified
    // name says so. An overriding intensity first shows at the next value or theme change.
    ValueEntry::styleValueLabel (valueLabel, theme, valueFontHeight, PhosphorKnob::getValueTextIntensity());
    addAndMakeVisible (valueLabel);
    valueLabel.addMouseListener (this, false);

    valueLabel.onTextChange = [this] { commitTypedValue(); };
    valueLabel.getEditableText = [this] { return getEditableText(); };

    // Creating the attachment loads the parameter's range and value into the slider. onValueChange
    // is assigned only afterwards, so this first sync does not run refreshValue(), and the readout
    // gets its first text explicitly.
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, parameterId, slider);

    slider.onValueChange = [this] { refreshValue(); };
    valueLabel.setText (getValueText(), juce::dontSendNotification);
    slider.addMouseListener (this, false);
}

PhosphorKnob::~PhosphorKnob()
{
    // The theme lives on after the knob and would otherwise call a destroyed listener.
    slider.removeMouseListener (this);
    valueLabel.removeMouseListener (this);
    theme.removeListener (this);
}

juce::String PhosphorKnob::getValueText() const
{
    return ValueEntry::knobReadout (slider.getValue(), unitSuffix);
}

float PhosphorKnob::getValueTextIntensity() const
{
    return 0.7f;
}

juce::String PhosphorKnob::getEditableText() const
{
    return ValueEntry::withoutUnit (getValueText(), unitSuffix);
}

void PhosphorKnob::commitTypedValue()
{
    ValueEntry::setValueAsGesture (slider, ValueEntry::typedNumber (valueLabel.getText()));
    // A typed number equal to the current value changes nothing in the slider and fires no
    // onValueChange, so the raw text must be replaced here. Without notification, or onTextChange
    // would run this method again.
    valueLabel.setText (getValueText(), juce::dontSendNotification);
    valueLabel.setColour (juce::Label::textColourId, theme.getColour (getValueTextIntensity()));
}

void PhosphorKnob::refreshValue()
{
    valueLabel.setText (getValueText(), juce::dontSendNotification);
    valueLabel.setColour (juce::Label::textColourId, theme.getColour (getValueTextIntensity()));
    repaint();
}

void PhosphorKnob::themeChanged()
{
    ValueEntry::styleValueLabel (valueLabel, theme, valueFontHeight, getValueTextIntensity());
    repaint();
}

//==================================================================================================
juce::Rectangle<int> PhosphorKnob::sliderBoundsFor (int w, int h)
{
    // The bottom 35% is kept for the texts and the dial is the largest centred square above. At
    // 100 x 120 the strip is 42, leaving a dial of 78 at (11, 0).
    const int labelStrip = juce::roundToInt (h * 0.35);
    const int dial = h - labelStrip;
    const int s = std::min (dial, w);
    return { (w - s) / 2, (dial - s) / 2, s, s };
}

juce::Rectangle<int> PhosphorKnob::valueLabelBoundsFor (int w, int h)
{
    const int labelStrip = juce::roundToInt (h * 0.35);
    // The readout is centred a quarter strip above the bottom edge: at 100 x 120, 42 / 4 gives 10,
    // so the centre is at 110 and the box starts at (15, 99).
    const int centreY = h - labelStrip / 4;
    return { w / 2 - valueLabelWidth / 2, centreY - valueLabelHeight / 2, valueLabelWidth, valueLabelHeight };
}

juce::Rectangle<float> PhosphorKnob::captionRowFor (int w, int h)
{
    // The caption takes the upper half of the bottom 30%: at height 120 that is y 84 to 102, which
    // overlaps the top of the readout's box by 3 units.
    const int n = juce::roundToInt (h * 0.3);
    const int strip = std::min (n, h);
    return { 0.0f, (float)(h - strip), (float)w, (float)std::min (strip, n / 2) };
}

juce::Rectangle<int> PhosphorKnob::valueEditorBoundsFor (int w, int h)
{
    // Rounding up keeps the editor clear of a caption that ends on a fraction. At 100 x 120 the
    // readout box is cut to y 102 to 120.
    const auto below = (int)std::ceil (captionRowFor (w, h).getBottom());
    return valueLabelBoundsFor (w, h).getIntersection ({ 0, below, w, std::max (0, h - below) });
}

PhosphorKnob::CaptionLayout PhosphorKnob::captionLayoutFor (int w, int h, const juce::Font& font,
                                                            const juce::String& captionText, bool withIcon)
{
    const auto row = captionRowFor (w, h);
    const auto y0 = row.getY();
    const auto rowHeight = row.getHeight();

    if (!withIcon)
        return { {}, row };

    const auto iconSize = rowHeight;
    const auto textWidth = SpacedText::width (font, captionText, captionSpacing);
    // Icon, a gap of 4 and text are centred as one group. With w = 100, a row height of 18 and a
    // text width of 40, the icon starts at 19 and the text at 41.
    const auto ix = ((float)w - (iconSize + 4.0f + textWidth)) / 2.0f;
    return { { ix, y0, iconSize, iconSize },
             { std::round (ix + iconSize + 4.0f), y0, std::ceil (textWidth), rowHeight } };
}

void PhosphorKnob::resized()
{
    slider.setBounds (sliderBoundsFor (getWidth(), getHeight()));
    const auto labelBounds = valueLabelBoundsFor (getWidth(), getHeight());
    valueLabel.setBounds (labelBounds);
    // The readout keeps its place; typing happens below the caption, which stays readable.
    valueLabel.setEditorArea (valueEditorBoundsFor (getWidth(), getHeight()) - labelBounds.getPosition());
}

void PhosphorKnob::paint (juce::Graphics& g)
{
    const auto font = theme.getFont (captionFontHeight);
    const auto layout = captionLayoutFor (getWidth(), getHeight(), font, caption, iconPainter != nullptr);

    g.setFont (font);
    g.setColour (theme.getColour (0.3f));
    if (iconPainter != nullptr)
    {
        iconPainter (g, layout.icon, theme);
        // The icon painter may leave another colour set, so the caption's is set again.
        g.setColour (theme.getColour (0.3f));
    }
    SpacedText::draw (g, caption, layout.text, captionSpacing);
}

void PhosphorKnob::mouseEnter (const juce::MouseEvent&)
{
    if (onHoverText)
        onHoverText (hoverText);
}

void PhosphorKnob::mouseExit (const juce::MouseEvent&)
{
    if (onHoverText)
        onHoverText ({});
}
