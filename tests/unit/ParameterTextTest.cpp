/*
 * Pins down, as exact pairs, how parameter values turn into display text and how typed text turns
 * back into values, including rounding, signed zero, overflow and unreadable input.
 */
#include "engine/ParameterText.h"

#include <gtest/gtest.h>

TEST (ParameterText, Decibels)
{
    // Halves round away from zero: 0.25 and -0.25, both exact in binary, give 0.3 and -0.3. The
    // minus sign is dropped for -0.0 and -0.0000005 but kept for -0.04, which prints as -0.0.
    const std::pair<float, const char*> cases[] = {
        { 0.0f, "0.0 dB" },       { -0.0f, "0.0 dB" },   { -0.0000005f, "0.0 dB" },
        { 0.0000005f, "0.0 dB" }, { -0.1f, "-0.1 dB" },  { -1.0f, "-1.0 dB" },
        { -24.0f, "-24.0 dB" },   { 12.0f, "12.0 dB" },  { 0.25f, "0.3 dB" },
        { -0.25f, "-0.3 dB" },    { -0.04f, "-0.0 dB" }, { 3.14159f, "3.1 dB" },
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ (ParameterText::decibels (value), juce::String (text)) << "value " << value;
}

TEST (ParameterText, PlainNumberAndSwitch)
{
    EXPECT_EQ (ParameterText::plainNumber (50.0f), "50");
    EXPECT_EQ (ParameterText::plainNumber (47.3f), "47.3");
    EXPECT_EQ (ParameterText::plainNumber (33.3f), "33.3");
    EXPECT_EQ (ParameterText::plainNumber (100.0f), "100");
    EXPECT_EQ (ParameterText::plainNumber (0.0f), "0");
    EXPECT_EQ (ParameterText::switchState (1.0f), "ON");
    // The halfway value belongs to OFF.
    EXPECT_EQ (ParameterText::switchState (0.5f), "OFF");
    EXPECT_EQ (ParameterText::switchState (0.0f), "OFF");
}

TEST (ParameterText, TextToValue)
{
    // Overflowing text such as 1e999 gives 0, as nan and inf do, rather than a clamped extreme.
    const std::pair<const char*, float> numbers[] = {
        { "3 dB", 3.0f }, { "  -1.5dB", -1.5f }, { "47.3", 47.3f }, { "abc", 0.0f }, { "", 0.0f },
        { "nan", 0.0f },  { "inf", 0.0f },       { "-inf", 0.0f },  { "1e999", 0.0f }, { "-1e999", 0.0f },
    };
    for (const auto& [text, value] : numbers)
        EXPECT_FLOAT_EQ (ParameterText::number (text), value) << "text '" << text << "'";

    // Typed 0.2 switches on, although switchState shows even 0.5 as OFF.
    const std::pair<const char*, float> switches[] = {
        { "ON", 1.0f }, { "on", 1.0f },  { " On ", 1.0f }, { "OFF", 0.0f }, { "off", 0.0f },
        { "1", 1.0f },  { "0", 0.0f },   { "0.2", 1.0f },  { "x", 0.0f },   { "nan", 0.0f },
    };
    for (const auto& [text, value] : switches)
        EXPECT_FLOAT_EQ (ParameterText::switchFromText (text), value) << "text '" << text << "'";
}
