/*
 * Draws two small knob icons as filled shapes on a 16 by 11 grid stretched over the given area.
 * The theme only chooses between two fixed colours for each icon.
 */
#include "editor/KnobIcons.h"

namespace
{
// Maps grid units to the area: in one 32 wide starting at x = 10, x (8) is 26. Width and height
// scale separately, so other proportions distort the icon.
struct IconGrid
{
    juce::Rectangle<float> area;

    float x (float i) const { return area.getX() + i * area.getWidth() / 16.0f; }
    float y (float j) const { return area.getY() + j * area.getHeight() / 11.0f; }
};

bool isGreen (const PhosphorTheme& theme)
{
    return theme.getThemeType() == PhosphorThemeType::green;
}
} // namespace

void drawComposureIcon (juce::Graphics& g, juce::Rectangle<float> area, PhosphorTheme& theme)
{
    const IconGrid grid { area };
    juce::Path bowl;
    // Mirrored about x = 8, so a point moved on one side needs its partner at 16 - x moved too.
    bowl.startNewSubPath (grid.x (0), grid.y (0));
    bowl.lineTo (grid.x (0), grid.y (4));
    bowl.quadraticTo (grid.x (2), grid.y (4), grid.x (3), grid.y (6));
    bowl.quadraticTo (grid.x (5), grid.y (10), grid.x (8), grid.y (10));
    bowl.quadraticTo (grid.x (11), grid.y (10), grid.x (13), grid.y (6));
    bowl.quadraticTo (grid.x (14), grid.y (4), grid.x (16), grid.y (4));
    bowl.lineTo (grid.x (16), grid.y (0));
    bowl.closeSubPath();

    g.setColour (juce::Colour (isGreen (theme) ? 0xFF2A9A2Au : 0xFFA87618u));
    g.fillPath (bowl);
}

void drawGripIcon (juce::Graphics& g, juce::Rectangle<float> area, PhosphorTheme& theme)
{
    const IconGrid grid { area };
    g.setColour (juce::Colour (isGreen (theme) ? 0xFF8FE08Fu : 0xFFEFC88Du));

    // Paired by index with heights: bars two units wide hanging from the top edge, the middle one
    // longest.
    constexpr float columns[] = { 2.0f, 7.0f, 12.0f };
    constexpr float heights[] = { 8.0f, 10.0f, 6.0f };
    for (size_t i = 0; i < std::size (columns); ++i)
        g.fillRect (juce::Rectangle<float>::leftTopRightBottom (grid.x (columns[i]), grid.y (0),
                                                                grid.x (columns[i] + 2.0f), grid.y (heights[i])));
}
