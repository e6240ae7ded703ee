#pragma once

#include "KnobTestSupport.h"

#include "presets/mtree/MTreeView.h"
#include "presets/mtree/MTreeViewItem.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// Reaches the tree's private drop highlights. They are the tree's only children besides its
// viewport, added insert point first.
class MTreeViewProbe
{
public:
    explicit MTreeViewProbe (MTreeView& t)
        : tree (t)
    {
    }

    bool highlightsShown() const { return tree.dragInsertPointHighlight != nullptr; }
    juce::Component* insertPointHighlight() const { return highlightsShown() ? tree.getChildComponent (1) : nullptr; }
    juce::Component* targetGroupHighlight() const { return highlightsShown() ? tree.getChildComponent (2) : nullptr; }

private:
    MTreeView& tree;
};

namespace MTreeTestSupport
{
// A node that records what the tree asks of it and does, named by its label.
class TestItem : public MTreeViewItem
{
public:
    explicit TestItem (const juce::String& labelText, bool isFolder = true)
        : MTreeViewItem ({}, {})
        , label (labelText)
        , hasChildren (isFolder)
    {
    }

    TestItem& add (const juce::String& childLabel, bool isFolder = true)
    {
        auto* child = new TestItem (childLabel, isFolder);
        addSubItem (child);
        return *child;
    }

    bool mightContainSubItems() override { return hasChildren; }
    juce::String getUniqueName() const override { return label; }
    bool canBeSelected() const override { return selectable; }
    juce::String getTooltip() override { return tooltip; }
    juce::String getAccessibilityName() override { return label; }

    void paintItem (juce::Graphics& g, int width, int height) override
    {
        g.setColour (juce::Colours::white);
        g.setFont (juce::FontOptions ((float)height * 0.7f));
        g.drawText (label, 4, 0, width - 4, height, juce::Justification::centredLeft);
    }

    void itemOpennessChanged (bool isNowOpen) override { opennessChanges.push_back (isNowOpen); }
    void itemClicked (const juce::MouseEvent& e) override { clicks.push_back ({ e.position, e.mods }); }
    void itemSelectionChanged (bool isNowSelected) override { selectionChanges.push_back (isNowSelected); }

    juce::var getDragSourceDescription() override
    {
        ++descriptionRequests;
        return label;
    }

    bool isInterestedInDragSource (const juce::DragAndDropTarget::SourceDetails&) override { return acceptsDrops; }
    bool isInterestedInFileDrag (const juce::StringArray&) override { return acceptsDrops; }
    void itemDropped (const juce::DragAndDropTarget::SourceDetails&, int index) override
    {
        itemDrops.push_back (index);
    }
    void filesDropped (const juce::StringArray& files, int index) override
    {
        fileDrops.push_back (index);
        lastFiles = files;
    }

    struct Click
    {
        juce::Point<float> position;
        juce::ModifierKeys mods;
    };

    juce::String label;
    bool hasChildren;
    bool acceptsDrops = true;
    bool selectable = true;
    juce::String tooltip;
    int descriptionRequests = 0;
    std::vector<Click> clicks;
    std::vector<bool> selectionChanges, opennessChanges;
    std::vector<int> itemDrops, fileDrops;
    juce::StringArray lastFiles;
};

// The preset browser's shape: a hidden root holding Favorites and Presets, open by default,
// indent 18, rows 20 high. Rows: 0 Favorites, 1 Presets, 2 A, 3 B (open), 4 B1, 5 B2, 6 C.
// A is an empty folder, C refuses drops, and so does the root.
struct SmallTree
{
    explicit SmallTree (int width = 200, int height = 200)
    {
        root = new TestItem ("superRoot");
        root->acceptsDrops = false;
        favorites = &root->add ("Favorites", false);
        presets = &root->add ("Presets");
        a = &presets->add ("A");
        b = &presets->add ("B");
        b1 = &b->add ("B1", false);
        b2 = &b->add ("B2", false);
        c = &presets->add ("C");
        c->acceptsDrops = false;

        tree.setDefaultOpenness (true);
        tree.setRootItemVisible (false);
        tree.setIndentSize (18);
        tree.setRootItem (root);
        tree.setSize (width, height);
        settle();
    }

    ~SmallTree() { tree.deleteRootItem(); }

    // Lets the tree's asynchronous recalculation run.
    static void settle() { KnobTestSupport::dispatchPendingMessages(); }

    juce::Component& content() { return *tree.getViewport()->getViewedComponent(); }

    MTreeView tree;
    TestItem* root = nullptr;
    TestItem *favorites = nullptr, *presets = nullptr, *a = nullptr, *b = nullptr, *b1 = nullptr, *b2 = nullptr,
             *c = nullptr;
};

// A tall tree of thirty rows under a visible root ("Row 0" … "Row 29", root first), 100 high.
struct TallTree
{
    TallTree()
    {
        root = new TestItem ("Row 0");
        for (int i = 1; i < 30; ++i)
            root->add ("Row " + juce::String (i), false);
        tree.setDefaultOpenness (true);
        tree.setRootItem (root);
        tree.setSize (200, 100);
        SmallTree::settle();
    }

    ~TallTree() { tree.deleteRootItem(); }

    juce::Component& content() { return *tree.getViewport()->getViewedComponent(); }

    // The rows that have a component, by their y.
    std::vector<int> rowsWithComponents()
    {
        std::vector<int> rows;
        for (auto* child : content().getChildren())
            rows.push_back (child->getY() / 20);
        std::sort (rows.begin(), rows.end());
        return rows;
    }

    MTreeView tree;
    TestItem* root = nullptr;
};
} // namespace MTreeTestSupport
