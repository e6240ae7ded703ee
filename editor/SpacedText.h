#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// Captions drawn one character at a time with a fixed gap between characters.
namespace SpacedText
{
struct Character
{
    juce::String text;
    juce::Rectangle<float> area;
};

// The width of each character laid out alone in the font, plus the gaps.
float width (const juce::Font& font, const juce::String& text, float spacing);

// Where each character goes, each spanning the area's height. The run starts at the area's left
// edge unless the justification is centred or right-aligned and vertically centred.
std::vector<Character> layout (const juce::Font& font, const juce::String& text, juce::Rectangle<float> area,
                               float spacing, juce::Justification justification = juce::Justification::centred);

// Draws the characters of layout() in the graphics context's current font and colour.
void draw (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, float spacing,
           juce::Justification justification = juce::Justification::centred);
} // namespace SpacedText
