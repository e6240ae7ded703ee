#pragma once

#include "presets/mtree/MTreeView.h"

#include <juce_gui_basics/juce_gui_basics.h>

class PhosphorTheme;

// The folder tree's open and close marks, drawn as phosphor chevrons.
class LookAndFeel_MTree : public juce::LookAndFeel_V4, public MTreeView::LookAndFeelMethods
{
public:
    LookAndFeel_MTree() = default;

    // One body for both the stock tree's method and the folder tree's method of the same name.
    void drawTreeviewPlusMinusBox (juce::Graphics& g, const juce::Rectangle<float>& area, juce::Colour backgroundColour,
                                   bool isOpen, bool isMouseOver) override;

    using juce::LookAndFeel_V4::areLinesDrawnForTreeView;
    using juce::LookAndFeel_V4::getTreeViewIndentSize;
    bool areLinesDrawnForTreeView (MTreeView& tree) override;
    int getTreeViewIndentSize (MTreeView& tree) override;

    // The chevron drawn for an area: pointing right when closed, down when open.
    static juce::Path getMarkPath (const juce::Rectangle<float>& area, bool isOpen);

    PhosphorTheme* theme = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE (LookAndFeel_MTree)
};
