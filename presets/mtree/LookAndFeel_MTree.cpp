/*
 * Draws the tree's open and close marks as stroked, unfilled chevrons. The drawing method takes
 * its shape from getMarkPath and its colour from the theme pointer, or white while that is null.
 * The tree's connecting lines are switched off.
 */
#include "presets/mtree/LookAndFeel_MTree.h"

#include "editor/PhosphorTheme.h"

#include <algorithm>

juce::Path LookAndFeel_MTree::getMarkPath (const juce::Rectangle<float>& area, bool isOpen)
{
    const auto centre = area.getCentre();
    // The shorter side sets the size, so the mark keeps its proportions in an area that is not
    // square: 20 by 16 gives 0.35 * 16 = 5.6.
    const auto s = 0.35f * std::min (area.getWidth(), area.getHeight());

    juce::Path path;
    if (isOpen)
    {
        path.startNewSubPath (centre.x - s, centre.y - 0.5f * s);
        path.lineTo (centre.x, centre.y + 0.6f * s);
        path.lineTo (centre.x + s, centre.y - 0.5f * s);
    }
    else
    {
        path.startNewSubPath (centre.x - 0.4f * s, centre.y - s);
        path.lineTo (centre.x + 0.6f * s, centre.y);
        path.lineTo (centre.x - 0.4f * s, centre.y + s);
    }
    return path;
}

void LookAndFeel_MTree::drawTreeviewPlusMinusBox (juce::Graphics& g, const juce::Rectangle<float>& area, juce::Colour,
                                                  bool isOpen, bool isMouseOver)
{
    const auto colour = theme != nullptr ? theme->getColour (0.85f) : juce::Colours::white;
    // Hovering only raises the opacity from 0.9 to full; the shape stays the same.
    g.setColour (colour.withAlpha (isMouseOver ? 1.0f : 0.9f));
    g.strokePath (getMarkPath (area, isOpen),
                  juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

bool LookAndFeel_MTree::areLinesDrawnForTreeView (MTreeView&)
{
    return false;
}

int LookAndFeel_MTree::getTreeViewIndentSize (MTreeView&)
{
    return 18;
}
