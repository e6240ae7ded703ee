/*
 * Computes the editor's section rectangles by slicing a column 760 wide from its top and bottom
 * edges, plus the conversions between window size and design size.
 */
#include "editor/EditorLayout.h"

EditorLayout EditorLayout::forBaseHeight (int baseHeight)
{
    EditorLayout layout;

    auto area = juce::Rectangle<int> (10, 0, 760, baseHeight);
    area.removeFromTop (8);
    area.removeFromBottom (6);

    layout.headerBar = area.removeFromTop (34);
    area.removeFromTop (4);
    layout.tooltipStrip = area.removeFromBottom (22);
    area.removeFromBottom (2);
    layout.utilityRow = area.removeFromBottom (30);
    area.removeFromBottom (4);
    layout.controlsRow = area.removeFromBottom (84);
    area.removeFromBottom (4);
    // Metering gets what the fixed rows leave: a base height of 577 gives y 46 and height 379.
    layout.meteringRegion = area;

    // The about box is centred in the area above the help strip.
    const int boxWidth = 546;
    const int boxHeight = juce::roundToInt (boxWidth * 0.5208333);
    // Independent of baseHeight: 546 by 284 at x 117, y 135.
    layout.versionWindow = { (designWidth - boxWidth) / 2, (555 - boxHeight) / 2, boxWidth, boxHeight };

    return layout;
}

float EditorLayout::scaleForWidth (int windowWidth) noexcept
{
    return (float)windowWidth / (float)designWidth;
}

int EditorLayout::heightForWidth (int windowWidth) noexcept
{
    // Rounded to the nearest pixel: width 624 gives 461.6, so 462.
    return juce::roundToInt ((double)windowWidth * (double)designHeight / (double)designWidth);
}

juce::Rectangle<int> EditorLayout::presetManagerBounds (int windowWidth, int windowHeight) noexcept
{
    // The casts cut off fractions: a 780 by 577 window gives 468 by 323 at x 140, y 12.
    const auto w = (int)(0.6 * windowWidth);
    const auto h = (int)(0.56 * windowHeight);
    return { (int)(0.45 * (windowWidth - w)), (int)(0.05 * (windowHeight - h)), w, h };
}
