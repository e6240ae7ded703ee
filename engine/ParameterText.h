#pragma once

#include <juce_core/juce_core.h>

// Value-to-text and text-to-value conversions shown to hosts and typed by users.
namespace ParameterText
{
// "-1.0 dB": one decimal, halves away from zero; values within float noise of 0 read "0.0 dB".
juce::String decibels (float value);

// "50", "47.3": up to six significant digits, no trailing zeros.
juce::String plainNumber (float value);

// "ON" above 0.5, else "OFF".
juce::String switchState (float value);

// The decimal number at the start of the text (after white space), trailing text such as " dB"
// ignored; 0 when there is no finite number.
float number (const juce::String& text);

// "on"/"off" in any case, else a number that switches on when it is not 0.
float switchFromText (const juce::String& text);
} // namespace ParameterText
