/*
 * Converts knob values to readout text and typed text back to slider moves. For display, values
 * are rounded first and the sign is chosen from the rounded text; for entry, the number is parsed,
 * made finite and given to the slider as a single drag. The functions keep no state of their own.
 */
#include "editor/ValueEntry.h"

#include "editor/PhosphorTheme.h"

#include <cmath>

namespace ValueEntry
{
juce::String oneDecimal (double value)
{
    const juce::String text (value, 1);
    return juce::exactlyEqual (text.getDoubleValue(), 0.0) ? juce::String ("0.0") : text;
}

juce::String knobReadout (double value, const juce::String& unitSuffix)
{
    if (unitSuffix != " dB")
        return juce::String (juce::roundToInt (value));

    const auto number = oneDecimal (value);
    // The sign follows the rounded text: 0.04 gives "0.0 dB" without a plus, 3.46 gives "+3.5 dB".
    // A negative number brings its own minus.
    return (number != "0.0" && value > 0.0 ? "+" : "") + number + unitSuffix;
}

juce::String withoutUnit (const juce::String& readout, const juce::String& unitSuffix)
{
    if (unitSuffix.isEmpty())
        return readout;

    return readout.upToFirstOccurrenceOf (unitSuffix, false, false).trim();
}

double typedNumber (const juce::String& text)
{
    const auto value = text.getDoubleValue();
    return std::isfinite (value) ? value : 0.0;
}

void setValueAsGesture (juce::Slider& slider, double value)
{
    const auto target = slider.getNormalisableRange().snapToLegalValue (value);
    if (juce::approximatelyEqual (target, slider.getValue()))
        return;

    // The drag starts here and ends when this object goes out of scope, so the synchronous
    // notification below falls inside it. The return above keeps an unchanged value from sending
    // an empty gesture.
    const juce::Slider::ScopedDragNotification gesture (slider);
    slider.setValue (target, juce::sendNotificationSync);
}

void makeEditableReadout (juce::Label& label, juce::Justification justification)
{
    label.setJustificationType (justification);
    label.setEditable (true, false, false);
    label.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    label.setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
}

void styleValueLabel (juce::Label& label, const PhosphorTheme& theme, float fontHeight, float textIntensity)
{
    label.setFont (theme.getFont (fontHeight));
    label.setColour (juce::Label::backgroundWhenEditingColourId, theme.getBackgroundColour().brighter (0.06f));
    label.setColour (juce::Label::outlineWhenEditingColourId, theme.getColour (0.3f));
    label.setColour (juce::Label::textWhenEditingColourId, theme.getColour (0.85f));
    label.setColour (juce::Label::textColourId, theme.getColour (textIntensity));
}
} // namespace ValueEntry
