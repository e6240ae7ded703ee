#include "MTreeViewTestSupport.h"

#include "editor/PhosphorTheme.h"

#include <gtest/gtest.h>

using MTreeTestSupport::SmallTree;
using MTreeTestSupport::TallTree;
using MTreeTestSupport::TestItem;

namespace
{
juce::String selectedLabel (MTreeView& tree)
{
    auto* item = dynamic_cast<TestItem*> (tree.getSelectedItem (0));
    return item != nullptr ? item->label : "(none)";
}

juce::Point<float> rowPoint (const MTreeViewItem& item, int x)
{
    return { (float)x, (float)(item.getItemY() + item.getItemHeight() / 2) };
}
} // namespace

//==================================================================================================
// The tree has no key bindings: the hook the panel installs does the navigation with the tree's
// operations, and whatever it answers, the key goes no further.
TEST (MTreeViewKeys, EveryKeyGoesToTheHookAndNoFurther)
{
    SmallTree t;
    auto& tree = t.tree;
    tree.onKeyPress = [&tree] (const juce::KeyPress& key)
    {
        if (key == juce::KeyPress::upKey)
            tree.moveSelectedRow (-1);
        else if (key == juce::KeyPress::downKey)
            tree.moveSelectedRow (1);
        else if (key == juce::KeyPress::homeKey)
            tree.moveSelectedRow (-0x3fffffff);
        else if (key == juce::KeyPress::endKey)
            tree.moveSelectedRow (0x3fffffff);
        else if (key == juce::KeyPress::pageUpKey)
            tree.moveByPages (-1);
        else if (key == juce::KeyPress::pageDownKey)
            tree.moveByPages (1);
        else if (key == juce::KeyPress::returnKey)
            return tree.toggleOpenSelectedItem();
        else
            return false;
        return true;
    };

    struct Case
    {
        juce::KeyPress key;
        TestItem* start;
        const char* selectedAfter;
        bool bOpenAfter;
    };
    const Case cases[] = {
        { juce::KeyPress (juce::KeyPress::downKey), t.a, "B", true },
        { juce::KeyPress (juce::KeyPress::upKey), t.a, "Presets", true },
        { juce::KeyPress (juce::KeyPress::homeKey), t.b2, "Favorites", true },
        { juce::KeyPress (juce::KeyPress::endKey), t.a, "C", true },
        { juce::KeyPress (juce::KeyPress::pageDownKey), t.a, "C", true },
        { juce::KeyPress (juce::KeyPress::pageUpKey), t.c, "Favorites", true },
        { juce::KeyPress (juce::KeyPress::returnKey), t.b, "B", false },
        { juce::KeyPress (juce::KeyPress::leftKey), t.b, "B", true },
        { juce::KeyPress (juce::KeyPress::tabKey), t.a, "A", true },
        { juce::KeyPress ('s', juce::ModifierKeys::ctrlModifier, 's'), t.a, "A", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.key.getTextDescription());
        t.b->setOpen (true);
        c.start->setSelected (true, true);
        EXPECT_TRUE (tree.keyPressed (c.key));
        EXPECT_EQ (selectedLabel (tree), c.selectedAfter);
        EXPECT_EQ (t.b->isOpen(), c.bOpenAfter);
    }

    // Without a hook, or with one that declines, the key is still taken and nothing moves.
    t.a->setSelected (true, true);
    tree.onKeyPress = [] (const juce::KeyPress&) { return false; };
    EXPECT_TRUE (tree.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    tree.onKeyPress = nullptr;
    EXPECT_TRUE (tree.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_EQ (selectedLabel (tree), "A");
}

TEST (MTreeViewKeys, TheViewportNeverScrollsByKey)
{
    TallTree t;
    juce::Array<int> seen;
    t.tree.onKeyPress = [&seen] (const juce::KeyPress& key)
    {
        seen.add (key.getKeyCode());
        return false;
    };
    auto& viewport = *t.tree.getViewport();
    for (const auto code : { juce::KeyPress::downKey, juce::KeyPress::pageDownKey, juce::KeyPress::endKey })
        EXPECT_TRUE (viewport.keyPressed (juce::KeyPress (code)));
    EXPECT_EQ (viewport.getViewPositionY(), 0);
    EXPECT_EQ (seen,
               juce::Array<int> ({ juce::KeyPress::downKey, juce::KeyPress::pageDownKey, juce::KeyPress::endKey }));
}

TEST (MTreeViewKeys, SelectionMovesClampAndSkipRowsThatCannotBeSelected)
{
    SmallTree t;
    auto& tree = t.tree;
    ASSERT_EQ (tree.getNumRowsInTree(), 7);
    EXPECT_EQ (tree.getItemOnRow (0), t.favorites); // the hidden root has no row
    EXPECT_EQ (tree.getItemOnRow (6), t.c);
    EXPECT_EQ (tree.getItemOnRow (7), nullptr);
    EXPECT_EQ (tree.getItemOnRow (-1), nullptr);

    tree.moveSelectedRow (-1); // nothing selected: the first row
    EXPECT_EQ (selectedLabel (tree), "Favorites");
    t.c->setSelected (true, true);
    tree.moveSelectedRow (5);
    EXPECT_EQ (selectedLabel (tree), "C");

    t.b1->selectable = false;
    t.b->setSelected (true, true);
    tree.moveSelectedRow (1);
    EXPECT_EQ (selectedLabel (tree), "B2");
    t.c->selectable = false;
    tree.moveSelectedRow (1); // the last row refuses and there is nowhere further: no move
    EXPECT_EQ (selectedLabel (tree), "B2");

    // Inside a closed folder an item has its folder's row.
    t.b->setOpen (false);
    EXPECT_EQ (t.b2->getRowNumberInTree(), 3);
    EXPECT_EQ (tree.getNumRowsInTree(), 5);
}

//==================================================================================================
TEST (MTreeViewMouse, ClicksSelectOneItemAndTheButtonColumnOnlyToggles)
{
    SmallTree t;
    KnobTestSupport::SimulatedMouse mouse (t.content());
    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);

    // A body click selects the item alone and passes the position relative to its body (x 36).
    t.b1->setSelected (true, false);
    mouse.press (rowPoint (*t.a, 46), left);
    mouse.release();
    EXPECT_TRUE (t.a->isSelected());
    EXPECT_FALSE (t.b1->isSelected());
    ASSERT_EQ (t.a->clicks.size(), 1u);
    EXPECT_EQ (t.a->clicks[0].position, juce::Point<float> (10.0f, 10.0f));
    EXPECT_EQ (t.a->selectionChanges, std::vector<bool> ({ true }));
    EXPECT_EQ (t.b1->selectionChanges, std::vector<bool> ({ true, false }));

    // The indent column just left of the body (18 … 35 for B) is the open/close button.
    mouse.press (rowPoint (*t.b, 20), left);
    mouse.release();
    EXPECT_FALSE (t.b->isOpen());
    EXPECT_FALSE (t.b->isSelected());
    EXPECT_TRUE (t.b->clicks.empty());
    SmallTree::settle();
    EXPECT_EQ (t.tree.getItemOnRow (4), t.c);

    // Further left is nothing.
    mouse.press (rowPoint (*t.b, 10), left);
    mouse.release();
    EXPECT_FALSE (t.b->isOpen());
    EXPECT_TRUE (t.a->isSelected());

    // A double click on the body toggles a folder.
    mouse.doubleClick (rowPoint (*t.b, 50));
    EXPECT_TRUE (t.b->isOpen());
}

TEST (MTreeViewMouse, SelectionIsFoundDepthFirstAndPaintedAcrossTheWholeRow)
{
    SmallTree t;
    auto& tree = t.tree;
    t.c->setSelected (true, false);
    t.b1->setSelected (true, false);
    EXPECT_EQ (tree.getSelectedItem (0), t.b1);
    EXPECT_EQ (tree.getSelectedItem (1), t.c);
    EXPECT_EQ (tree.getSelectedItem (2), nullptr);
    t.a->setSelected (true, true);
    EXPECT_EQ (tree.getSelectedItem (0), t.a);
    EXPECT_EQ (tree.getSelectedItem (1), nullptr);

    PhosphorTheme theme;
    const auto background = theme.getBackgroundColour();
    const auto paint = [&]
    {
        juce::Image image (juce::Image::ARGB, tree.getWidth(), tree.getHeight(), true);
        juce::Graphics g (image);
        g.fillAll (background);
        tree.paintEntireComponent (g, false);
        return image;
    };

    for (const bool themed : { true, false })
    {
        SCOPED_TRACE (themed ? "theme" : "no theme");
        tree.setTheme (themed ? &theme : nullptr);
        const auto image = paint();
        const auto selection = themed ? theme.getColour (0.7f).withAlpha ((juce::uint8)89)
                                      : juce::Colours::lightgrey.withAlpha ((juce::uint8)128);
        const auto frame = (themed ? theme.getColour (0.7f) : juce::Colours::lightgrey).withAlpha ((juce::uint8)128);

        // A's row (y 40 … 59): filled from the indent column to the right edge, text aside.
        for (const int x : { 2, 10, 120, 199 })
            EXPECT_TRUE (KnobTestSupport::looksLike (image.getPixelAt (x, 50), background.overlaidWith (selection)))
                << "x " << x;
        // Other rows keep the background; there are no alternating row colours.
        EXPECT_EQ (image.getPixelAt (150, 70), background);
        EXPECT_EQ (image.getPixelAt (150, 30), background);
        // The frame: top, left and bottom edges; the right edge lies outside the tree.
        EXPECT_TRUE (KnobTestSupport::looksLike (image.getPixelAt (0, 150), background.overlaidWith (frame)));
        EXPECT_TRUE (KnobTestSupport::looksLike (image.getPixelAt (100, 0), background.overlaidWith (frame)));
        EXPECT_TRUE (KnobTestSupport::looksLike (image.getPixelAt (100, 199), background.overlaidWith (frame)));
        EXPECT_EQ (image.getPixelAt (199, 150), background);
    }
}

// An item drag starts only once the pointer is 5 pixels from the press, never from the
// open/close button or with the right button; the description is asked once per press.
TEST (MTreeViewMouse, ADragStartsOnlyPastTheThreshold)
{
    SmallTree t;
    KnobTestSupport::SimulatedMouse mouse (t.content());
    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);

    const auto start = rowPoint (*t.a, 60);
    mouse.press (start, left);
    mouse.dragTo (start + juce::Point<float> (3.0f, 3.0f)); // 4.2 pixels
    mouse.dragTo (start + juce::Point<float> (4.4f, 0.0f));
    EXPECT_EQ (t.a->descriptionRequests, 0);
    mouse.dragTo (start + juce::Point<float> (3.0f, 4.0f)); // 5 pixels
    EXPECT_EQ (t.a->descriptionRequests, 1);
    mouse.dragTo (start + juce::Point<float> (30.0f, 4.0f));
    EXPECT_EQ (t.a->descriptionRequests, 1);
    mouse.release();

    // A new press arms it again.
    mouse.press (start, left);
    mouse.dragTo (start + juce::Point<float> (0.0f, 8.0f));
    EXPECT_EQ (t.a->descriptionRequests, 2);
    mouse.release();

    const auto onButton = rowPoint (*t.b, 25);
    mouse.press (onButton, left);
    mouse.dragTo (onButton + juce::Point<float> (40.0f, 0.0f));
    mouse.release();
    EXPECT_EQ (t.b->descriptionRequests, 0);

    mouse.press (start, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    mouse.dragTo (start + juce::Point<float> (40.0f, 0.0f));
    mouse.release();
    EXPECT_EQ (t.a->descriptionRequests, 2);
}

//==================================================================================================
TEST (MTreeViewRows, OnlyVisibleRowsAndTwoEitherSideHaveComponents)
{
    TallTree t;
    // Rows 0 … 5 reach into the 100-pixel view (row 5 starts on its bottom edge), plus two after.
    EXPECT_EQ (t.rowsWithComponents(), std::vector<int> ({ 0, 1, 2, 3, 4, 5, 6, 7 }));

    t.tree.getViewport()->setViewPosition (0, 200);
    SmallTree::settle();
    std::vector<int> expected;
    for (int row = 7; row < 18; ++row)
        expected.push_back (row);
    EXPECT_EQ (t.rowsWithComponents(), expected);
    EXPECT_EQ (t.tree.getItemComponent (t.root), nullptr);
    ASSERT_NE (t.tree.getItemComponent (t.root->getSubItem (9)), nullptr);
    EXPECT_EQ (t.tree.getItemComponent (t.root->getSubItem (9))->getBounds(),
               juce::Rectangle<int> (0, 200, t.content().getWidth(), 20));

    // Scrolling an item into view from below lines its bottom up with the view's.
    t.tree.scrollToKeepItemVisible (t.root->getSubItem (25));
    EXPECT_EQ (t.tree.getViewport()->getViewPositionY(), 26 * 20 + 20 - 100);
    // Removing an item drops its row at once.
    auto* row20 = t.tree.getItemComponent (t.root->getSubItem (20));
    ASSERT_NE (row20, nullptr);
    const auto before = t.content().getNumChildComponents();
    t.root->removeSubItem (20);
    EXPECT_EQ (t.content().getNumChildComponents(), before - 1);
}

//==================================================================================================
// The tree never owns its root: it hands it over, detaches it when it goes, and opens it (and
// every item added open) so that items can fill themselves.
TEST (MTreeViewItems, TheRootIsLentAndOpenItemsAreToldSo)
{
    auto tree = std::make_unique<MTreeView>();
    tree->setDefaultOpenness (true);
    auto* root = new TestItem ("root");
    auto& early = root->add ("early");
    EXPECT_TRUE (early.opennessChanges.empty()); // no tree yet: closed
    tree->setRootItem (root);
    EXPECT_EQ (root->opennessChanges, std::vector<bool> ({ false, true }));
    EXPECT_EQ (early.getOwnerView(), tree.get());
    auto& late = root->add ("late");
    EXPECT_EQ (late.opennessChanges, std::vector<bool> ({ true }));

    MTreeView other;
    other.setRootItem (root);
    EXPECT_EQ (tree->getRootItem(), nullptr);
    EXPECT_EQ (late.getOwnerView(), &other);
    tree->setRootItem (root);
    EXPECT_EQ (other.getRootItem(), nullptr);

    tree.reset();
    EXPECT_EQ (root->getOwnerView(), nullptr);
    EXPECT_EQ (late.getOwnerView(), nullptr);
    delete root;
}

TEST (MTreeViewItems, ScrollBarsTakeTheThemesColours)
{
    SmallTree t;
    PhosphorTheme theme;
    t.tree.setTheme (&theme);
    const auto background = theme.getBackgroundColour();
    const auto brighter = [] (juce::uint8 c) { return (juce::uint8) (255 - (255 - c) / 1.1f); };
    const auto track = juce::Colour (brighter (background.getRed()), brighter (background.getGreen()),
                                     brighter (background.getBlue()), (juce::uint8)102);
    auto& viewport = *t.tree.getViewport();
    for (auto* component : std::initializer_list<juce::Component*> { &viewport, &viewport.getVerticalScrollBar(),
                                                                     &viewport.getHorizontalScrollBar() })
    {
        EXPECT_EQ (component->findColour (juce::ScrollBar::thumbColourId), theme.getColour (0.7f));
        EXPECT_EQ (component->findColour (juce::ScrollBar::trackColourId), track);
    }
}

//==================================================================================================
TEST (MTreeViewOpenness, StateRoundTripsAndTheRestorerPutsItBack)
{
    SmallTree t;
    // Open by default: only what differs is written.
    EXPECT_EQ (t.root->getOpennessState(), nullptr);
    t.b->setOpen (false);
    auto state = t.root->getOpennessState();
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->toString (juce::XmlElement::TextFormat().withoutHeader().singleLine()),
               "<OPEN id=\"superRoot\"><OPEN id=\"Presets\"><CLOSED id=\"B\"/></OPEN></OPEN>");

    t.b->setOpen (true);
    t.a->setOpen (false);
    t.root->restoreOpennessState (*state);
    EXPECT_FALSE (t.b->isOpen());
    EXPECT_TRUE (t.a->isOpen()); // not named: back to the default
    EXPECT_EQ (t.a->getOpenness(), MTreeViewItem::opennessDefault);

    {
        const MTreeViewItem::OpennessRestorer restorer (*t.presets);
        t.b->setOpen (true);
        t.c->setOpen (false);
        t.presets->setOpen (false);
    }
    EXPECT_TRUE (t.presets->isOpen());
    EXPECT_FALSE (t.b->isOpen());
    EXPECT_TRUE (t.c->isOpen());

    // Closed by default: only open items are written. An unknown tag changes nothing.
    t.tree.setDefaultOpenness (false);
    t.root->setOpen (true);
    t.presets->setOpen (true);
    t.b->setOpen (true);
    state = t.root->getOpennessState();
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->toString (juce::XmlElement::TextFormat().withoutHeader().singleLine()),
               "<OPEN id=\"superRoot\"><OPEN id=\"Presets\"><OPEN id=\"B\"/></OPEN></OPEN>");
    t.root->restoreOpennessState (juce::XmlElement ("SOMETHING"));
    EXPECT_TRUE (t.b->isOpen());
    t.b->restoreOpennessState (juce::XmlElement ("closed"));
    EXPECT_FALSE (t.b->isOpen());

    TestItem unnamed ("");
    EXPECT_EQ (unnamed.getOpennessState(), nullptr);
}

//==================================================================================================
// Where a drag over the tree would land: the highlights' geometry and the item that gets the
// drop, with its insert index.
TEST (MTreeViewDrops, InsertPointsHighlightsAndDeliveredDrops)
{
    SmallTree t;
    auto& tree = t.tree;
    MTreeViewProbe probe (tree);
    const juce::var description ("dragged");

    struct Case
    {
        const char* what;
        juce::Point<int> at;
        TestItem* target; // null: nothing may be dropped there
        int index;
        juce::Point<int> marker;
    };
    const Case cases[] = {
        { "middle of an empty folder", { 60, 50 }, t.a, 0, { 54, 60 } },
        { "upper quarter of it", { 60, 44 }, t.presets, 0, { 36, 40 } },
        { "lower quarter of it", { 60, 56 }, t.presets, 1, { 36, 60 } },
        { "an open folder with children", { 60, 70 }, t.presets, 1, { 36, 60 } },
        { "the open top-level row under the hidden root: into it", { 60, 30 }, t.presets, 0, { 36, 40 } },
        { "middle of a leaf inside it", { 70, 90 }, t.b1, 0, { 72, 100 } },
        { "a folder that refuses", { 60, 128 }, t.presets, 2, { 36, 120 } },
        { "below the last of its siblings", { 60, 136 }, t.presets, 3, { 36, 140 } },
        { "the same, far left: the hidden root", { 10, 136 }, nullptr, 2, { 18, 140 } },
        { "below every row: the hidden root", { 60, 180 }, nullptr, 2, { 18, 140 } },
    };
    const auto viewWidth = tree.getViewport()->getViewWidth();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const juce::DragAndDropTarget::SourceDetails details (description, &tree, c.at);
        tree.itemDragMove (details);
        if (c.target == nullptr)
        {
            EXPECT_FALSE (probe.highlightsShown());
        }
        else
        {
            ASSERT_TRUE (probe.highlightsShown());
            EXPECT_EQ (probe.insertPointHighlight()->getBounds(),
                       juce::Rectangle<int> (c.marker.x - 6, c.marker.y - 6, viewWidth - (c.marker.x - 6), 12));
            EXPECT_EQ (probe.targetGroupHighlight()->getBounds(), c.target->getItemPosition (true).withHeight (20));
        }

        for (auto* item : { t.root, t.presets, t.a, t.b1, t.c })
            item->itemDrops.clear();
        tree.itemDropped (details);
        EXPECT_FALSE (probe.highlightsShown());
        for (auto* item : { t.root, t.presets, t.a, t.b1, t.c })
            EXPECT_EQ (item->itemDrops, item == c.target ? std::vector<int> ({ c.index }) : std::vector<int> {})
                << item->label;
    }

    // Files from outside take the file path of the same targeting.
    const juce::StringArray files ("/tmp/one.Q58Preset");
    tree.fileDragMove (files, 60, 50);
    EXPECT_TRUE (probe.highlightsShown());
    tree.fileDragExit (files);
    EXPECT_FALSE (probe.highlightsShown());
    tree.filesDropped (files, 60, 50);
    EXPECT_EQ (t.a->fileDrops, std::vector<int> ({ 0 }));
    EXPECT_EQ (t.a->lastFiles, files);
    EXPECT_TRUE (t.a->itemDrops.empty());

    // A target that refuses hides the highlight of the previous one.
    tree.itemDragMove ({ description, &tree, { 60, 50 } });
    ASSERT_TRUE (probe.highlightsShown());
    t.presets->acceptsDrops = false;
    tree.itemDragMove ({ description, &tree, { 60, 44 } });
    EXPECT_FALSE (probe.highlightsShown());
}

// The tree as a person sees it mid-drag: Presets open, A selected, the insert marker going into B1.
TEST (MTreeViewSnapshot, ASmallTreeWithASelectionAndAnInsertPoint)
{
    SmallTree t (220, 160);
    PhosphorTheme theme;
    t.tree.setTheme (&theme);
    t.a->setSelected (true, true);
    t.tree.itemDragMove ({ juce::var ("dragged"), &t.tree, { 70, 90 } });

    juce::Image image (juce::Image::ARGB, t.tree.getWidth() * 2, t.tree.getHeight() * 2, true);
    {
        juce::Graphics g (image);
        g.fillAll (theme.getBackgroundColour());
        g.addTransform (juce::AffineTransform::scale (2.0f));
        t.tree.paintEntireComponent (g, false);
    }
    KnobTestSupport::saveSnapshot (image, "mtree-selection-and-insert-point");

    // The marker's line runs at mid-height of its strip, in the look-and-feel's indicator colour.
    const auto indicator = t.tree.findColour (juce::TreeView::dragAndDropIndicatorColourId);
    EXPECT_TRUE (KnobTestSupport::looksLike (image.getPixelAt (2 * 150, 2 * 100), indicator, 40));
    EXPECT_TRUE (KnobTestSupport::looksLike (
        image.getPixelAt (2 * 150, 2 * 50),
        theme.getBackgroundColour().overlaidWith (theme.getColour (0.7f).withAlpha ((juce::uint8)89))));
}
