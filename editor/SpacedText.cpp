/*
 * Splits a caption into single characters, measures each alone in the font and places them left to
 * right with a fixed gap. width() and layout() share one measuring helper, so the reported width
 * matches what is placed. draw() paints the boxes that layout() returns, and nothing is kept
 * between calls.
 */
#include "editor/SpacedText.h"

namespace SpacedText
{
namespace
{
float characterWidth (const juce::Font& font, const juce::String& character)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, character, 0.0f, 0.0f);
    // The -1 takes in the whole arrangement, and true counts whitespace, so a space keeps its
    // advance.
    return glyphs.getBoundingBox (0, -1, true).getWidth();
}

juce::StringArray charactersOf (const juce::String& text)
{
    juce::StringArray characters;
    // Advances by whole code points, not bytes, so a multi-byte character stays in one piece.
    for (auto p = text.getCharPointer(); !p.isEmpty();)
        characters.add (juce::String::charToString (p.getAndAdvance()));
    return characters;
}

float widthOf (const juce::Font& font, const juce::StringArray& characters, float spacing, std::vector<float>* widths)
{
    float total = 0.0f;
    for (const auto& character : characters)
    {
        const auto w = characterWidth (font, character);
        total += w;
        if (widths != nullptr)
            widths->push_back (w);
    }
    // Gaps lie only between characters: three 10-unit characters with spacing 2 give 34. Without
    // the empty check, no characters would give minus one gap.
    return characters.isEmpty() ? 0.0f : total + spacing * (float)(characters.size() - 1);
}
} // namespace

float width (const juce::Font& font, const juce::String& text, float spacing)
{
    return widthOf (font, charactersOf (text), spacing, nullptr);
}

std::vector<Character> layout (const juce::Font& font, const juce::String& text, juce::Rectangle<float> area,
                               float spacing, juce::Justification justification)
{
    const auto characters = charactersOf (text);
    std::vector<float> widths;
    const auto total = widthOf (font, characters, spacing, &widths);

    std::vector<Character> placed;
    auto x = area.getX();
    // A run of 34 in an area 100 wide starts 33 in. A run wider than the area starts left of it.
    if (justification == juce::Justification::centred)
        x += (area.getWidth() - total) / 2.0f;
    else if (justification == juce::Justification::centredRight)
        x += area.getWidth() - total;
    for (int i = 0; i < characters.size(); ++i)
    {
        const auto w = widths[(size_t)i];
        placed.push_back ({ characters[i], { x, area.getY(), w, area.getHeight() } });
        x += w + spacing;
    }
    return placed;
}

void draw (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, float spacing,
           juce::Justification justification)
{
    for (const auto& character : layout (g.getCurrentFont(), text, area, spacing, justification))
        g.drawText (character.text, character.area, juce::Justification::centred, false);
}
} // namespace SpacedText
