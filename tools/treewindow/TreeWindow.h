#pragma once

#include "editor/PhosphorTheme.h"
#include "presets/mtree/MTreeView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class MTreeViewItem;
class XDisplayConnection;

// A top-level window that shows the preset folder tree alone, built and laid out as the preset
// manager builds it: a hidden super root holding Favorites and the presets root of $HOME, open by
// default, rows at a fixed height across the tree's width, the theme given. It is the container of
// the tree's item drags. What a test needs to know goes to `log`, one line at a time: every folder
// reported, every warning, every key the tree's hook receives, the rows on screen whenever they
// change, and each time X events were found buffered unread (and so read at once).
class TreeWindow final : public juce::Component, public juce::DragAndDropContainer, private juce::Timer
{
public:
    TreeWindow (XDisplayConnection& display, juce::Point<int> screenPosition,
                std::function<void (const juce::String&)> log);
    ~TreeWindow() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    // The tree part of the preset manager's key table; the list it hands over to is not here.
    bool handleTreeKey (const juce::KeyPress& key);
    void layOutItems (MTreeViewItem& item, int depth);
    bool rowsAreLaidOut() const;
    // Where the keyboard focus is (in the tree for JUCE, in this window for the X server), then one
    // line per row: its screen bounds, depth, openness, selection and label.
    juce::String describeRows() const;
    // Logs the rows once they are laid out, whenever they differ from the last logged.
    void logRowsIfChanged();
    void timerCallback() override;

    XDisplayConnection& display;
    std::function<void (const juce::String&)> log;
    PhosphorTheme theme;
    MTreeView tree;
    MTreeViewItem* superRoot = nullptr;
    juce::String lastRows;
    int rowsSerial = 0;

    JUCE_DECLARE_NON_COPYABLE (TreeWindow)
};
