#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PhosphorTheme;

// The texts of the knobs' value readouts, and the road from a typed text to a knob's parameter.
namespace ValueEntry
{
// One decimal place; a value that rounds to zero prints "0.0", never "-0.0".
juce::String oneDecimal (double value);

// A main knob's readout. With the suffix " dB": one decimal, "+" when it shows above zero, then
// the suffix ("+3.5 dB", "0.0 dB", "-12.0 dB"). Otherwise the nearest whole number, no suffix.
juce::String knobReadout (double value, const juce::String& unitSuffix);

// The text a value editor opens with: the readout cut before its unit, trimmed ("+3.5").
juce::String withoutUnit (const juce::String& readout, const juce::String& unitSuffix);

// The number at the start of a typed text, trailing text such as " dB" ignored; 0 when the text
// holds no number or one that is not finite ("nan", "inf"), so no such value reaches a parameter.
double typedNumber (const juce::String& text);

// Moves the slider to the value (clamped and snapped by the slider) as one drag, so an attached
// parameter tells the host: gesture begins, the value, gesture ends. Nothing when it would not move.
void setValueAsGesture (juce::Slider& slider, double value);

// Makes the label an editable readout: edited on a single click (not a double click), committed
// when it loses focus, with no background or outline of its own.
void makeEditableReadout (juce::Label& label, juce::Justification justification);

// Font and themed colours of an editable readout: the font of the nominal height, text of the
// given intensity, and the colours shown while it is being edited.
void styleValueLabel (juce::Label& label, const PhosphorTheme& theme, float fontHeight, float textIntensity);
} // namespace ValueEntry
