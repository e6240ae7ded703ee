/*
 * Joins a rotary slider and an editable number so that each follows the other. The slider holds
 * the value: typed text is parsed and set on it, and the label is then rewritten from what the
 * slider kept. Theme changes restyle the label, while the knob's colours come from its
 * look-and-feel.
 */
#include "editor/TrimKnob.h"

#include "editor/ValueEntry.h"

TrimKnob::TrimKnob (PhosphorTheme& themeToUse)
    : theme (themeToUse)
    , trimLookAndFeel (themeToUse)
{
    setInterceptsMouseClicks (false, true);

    trimSlider.setLookAndFeel (&trimLookAndFeel);
    trimSlider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    trimSlider.setRange (-6.0, 6.0, 0.1);
    trimSlider.setDoubleClickReturnValue (true, 0.0);
    trimSlider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    // From 225 to 495 degrees clockwise from the top: a 270-degree sweep, the same as the
    // look-and-feel's -135 to +135.
    trimSlider.setRotaryParameters (juce::MathConstants<float>::pi * 5.0f / 4.0f,
                                    juce::MathConstants<float>::pi * 11.0f / 4.0f, true);
    trimSlider.setVelocityBasedMode (false);
    addAndMakeVisible (trimSlider);

    ValueEntry::makeEditableReadout (trimValueLabel, juce::Justification::centredRight);
    styleValueLabel();
    // Written by hand, since onValueChange is not connected yet.
    trimValueLabel.setText (ValueEntry::oneDecimal (trimSlider.getValue()), juce::dontSendNotification);
    addAndMakeVisible (trimValueLabel);

    trimValueLabel.onTextChange = [this]
    {
        ValueEntry::setValueAsGesture (trimSlider, ValueEntry::typedNumber (trimValueLabel.getText()));
        // Needed even when the slider's value stays the same, as no change callback comes then.
        // Typing 9 with the slider already at its 6.0 limit must still put the label back to 6.0.
        trimValueLabel.setText (ValueEntry::oneDecimal (trimSlider.getValue()), juce::dontSendNotification);
    };
    trimValueLabel.getEditableText = [this] { return ValueEntry::oneDecimal (trimSlider.getValue()); };
    trimSlider.onValueChange = [this]
    { trimValueLabel.setText (ValueEntry::oneDecimal (trimSlider.getValue()), juce::dontSendNotification); };

    theme.addListener (this);
}

TrimKnob::~TrimKnob()
{
    theme.removeListener (this);
    // The slider must let go of the look-and-feel before that member is destroyed.
    trimSlider.setLookAndFeel (nullptr);
}

void TrimKnob::styleValueLabel()
{
    ValueEntry::styleValueLabel (trimValueLabel, theme, 14.0f, 0.7f);
}

juce::Rectangle<int> TrimKnob::knobBounds()
{
    return { 4, 2, 40, 40 };
}

juce::Rectangle<int> TrimKnob::valueLabelBoundsFor (int rowWidth)
{
    // The last fifth of the row: a width of 300 gives x 240 and width 60.
    return { juce::roundToInt (0.8 * rowWidth), 0, juce::roundToInt (0.2 * rowWidth), 22 };
}

void TrimKnob::resized()
{
    trimSlider.setBounds (knobBounds());
    trimValueLabel.setBounds (valueLabelBoundsFor (getWidth()));
    // A full-range drag is twice the knob's width.
    trimSlider.setMouseDragSensitivity (2 * trimSlider.getWidth());
}

void TrimKnob::themeChanged()
{
    styleValueLabel();
}
