/*
 * Checks the tree's accessibility by building handlers straight from components and querying them
 * the way a screen reader would. The tree's handler offers a one-column table of the open rows,
 * while each row's handler carries the name, state, cell details and actions of one item. The
 * tests change items through the tree's own calls, then query the same handlers again, so stale
 * answers would fail.
 */
#include "MTreeViewTestSupport.h"

#include <gtest/gtest.h>

using MTreeTestSupport::SmallTree;
using MTreeTestSupport::TallTree;
using MTreeTestSupport::TestItem;

// Headless, components have no window and so no live handlers: the tests build each handler
// from its component, as an accessibility client's first query would.
namespace
{
// Gives null when the item has no row component, which happens to rows far from the view, so
// callers assert before using the result. The handler refers to its component and must not be used
// once that row is gone.
std::unique_ptr<juce::AccessibilityHandler> rowHandlerFor (MTreeView& tree, const MTreeViewItem* item)
{
    auto* row = tree.getItemComponent (item);
    return row != nullptr ? row->createAccessibilityHandler() : nullptr;
}

// An item with no label of its own: only what the base class knows names it.
struct PlainItem : MTreeViewItem
{
    explicit PlainItem (const juce::String& uniqueName)
        : MTreeViewItem ({}, {})
        , name (uniqueName)
    {
    }
    juce::String getUniqueName() const override { return name; }
    juce::String getTooltip() override { return tooltip; }
    // Read afresh on each call, so a test can change them after the item has joined a tree.
    juce::String name, tooltip;
};
} // namespace

TEST (MTreeViewAccessibility, TheTreeIsATableOfItsRows)
{
    SmallTree t;
    const auto handler = t.tree.createAccessibilityHandler();
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::tree);
    // These actions belong to single rows; the tree as a whole must not offer them.
    for (const auto action : { juce::AccessibilityActionType::press, juce::AccessibilityActionType::toggle,
                               juce::AccessibilityActionType::focus, juce::AccessibilityActionType::showMenu })
        EXPECT_FALSE (handler->getActions().contains (action));

    // The handler owns this interface, so it has to stay alive for as long as the table is used.
    auto* table = handler->getTableInterface();
    ASSERT_NE (table, nullptr);
    EXPECT_EQ (table->getNumRows(), 7);
    EXPECT_EQ (table->getNumColumns(), 1);
    EXPECT_EQ (table->getHeaderHandler(), nullptr);
    // Null because no row has a live handler here.
    EXPECT_EQ (table->getCellHandler (0, 0), nullptr);

    // The hidden root takes no row, so the order is Favorites 0, Presets 1, A 2, B 3, B1 4, B2 5,
    // C 6.
    const std::pair<int, TestItem*> rows[] = { { 0, t.favorites }, { 1, t.presets }, { 4, t.b1 }, { 6, t.c } };
    for (const auto& [row, item] : rows)
    {
        SCOPED_TRACE (item->label);
        const auto rowHandler = rowHandlerFor (t.tree, item);
        ASSERT_NE (rowHandler, nullptr);
        const auto span = table->getRowSpan (*rowHandler);
        ASSERT_TRUE (span.hasValue());
        EXPECT_EQ (span->begin, row);
        EXPECT_EQ (span->num, 1);
        EXPECT_EQ (table->getColumnSpan (*rowHandler)->begin, 0);
        EXPECT_EQ (table->getColumnSpan (*rowHandler)->num, 1);
    }

    // A handler whose component lies outside the tree belongs to no row.
    juce::Component outsider;
    juce::Component holder;
    holder.addChildComponent (outsider);
    EXPECT_FALSE (table->getRowSpan (*outsider.createAccessibilityHandler()).hasValue());
    EXPECT_FALSE (table->getRowSpan (*t.tree.createAccessibilityHandler()).hasValue());

    // Closing B hides B1 and B2: 7 - 2 leaves 5 rows, and C moves up from 6 to 4.
    t.b->setOpen (false);
    EXPECT_EQ (table->getNumRows(), 5);
    EXPECT_EQ (table->getRowSpan (*rowHandlerFor (t.tree, t.c))->begin, 4);
}

TEST (MTreeViewAccessibility, ShowingACellScrollsItsRowIntoView)
{
    TallTree t;
    auto& viewport = *t.tree.getViewport();
    viewport.setViewPosition (0, 500);
    SmallTree::settle();
    // The root takes row 0 in this tree, so sub-item 21 is row 22 and starts at 22 * 20 = 440.
    const auto rowHandler = rowHandlerFor (t.tree, t.root->getSubItem (21)); // y 440, above the view
    ASSERT_NE (rowHandler, nullptr);
    t.tree.createAccessibilityHandler()->getTableInterface()->showCell (*rowHandler);
    EXPECT_EQ (viewport.getViewPositionY(), 440);

    viewport.setViewPosition (0, 0);
    SmallTree::settle();
    const auto row6 = rowHandlerFor (t.tree, t.root->getSubItem (5)); // y 120, below the view
    ASSERT_NE (row6, nullptr);
    row6->getActions().invoke (juce::AccessibilityActionType::focus);
    // The focus action scrolls only as far as needed: the row ends at 140 and the view is 100
    // high, so its top lands on 40.
    EXPECT_EQ (viewport.getViewPositionY(), 40);
}

TEST (MTreeViewAccessibility, RowsAreNamedByTheirItemAndCarryTheirState)
{
    SmallTree t;
    t.a->tooltip = "An empty folder";
    for (auto* item : { t.favorites, t.presets, t.a, t.b, t.b1 })
    {
        SCOPED_TRACE (item->label);
        const auto handler = rowHandlerFor (t.tree, item);
        ASSERT_NE (handler, nullptr);
        EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::treeItem);
        EXPECT_EQ (handler->getTitle(), item->label);
        EXPECT_EQ (handler->getHelp(), item->tooltip);
        const auto state = handler->getCurrentState();
        EXPECT_TRUE (state.isAccessibleOffscreen());
        EXPECT_TRUE (state.isSelectable());
        EXPECT_FALSE (state.isMultiSelectable());
        EXPECT_EQ (state.isExpandable(), item->hasChildren);
        // Folders start open, so whatever is expandable is also expanded at this point.
        EXPECT_EQ (state.isExpanded(), item->hasChildren);
        EXPECT_FALSE (state.isCollapsed());
        EXPECT_FALSE (state.isSelected());
    }

    const auto b = rowHandlerFor (t.tree, t.b);
    auto* cell = b->getCellInterface();
    ASSERT_NE (cell, nullptr);
    // Levels count from 0 below the hidden root: Favorites 0, B inside Presets 1, B1 inside B 2.
    EXPECT_EQ (cell->getDisclosureLevel(), 1);
    EXPECT_EQ (rowHandlerFor (t.tree, t.favorites)->getCellInterface()->getDisclosureLevel(), 0);
    EXPECT_EQ (rowHandlerFor (t.tree, t.b1)->getCellInterface()->getDisclosureLevel(), 2);
    EXPECT_EQ (cell->getDisclosedRows().size(), 2u);

    // The handler and cell made while B was open are reused, which proves that state and disclosed
    // rows are worked out per query.
    t.b->setOpen (false);
    t.b->setSelected (true, true);
    EXPECT_TRUE (b->getCurrentState().isCollapsed());
    EXPECT_FALSE (b->getCurrentState().isExpanded());
    EXPECT_TRUE (b->getCurrentState().isSelected());
    EXPECT_TRUE (cell->getDisclosedRows().empty());
}

// Items that do not name themselves fall back on their tooltip, then their unique name; only
// an item with neither is named by its place.
TEST (MTreeViewAccessibility, TheDefaultNameUsesWhatTheItemKnows)
{
    SmallTree t;
    auto* plain = new PlainItem ("");
    t.presets->addSubItem (plain);
    // The row in this name is the zero-based place among siblings: A, B and C come first, giving
    // 3, whereas its row in the whole tree would be 7.
    EXPECT_EQ (plain->getAccessibilityName(), "Level 1 row 3");
    plain->name = "Bass";
    EXPECT_EQ (plain->getAccessibilityName(), "Bass");
    plain->tooltip = "Bass presets";
    EXPECT_EQ (plain->getAccessibilityName(), "Bass presets");
}

TEST (MTreeViewAccessibility, RowActionsClickAndToggleTheItem)
{
    SmallTree t;
    const auto a = rowHandlerFor (t.tree, t.a);
    ASSERT_NE (a, nullptr);

    a->getActions().invoke (juce::AccessibilityActionType::press);
    a->getActions().invoke (juce::AccessibilityActionType::showMenu);
    // Press and showMenu each deliver one click, told apart by the popup modifier; the count is
    // asserted first because both entries are indexed below.
    ASSERT_EQ (t.a->clicks.size(), 2u);
    // At the item's top left, in the row's coordinates.
    EXPECT_EQ (t.a->clicks[0].position, juce::Point<float> (36.0f, 40.0f));
    EXPECT_TRUE (t.a->clicks[0].mods.isLeftButtonDown());
    EXPECT_FALSE (t.a->clicks[0].mods.isPopupMenu());
    EXPECT_TRUE (t.a->clicks[1].mods.isPopupMenu());
    EXPECT_FALSE (t.a->isSelected()); // a press only reports the click

    // C starts selected to show that toggling A on replaces the selection, and toggling it off
    // leaves nothing selected instead of bringing C back.
    t.c->setSelected (true, false);
    a->getActions().invoke (juce::AccessibilityActionType::toggle);
    EXPECT_TRUE (t.a->isSelected());
    EXPECT_FALSE (t.c->isSelected());
    a->getActions().invoke (juce::AccessibilityActionType::toggle);
    EXPECT_FALSE (t.a->isSelected());
    EXPECT_EQ (t.tree.getSelectedItem (0), nullptr);
}
