/*
 * Formats parameter values as text and parses text back, keeping non-finite numbers out.
 */
#include "engine/ParameterText.h"

#include <cmath>

namespace ParameterText
{
juce::String decibels (float value)
{
    auto v = static_cast<double> (value);
    if (v > -0.00001 && v < 0.000001)
        v = 0.0;

    // Round to one decimal ourselves: stream formatting rounds exact halves to even.
    const auto rounded = std::round (v * 10.0) / 10.0;
    return juce::String (rounded, 1) + " dB";
}

juce::String plainNumber (float value)
{
    // Zero decimals selects JUCE's default stream format, not whole numbers.
    return juce::String (static_cast<double> (value), 0);
}

juce::String switchState (float value)
{
    return value > 0.5f ? "ON" : "OFF";
}

float number (const juce::String& text)
{
    const auto value = text.getFloatValue();
    return std::isfinite (value) ? value : 0.0f;
}

float switchFromText (const juce::String& text)
{
    const auto word = text.trim();
    if (word.equalsIgnoreCase ("on"))
        return 1.0f;
    if (word.equalsIgnoreCase ("off"))
        return 0.0f;
    // Words come first because number() reads "on" as 0.
    const auto value = number (text);
    return (value > 0.0f || value < 0.0f) ? 1.0f : 0.0f;
}
} // namespace ParameterText
