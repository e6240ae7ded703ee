/*
 * Shows a tree of MTreeViewItem objects as a scrolling column of row components and turns mouse,
 * drag and accessibility events into calls on those items. A layout change goes through
 * updateVisibleItems, which asks the viewport for a deferred pass: that pass positions the items,
 * sizes the content component and has it create or drop rows, so that only items near the visible
 * area need a component. Rows hold plain references to their items, so an item that is deleted has
 * to be reported through itemBeingDeleted. A drag or drop position is resolved by one class,
 * InsertPoint, so the marker and the final drop agree.
 */
#include "presets/mtree/MTreeView.h"

#include "editor/PhosphorTheme.h"
#include "presets/mtree/MTreeViewItem.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace
{
// The first dragging source with a component under it decides the answer; a source with none is
// passed over. A child of the component counts as inside, which matters for rows that hold a
// custom component.
bool isMouseDraggingInside (const juce::Component& component)
{
    for (auto& source : juce::Desktop::getInstance().getMouseSources())
        if (source.isDragging())
            if (auto* under = source.getComponentUnderMouse())
                return under == &component || component.isParentOf (under);
    return false;
}
} // namespace

//==================================================================================================
// One visible row: paints its item and carries the row's accessibility.
class MTreeView::ItemComponent final : public juce::Component, public juce::TooltipClient
{
public:
    explicit ItemComponent (MTreeViewItem& itemToShow)
        : item (itemToShow)
        , customComponent (item.createItemComponent())
    {
        if (customComponent != nullptr)
            addAndMakeVisible (*customComponent);
    }

    MTreeViewItem& getItem() const noexcept { return item; }

    void setMouseIsOverButton (bool isOver)
    {
        mouseIsOverButton = isOver;
        repaint();
    }

    bool isMouseOverButton() const noexcept { return mouseIsOverButton; }

    void paint (juce::Graphics& g) override { item.draw (g, getWidth(), mouseIsOverButton); }

    // The custom component gets the body only. With a body at x 48 and 252 wide it covers x 48 to
    // 299 over the full row height, and the indent with the open/close button stays with the tree.
    void resized() override
    {
        if (customComponent == nullptr)
            return;
        const auto body = item.getItemPosition (false);
        customComponent->setBounds (getLocalBounds().withX (body.getX()).withWidth (body.getWidth()));
    }

    juce::String getTooltip() override { return item.getTooltip(); }

    // Defined further down, because make_unique needs ItemAccessibilityHandler to be a complete
    // type.
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    class ItemAccessibilityHandler;

private:
    // Declared before customComponent, whose initialiser calls through this reference.
    MTreeViewItem& item;
    std::unique_ptr<juce::Component> customComponent;
    bool mouseIsOverButton = false;

    JUCE_DECLARE_NON_COPYABLE (ItemComponent)
};

// Presents a row as a tree item. Title, help and state are read from the item at each query, so
// nothing here needs updating when the item changes.
class MTreeView::ItemComponent::ItemAccessibilityHandler final : public juce::AccessibilityHandler
{
public:
    explicit ItemAccessibilityHandler (ItemComponent& row)
        : juce::AccessibilityHandler (row, juce::AccessibilityRole::treeItem, makeActions (row),
                                      { std::make_unique<ItemCellInterface> (row) })
        , rowComponent (row)
    {
    }

    juce::String getTitle() const override { return rowComponent.getItem().getAccessibilityName(); }
    juce::String getHelp() const override { return rowComponent.getItem().getTooltip(); }

    juce::AccessibleState getCurrentState() const override
    {
        auto& treeItem = rowComponent.getItem();
        // Spare rows just outside the view have components too, and this flag declares that they
        // may be reached while off screen. Each "with" call returns a changed copy, hence the
        // reassignments.
        auto state = juce::AccessibilityHandler::getCurrentState().withAccessibleOffscreen();
        if (treeItem.getOwnerView() != nullptr)
            state = state.withSelectable();
        // A leaf reports neither expanded nor collapsed; only an item that might have sub-items
        // gets one of the two.
        if (treeItem.mightContainSubItems())
        {
            state = state.withExpandable();
            state = treeItem.isOpen() ? state.withExpanded() : state.withCollapsed();
        }
        if (treeItem.isSelected())
            state = state.withSelected();
        return state;
    }

    class ItemCellInterface final : public juce::AccessibilityCellInterface
    {
    public:
        explicit ItemCellInterface (ItemComponent& row)
            : rowComponent (row)
        {
        }

        int getDisclosureLevel() const override { return rowComponent.getItem().getDepth(); }

        const juce::AccessibilityHandler* getTableHandler() const override
        {
            if (auto* tree = rowComponent.getItem().getOwnerView())
                return tree->getAccessibilityHandler();
            return nullptr;
        }

        // Gives one entry per direct sub-item, in order, with null for a sub-item that has no row
        // component at the moment. An open item with five children of which two have rows gives
        // two handlers and three nulls; a closed item gives an empty list.
        std::vector<const juce::AccessibilityHandler*> getDisclosedRows() const override
        {
            const auto& treeItem = rowComponent.getItem();
            const auto* tree = treeItem.getOwnerView();
            if (tree == nullptr || !treeItem.isOpen())
                return {};
            std::vector<const juce::AccessibilityHandler*> rows;
            for (int i = 0; i < treeItem.getNumSubItems(); ++i)
            {
                auto* row = tree->getItemComponent (treeItem.getSubItem (i));
                rows.push_back (row != nullptr ? row->getAccessibilityHandler() : nullptr);
            }
            return rows;
        }

    private:
        ItemComponent& rowComponent;
    };

private:
    // A click at the item's top left, as a pointer would give it.
    static juce::MouseEvent makeClick (ItemComponent& row, juce::ModifierKeys mods)
    {
        // The same point and time serve as the current and the mouse-down values, with no clicks
        // counted and no drag, so the event describes a press without movement or duration.
        const auto at = row.getItem().getItemPosition (false).toFloat().getTopLeft();
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(),
                 at,
                 mods,
                 juce::MouseInputSource::defaultPressure,
                 juce::MouseInputSource::defaultOrientation,
                 juce::MouseInputSource::defaultRotation,
                 juce::MouseInputSource::defaultTiltX,
                 juce::MouseInputSource::defaultTiltY,
                 &row,
                 &row,
                 now,
                 at,
                 now,
                 0,
                 false };
    }

    // Static, because it runs while the base class is being constructed, before the handler's own
    // members exist. The actions hold the row by reference and look up its item and tree only when
    // they run.
    static juce::AccessibilityActions makeActions (ItemComponent& row)
    {
        // Accessibility focus only scrolls the item into view; it does not change the selection.
        auto focus = [&row]
        {
            auto& treeItem = row.getItem();
            if (auto* tree = treeItem.getOwnerView())
                tree->scrollToKeepItemVisible (&treeItem);
        };
        // Calls itemClicked directly. Unlike mouseDown, it does not select the item first.
        auto press = [&row] { row.getItem().itemClicked (makeClick (row, juce::ModifierKeys::leftButtonModifier)); };
        auto showMenu = [&row]
        { row.getItem().itemClicked (makeClick (row, juce::ModifierKeys::popupMenuClickModifier)); };
        // Captures a copy of focus, so it has to be built before focus is moved into the action
        // list below. Selecting scrolls to the item first; deselecting leaves the view where it
        // is.
        auto toggle = [&row, focus]
        {
            const auto wasSelected = row.getItem().isSelected();
            if (!wasSelected)
                focus();
            row.getItem().setSelected (!wasSelected, true);
        };
        return juce::AccessibilityActions()
            .addAction (juce::AccessibilityActionType::focus, std::move (focus))
            .addAction (juce::AccessibilityActionType::press, std::move (press))
            .addAction (juce::AccessibilityActionType::showMenu, std::move (showMenu))
            .addAction (juce::AccessibilityActionType::toggle, std::move (toggle));
    }

    ItemComponent& rowComponent;
};

std::unique_ptr<juce::AccessibilityHandler> MTreeView::ItemComponent::createAccessibilityHandler()
{
    // When the custom component has a handler of its own, that one stands for the row. Ignoring
    // the row here keeps the item from appearing twice.
    if (customComponent != nullptr && customComponent->getAccessibilityHandler() != nullptr)
        return createIgnoredAccessibilityHandler (*this);
    return std::make_unique<ItemAccessibilityHandler> (*this);
}

//==================================================================================================
// The scrolled area: holds the row components of the visible items and handles the mouse for
// all of them.
class MTreeView::ContentComponent final : public juce::Component, public juce::TooltipClient, public juce::AsyncUpdater
{
public:
    explicit ContentComponent (MTreeView& tree)
        : owner (tree)
    {
    }

    // Takes a position in this component's coordinates. The rows are stored in creation order, not
    // from top to bottom, so every one may have to be tested.
    ItemComponent* getRowAt (juce::Point<int> position) const
    {
        for (auto& row : rows)
            if (row->getBounds().contains (position))
                return row.get();
        return nullptr;
    }

    // Null is a valid argument: no row has a null item, so the result is null, as for an item
    // without a row.
    ItemComponent* getRowFor (const MTreeViewItem* item) const
    {
        for (auto& row : rows)
            if (&row->getItem() == item)
                return row.get();
        return nullptr;
    }

    // Looks the component up by address only, so any component may be passed, and one that is not
    // a row gives null.
    MTreeViewItem* getItemForRow (const juce::Component* component) const
    {
        const auto found = itemForRow.find (component);
        return found != itemForRow.end() ? found->second : nullptr;
    }

    int getNumRowComponents() const noexcept { return (int)rows.size(); }
    bool isDraggingItem() const noexcept { return isDragging; }

    // The item is going away: so does its row.
    void itemBeingDeleted (const MTreeViewItem* item)
    {
        // Rows are matched by the item's address alone; nothing is read from the item.
        const auto found =
            std::find_if (rows.begin(), rows.end(), [item] (auto& row) { return &row->getItem() == item; });
        if (found == rows.end())
            return;
        // Cleared before the row is destroyed, because updateButtonHover would call through this
        // pointer at the next mouse event.
        if (buttonRowUnderMouse == found->get())
            buttonRowUnderMouse = nullptr;
        if (isMouseDraggingInside (**found))
            owner.hideDragHighlight();
        removeRow (found);
    }

    // Works in three steps: create rows for visible items that lack one, drop the rows no longer
    // wanted, then place all that remain. Existing rows are reused, which also keeps their custom
    // components alive while scrolling.
    void updateRows()
    {
        std::vector<ItemComponent*> keep;
        for (auto* item : getVisibleItems())
        {
            auto* row = getRowFor (item);
            if (row == nullptr)
            {
                auto created = std::make_unique<ItemComponent> (*item);
                row = created.get();
                // Entered before the row is added, so a lookup made while it is being added
                // already finds its item.
                itemForRow[row] = item;
                addAndMakeVisible (*row);
                // The row's mouse events come to this component's handlers. The item decides
                // whether events from inside its custom component come too.
                row->addMouseListener (this, item->customComponentUsesTreeViewMouseHandler());
                rows.push_back (std::move (created));
            }
            keep.push_back (row);
        }

        for (auto it = rows.begin(); it != rows.end();)
        {
            const auto kept = std::find (keep.begin(), keep.end(), it->get()) != keep.end();
            // A row with a drag inside it stays even when scrolled out of view, since destroying
            // it would remove the component the pointer is dragging. A later pass drops it once
            // the drag is over.
            if (kept || isMouseDraggingInside (**it))
                ++it;
            else
                it = removeRow (it);
        }

        for (auto& row : rows)
        {
            auto& item = row->getItem();
            row->setBounds (0, item.getItemY(), getWidth(), item.getItemHeight());
        }
    }

    // Deferred, because the viewport's pass resizes this component and clears its request flag at
    // the end. A direct call from here would have its request wiped by that; the deferred one
    // arrives afterwards. The chain ends when a pass sets an unchanged size.
    void resized() override { triggerAsyncUpdate(); }

    juce::String getTooltip() override
    {
        // A row's tooltip is returned even when empty; the tree's own tooltip serves only where
        // there is no row.
        if (auto* row = getRowAt (getMouseXYRelative()))
            return row->getItem().getTooltip();
        return owner.getTooltip();
    }

    // Events may come from a row or from a component inside it, so each handler first converts
    // them to this component's coordinates, in which the rows are looked up.
    void mouseMove (const juce::MouseEvent& e) override { updateButtonHover (e.getEventRelativeTo (this)); }
    void mouseExit (const juce::MouseEvent& e) override { updateButtonHover (e.getEventRelativeTo (this)); }
    // Hover is not followed during a drag, so it is brought up to date when the button is
    // released.
    void mouseUp (const juce::MouseEvent& e) override { updateButtonHover (e.getEventRelativeTo (this)); }

    void mouseDown (const juce::MouseEvent& event) override
    {
        const auto e = event.getEventRelativeTo (this);
        updateButtonHover (e);
        // State of the previous drag lasts until the next press: mouseUp resets neither the flag
        // nor the scroll lock. This happens before the enabled check, so a disabled tree clears
        // them too.
        isDragging = false;
        scrollLock.reset();

        if (!isEnabled())
            return;
        auto* row = getRowAt (e.getPosition());
        if (row == nullptr)
            return;

        auto& item = row->getItem();
        const auto body = item.getItemPosition (false);
        // With a body at x 48 and an indent of 20, a press at x 28 to 47 toggles the item and one
        // at x 0 to 27 does nothing. Neither selects it.
        if (e.x < body.getX())
        {
            // Only the indent column right of the body's left edge is the open/close button.
            if (e.x >= body.getX() - owner.getIndentSize())
                item.setOpen (!item.isOpen());
            return;
        }
        // Selection comes first, so itemClicked runs after the item has been asked to become
        // selected.
        item.setSelected (true, true);
        // The item gets the position relative to its body: a press at (60, 130) on a body at (48,
        // 120) arrives as (12, 10).
        item.itemClicked (e.withNewPosition (e.position - body.getPosition().toFloat()));
    }

    void mouseDoubleClick (const juce::MouseEvent& event) override
    {
        const auto e = event.getEventRelativeTo (this);
        // A third quick click is delivered here as well; ignoring it keeps a triple click from
        // acting as two double clicks.
        if (!isEnabled() || e.getNumberOfClicks() == 3)
            return;
        if (auto* row = getRowAt (e.getPosition()))
        {
            auto& item = row->getItem();
            const auto body = item.getItemPosition (false);
            // Clicks left of the body belong to the open/close button, which mouseDown has already
            // handled.
            if (e.x >= body.getX())
                item.itemDoubleClicked (e.withNewPosition (e.position - body.getPosition().toFloat()));
        }
    }

    void mouseDrag (const juce::MouseEvent& event) override
    {
        const auto e = event.getEventRelativeTo (this);
        if (!isEnabled() || isDragging || e.mouseWasClicked() || e.getDistanceFromDragStart() < dragThreshold ||
            e.mods.isPopupMenu())
            return;

        // Set before the checks that follow, so a press that turns out to have nothing to drag is
        // tried once and not again at every move. The row is then looked up from where the press
        // began, not from where the pointer is now.
        isDragging = true;
        auto* row = getRowAt (e.getMouseDownPosition());
        if (row == nullptr)
            return;
        auto& item = row->getItem();
        auto body = item.getItemPosition (false);
        if (e.getMouseDownX() < body.getX())
            return;

        // An item refuses to be dragged by giving a void description or an empty string.
        const auto description = item.getDragSourceDescription();
        if (description.isVoid() || (description.isString() && description.toString().isEmpty()))
            return;
        auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this);
        if (container == nullptr)
            return;

        // An open item's position spans its sub-items, so the height is cut to the item's own row
        // and the image shows just that row.
        body.setHeight (item.getItemHeight());
        // The snapshot is taken at twice the density and declared as scale 2, which keeps its size
        // on screen but makes it sharper. At a component scale of 1, a 200 by 24 row gives a 400
        // by 48 image shown as 200 by 24.
        constexpr float imageScale = 2.0f;
        auto image = createComponentSnapshot (
            body, true, juce::Component::getApproximateScaleFactorForComponent (row) * imageScale);
        image.multiplyAllAlphas (0.6f);
        // Distance from the pointer to the image's top left. For a body at (48, 120) and a pointer
        // at (60, 130) it is (-12, -10), so the image starts out exactly over the row.
        auto imageOffset = body.getPosition() - e.getPosition();
        // The tree, not the row, is named as the source component, so drop targets see a component
        // that does not come and go with scrolling.
        container->startDragging (description, &owner, { image, imageScale }, true, &imageOffset, &e.source);
        scrollLock.emplace (*row);
    }

    // Pixels the pointer must travel from the press before an item drag starts.
    static constexpr int dragThreshold = 5;

private:
    // While an item drag runs, the dragged row keeps the viewport from following the pointer.
    struct ScrollLock
    {
        explicit ScrollLock (ItemComponent& row)
            : lockedRow (&row)
        {
            row.setViewportIgnoreDragFlag (true);
        }

        ~ScrollLock()
        {
            if (lockedRow != nullptr)
                lockedRow->setViewportIgnoreDragFlag (false);
        }

        // Becomes null when the row is deleted during the drag, as itemBeingDeleted can do, so the
        // destructor then has nothing to reset.
        juce::Component::SafePointer<ItemComponent> lockedRow;

        JUCE_DECLARE_NON_COPYABLE (ScrollLock)
    };

    using RowList = std::vector<std::unique_ptr<ItemComponent>>;

    // Removes a row from both containers, which have to stay in step. The map entry goes first,
    // because erasing from the list destroys the component whose address is the key. Returns the
    // iterator after the removed row, for use in loops.
    RowList::iterator removeRow (RowList::iterator row)
    {
        itemForRow.erase (row->get());
        return rows.erase (row);
    }

    // Ignored, as the viewport is too, so that assistive tools find the rows directly under the
    // tree.
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override
    {
        return createIgnoredAccessibilityHandler (*this);
    }

    void handleAsyncUpdate() override { owner.updateVisibleItems(); }

    void updateButtonHover (const juce::MouseEvent& e)
    {
        // Stays null unless the pointer is in the indent column of an item that might have
        // sub-items. For a body at x 48 and an indent of 20 that is x 28 to 47.
        ItemComponent* overButton = nullptr;
        if (auto* row = getRowAt (e.getPosition()))
        {
            auto& item = row->getItem();
            const auto bodyX = item.getIndentX();
            if (item.mightContainSubItems() && e.x >= bodyX - owner.getIndentSize() && e.x < bodyX)
                overButton = row;
        }
        // Most moves stay on the same button or on none, and returning here avoids a repaint for
        // each of them.
        if (overButton == buttonRowUnderMouse)
            return;
        if (buttonRowUnderMouse != nullptr)
            buttonRowUnderMouse->setMouseIsOverButton (false);
        if (overButton != nullptr)
            overButton->setMouseIsOverButton (true);
        buttonRowUnderMouse = overButton;
    }

    // Adds an item before its sub-items, so the list runs from top to bottom as shown on screen.
    // getVisibleItems relies on that order. With includeItem false, as for a hidden root, the item
    // is left out but its sub-items are still added.
    static void appendOpenSubtree (MTreeViewItem* item, bool includeItem, std::vector<MTreeViewItem*>& list)
    {
        if (includeItem)
            list.push_back (item);
        if (item->isOpen())
            for (int i = 0; i < item->getNumSubItems(); ++i)
                appendOpenSubtree (item->getSubItem (i), true, list);
    }

    // The items whose rows meet the visible area, with two more on each side.
    std::vector<MTreeViewItem*> getVisibleItems() const
    {
        if (owner.rootItem == nullptr)
            return {};
        std::vector<MTreeViewItem*> all;
        appendOpenSubtree (owner.rootItem, owner.rootItemVisible, all);

        // Scrolling down by 100 puts this component at y -100, so the visible top is 100.
        const auto visibleTop = -getY();
        const auto visibleBottom = visibleTop + owner.getViewport()->getHeight();
        // Both searches need the list sorted by y. With a top of 100, a bottom of 300 and rows 24
        // high, the first hit is item 4 (y 96 to 120) and the first one past the end is item 13 (y
        // 312), so with the spares items 2 to 14 get rows.
        const auto first =
            std::find_if (all.begin(), all.end(),
                          [visibleTop] (auto* item) { return item->getItemY() + item->getItemHeight() >= visibleTop; });
        const auto pastLast =
            std::find_if (first, all.end(), [visibleBottom] (auto* item) { return item->getItemY() > visibleBottom; });

        constexpr std::ptrdiff_t spare = 2;
        // The distance is checked first, so the iterators never leave the list when fewer than two
        // items lie beyond the view.
        const auto begin = std::distance (all.begin(), first) > spare ? first - spare : all.begin();
        const auto end = std::distance (pastLast, all.end()) > spare ? pastLast + spare : all.end();
        return { begin, end };
    }

    MTreeView& owner;
    // In creation order, which need not be the order on screen.
    RowList rows;
    // Mirrors rows, keyed by component address, so getItemForRow needs no cast.
    std::map<const juce::Component*, MTreeViewItem*> itemForRow;
    ItemComponent* buttonRowUnderMouse = nullptr;
    bool isDragging = false;
    std::optional<ScrollLock> scrollLock;

    JUCE_DECLARE_NON_COPYABLE (ContentComponent)
};

//==================================================================================================
class MTreeView::MTreeViewport final : public juce::Viewport, private juce::AsyncUpdater
{
public:
    explicit MTreeViewport (MTreeView& tree)
        : owner (tree)
    {
    }

    // The cast holds because MTreeView's constructor sets a ContentComponent as the viewed
    // component. Before that the result is null, which refreshContent allows for.
    ContentComponent* getContent() const noexcept { return static_cast<ContentComponent*> (getViewedComponent()); }

    // Requests made before the deferred pass runs merge into one, and the last one decides the
    // view position: a call without one discards a position still waiting. With async false the
    // pass runs before this returns.
    void recalculatePositions (bool async, std::optional<juce::Point<int>> viewPosition)
    {
        needsRecalculating = true;
        pendingViewPosition = viewPosition;
        if (async)
            triggerAsyncUpdate();
        else
            handleAsyncUpdate();
    }

    // The tree takes every key, so the viewport never scrolls by key.
    bool keyPressed (const juce::KeyPress& key) override
    {
        if (owner.keyPressed (key))
            return true;
        return juce::Viewport::keyPressed (key);
    }

    void visibleAreaChanged (const juce::Rectangle<int>& newVisibleArea) override
    {
        // Rows are as wide as the tree and there is no sideways scroll bar to bring the view back,
        // so nothing (a drag's auto-scroll included) may leave it scrolled sideways.
        if (newVisibleArea.getX() != 0)
        {
            // Moving the view back calls this method again with x 0, and that call does the
            // refresh, so this one can return.
            setViewPosition (0, newVisibleArea.getY());
            return;
        }
        // lastViewX starts at -1, so the first call counts as a sideways change and asks for a
        // full layout. Later calls, with x still 0, only update the rows.
        const auto scrolledSideways = newVisibleArea.getX() != lastViewX;
        lastViewX = newVisibleArea.getX();
        refreshContent (scrolledSideways);
        // Scrolling changes which rows exist, so accessibility clients are told. The flag and the
        // deferred update turn many scroll steps into one notification.
        structureChanged = true;
        triggerAsyncUpdate();
    }

private:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override
    {
        return createIgnoredAccessibilityHandler (*this);
    }

    void handleAsyncUpdate() override
    {
        if (std::exchange (structureChanged, false))
            if (auto* handler = owner.getAccessibilityHandler())
                handler->notifyAccessibilityEvent (juce::AccessibilityEvent::structureChanged);

        // An update triggered by scrolling alone ends here, since item positions do not depend on
        // the scroll position.
        if (!needsRecalculating)
            return;

        if (auto* root = owner.rootItem)
        {
            // A hidden root is placed above the content, so its first child lands at y 0. With a
            // root 24 high and a total height of 240, startY is -24 and the content becomes 216
            // high.
            const auto startY = owner.rootItemVisible ? 0 : -root->getItemHeight();
            // Has to come before the sizing and the row update below, which both use the positions
            // and totals it works out.
            root->updatePositions (startY);
            getContent()->setSize (std::max (getMaximumVisibleWidth(), root->getTotalWidth() + 50),
                                   root->getTotalHeight() + startY);
        }
        else
        {
            // With no root there are no visible items either, so the refresh below removes the
            // rows.
            getContent()->setSize (0, 0);
        }
        refreshContent (false);
        // Scrolling waits until the content has its new size; before that the position would be
        // limited to the old extent.
        if (const auto position = std::exchange (pendingViewPosition, std::nullopt))
            setViewPosition (*position);
        needsRecalculating = false;
    }

    void refreshContent (bool relayout)
    {
        if (auto* content = getContent())
        {
            // A relayout goes through the content's resized and so asks for a full deferred pass,
            // while the other branch updates the rows at once from the positions already known.
            if (relayout)
                content->resized();
            else
                content->updateRows();
        }
        repaint();
    }

    MTreeView& owner;
    int lastViewX = -1;
    bool structureChanged = false, needsRecalculating = false;
    std::optional<juce::Point<int>> pendingViewPosition;

    JUCE_DECLARE_NON_COPYABLE (MTreeViewport)
};

//==================================================================================================
// Where a drag at one position would land: the target item, the index among its children and
// the point (tree coordinates) where the insertion marker goes.
struct MTreeView::InsertPoint
{
    // Starts from the row at the drag's height and picks one of three results: into that item,
    // before it, or after it or one of its ancestors. For the last two, item ends up as the parent
    // that receives the drop. It stays null when there is no target.
    InsertPoint (MTreeView& tree, const juce::StringArray& files, const SourceDetails& details)
        : point (details.localPosition)
        , item (tree.getItemAt (details.localPosition.y))
    {
        if (item == nullptr)
        {
            // Below the last row: the end of the root's children.
            if (auto* root = tree.getRootItem())
            {
                item = root;
                insertIndex = root->getNumSubItems();
                point = root->getItemPosition (true).getBottomLeft() + juce::Point<int> (tree.getIndentSize(), 0);
            }
            return;
        }

        // Kept apart, because point.y is about to be replaced by the marker's position.
        const auto dropY = point.y;
        // Remembers the row that was hit, since item may move up to an ancestor below.
        const auto* rowItem = item;
        auto itemPos = item->getItemPosition (true);
        insertIndex = item->getIndexInParent();
        point.y = itemPos.getY();
        const auto isInterested = [&] (MTreeViewItem& candidate) {
            // An empty file list means the drag comes from inside the application; handleDrag and
            // handleDrop follow the same rule.
            return files.isEmpty() ? candidate.isInterestedInDragSource (details)
                                   : candidate.isInterestedInFileDrag (files);
        };
        const auto targetItself = [&]
        {
            insertIndex = 0;
            // The item's own row: an open item's position spans its sub-items too.
            point = { itemPos.getX() + tree.getIndentSize(), itemPos.getY() + item->getItemHeight() };
        };

        // The middle half of a closed or childless row means "into this item". For a row at y 100
        // and 24 high, a quarter is 6, so y 107 to 117 qualifies and the strips above and below go
        // on to mean before or after.
        if (item->getNumSubItems() == 0 || !item->isOpen())
        {
            const auto quarter = itemPos.getHeight() / 4;
            if (isInterested (*item) && dropY > itemPos.getY() + quarter && dropY < itemPos.getBottom() - quarter)
            {
                targetItself();
                return;
            }
        }

        // An open item's centre includes its sub-items. At y 100 with five more rows of 24 below
        // it, the centre is 172, so a drop anywhere on its own row counts as before it.
        if (dropY > itemPos.getCentreY())
        {
            point.y += item->getItemHeight();
            // After a last sibling, the pointer's x chooses the level. With lefts at 60, 40 and 20
            // and the pointer at x 30, the climb goes from 60 to 40 to 20 and stops there,
            // provided each item left behind is a last sibling. The grandparent test keeps it from
            // reaching the root.
            while (item->isLastOfSiblings() && item->getParentItem() != nullptr &&
                   item->getParentItem()->getParentItem() != nullptr && point.x <= itemPos.getX())
            {
                item = item->getParentItem();
                itemPos = item->getItemPosition (true);
                insertIndex = item->getIndexInParent();
            }
            ++insertIndex;
        }

        point.x = itemPos.getX();

        // A hidden root has no row to drop on: a drop on a top-level row (the open presets root
        // with its folders) that would go to it goes into that row's item, when the item takes it.
        if (auto* parent = item->getParentItem(); item == rowItem && parent != nullptr &&
                                                  parent == tree.getRootItem() && !tree.isRootItemVisible() &&
                                                  isInterested (*item))
        {
            targetItself();
            return;
        }
        // The index counts among this parent's children. A visible root has no parent, so a drop
        // before or after it ends up with no target.
        item = item->getParentItem();
    }

    juce::Point<int> point;
    MTreeViewItem* item = nullptr;
    int insertIndex = 0;
};

// A ring with a line to the right: where a drop would be inserted.
class MTreeView::InsertPointHighlight final : public juce::Component
{
public:
    InsertPointHighlight()
    {
        setSize (100, 12);
        setAlwaysOnTop (true);
        // Letting the mouse through keeps the marker from becoming the component under the pointer
        // in place of the tree.
        setInterceptsMouseClicks (false, false);
    }

    void setTargetPosition (const InsertPoint& insertPoint, int viewWidth)
    {
        // Kept for handleDrag, which compares them to see whether the target has changed.
        lastItem = insertPoint.item;
        lastIndex = insertPoint.insertIndex;
        const auto h = getHeight();
        const auto left = insertPoint.point.x - h / 2;
        // Centres the ring on the insertion point and runs the line to the right edge of the view.
        // For a point at (40, 96) and a view 300 wide, the bounds are x 34, y 90, 266 wide and 12
        // high.
        setBounds (left, insertPoint.point.y - h / 2, viewWidth - left, h);
    }

    void paint (juce::Graphics& g) override
    {
        const auto h = (float)getHeight();
        juce::Path marker;
        // With a height of 12 the ring spans 2 to 10 and the line starts at its right edge,
        // halfway down. The inset leaves room for the 2 pixel stroke.
        marker.addEllipse (2.0f, 2.0f, h - 4.0f, h - 4.0f);
        marker.startNewSubPath (h - 2.0f, h * 0.5f);
        marker.lineTo ((float)getWidth(), h * 0.5f);
        g.setColour (findColour (juce::TreeView::dragAndDropIndicatorColourId, true));
        g.strokePath (marker, juce::PathStrokeType (2.0f));
    }

    MTreeViewItem* lastItem = nullptr;
    int lastIndex = 0;

private:
    JUCE_DECLARE_NON_COPYABLE (InsertPointHighlight)
};

// A rounded frame round the row of the item a drop would go into.
class MTreeView::TargetGroupHighlight final : public juce::Component
{
public:
    TargetGroupHighlight()
    {
        setAlwaysOnTop (true);
        setInterceptsMouseClicks (false, false);
    }

    void setTargetPosition (const MTreeViewItem& item)
    {
        // The height is limited to the item's own row, because an open item's position also covers
        // its sub-items.
        setBounds (item.getItemPosition (true).withHeight (std::max (0, item.getItemHeight())));
    }

    void paint (juce::Graphics& g) override
    {
        g.setColour (findColour (juce::TreeView::dragAndDropIndicatorColourId, true));
        // The stroke is centred on its outline, so pulling the frame in by 1 keeps all of its 2
        // pixels inside the bounds.
        g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (1.0f), 3.0f, 2.0f);
    }

private:
    JUCE_DECLARE_NON_COPYABLE (TargetGroupHighlight)
};

//==================================================================================================
MTreeView::MTreeView (const juce::String& treeName)
    : juce::Component (treeName)
{
    viewport = std::make_unique<MTreeViewport> (*this);
    addAndMakeVisible (*viewport);
    // The viewport takes ownership of the content component and deletes it.
    viewport->setViewedComponent (new ContentComponent (*this));
    setWantsKeyboardFocus (true);
    setFocusContainerType (FocusContainerType::focusContainer);
}

MTreeView::~MTreeView()
{
    // The tree does not own the root. It only detaches it here, so the items keep no pointer to a
    // destroyed view; deleting the root is up to the caller or deleteRootItem.
    if (rootItem != nullptr)
        rootItem->setOwnerView (nullptr);
}

MTreeView::ContentComponent* MTreeView::getContentComponent() const noexcept
{
    return viewport->getContent();
}

void MTreeView::itemBeingDeleted (const MTreeViewItem* item)
{
    getContentComponent()->itemBeingDeleted (item);
}

juce::Viewport* MTreeView::getViewport() const noexcept
{
    return viewport.get();
}

// The old root is detached but not deleted. An item can be the root of one tree at a time, so a
// new root that is already in another view is first taken out of that one.
void MTreeView::setRootItem (MTreeViewItem* newRootItem)
{
    if (rootItem == newRootItem)
        return;
    if (newRootItem != nullptr && newRootItem->ownerView != nullptr)
        newRootItem->ownerView->setRootItem (nullptr);
    if (rootItem != nullptr)
        rootItem->setOwnerView (nullptr);

    rootItem = newRootItem;
    if (rootItem != nullptr)
    {
        rootItem->setOwnerView (this);
        // A hidden root has no button to open it with, and its sub-items are listed only while it
        // is open, so it is opened whatever the default.
        if (defaultOpenness || !rootItemVisible)
        {
            // Closing and opening again lets the root fill itself.
            rootItem->setOpen (false);
            rootItem->setOpen (true);
        }
    }
    // Done at once rather than deferred, so that rows for the old root's items, save one being
    // dragged, are dropped before deleteRootItem goes on to delete those items.
    viewport->recalculatePositions (false, std::nullopt);
}

void MTreeView::deleteRootItem()
{
    // Takes hold of the root first and deletes it on leaving, after setRootItem has detached it.
    // With no root, both steps do nothing.
    std::unique_ptr<MTreeViewItem> oldRoot (rootItem);
    setRootItem (nullptr);
}

void MTreeView::setRootItemVisible (bool shouldBeVisible)
{
    rootItemVisible = shouldBeVisible;
    if (rootItem != nullptr && (defaultOpenness || !rootItemVisible))
    {
        rootItem->setOpen (false);
        rootItem->setOpen (true);
    }
    updateVisibleItems();
}

void MTreeView::setDefaultOpenness (bool isOpenByDefault)
{
    if (defaultOpenness == isOpenByDefault)
        return;
    defaultOpenness = isOpenByDefault;
    updateVisibleItems();
}

void MTreeView::setIndentSize (int newIndentSize)
{
    if (indentSize == newIndentSize)
        return;
    indentSize = newIndentSize;
    resized();
}

int MTreeView::getIndentSize() const noexcept
{
    // A negative size stands for the default of 8.
    return indentSize >= 0 ? indentSize : 8;
}

int MTreeView::getNumRowsInTree() const
{
    if (rootItem == nullptr)
        return 0;
    // The root counts its own row even when hidden: a hidden root with five rows below it reports
    // 6, and the result is 5.
    return rootItem->getNumRows() - (rootItemVisible ? 0 : 1);
}

MTreeViewItem* MTreeView::getItemOnRow (int row) const
{
    if (rootItem == nullptr || row < 0)
        return nullptr;
    // Row numbers given by callers leave out a hidden root, so row 0 is then the root's row 1.
    return rootItem->getItemOnRow (rootItemVisible ? row : row + 1);
}

// Only the height matters. Rows start at x 0 and the conversion to content coordinates takes in
// the scroll position. Null means no row there, for instance below the last item.
MTreeViewItem* MTreeView::getItemAt (int yInTree) const
{
    auto* content = getContentComponent();
    if (auto* row = content->getRowAt (content->getLocalPoint (this, juce::Point<int> (0, yInTree))))
        return &row->getItem();
    return nullptr;
}

MTreeViewItem* MTreeView::getSelectedItem (int index) const
{
    if (rootItem == nullptr || index < 0)
        return nullptr;
    return rootItem->getSelectedItemWithIndex (index);
}

juce::Component* MTreeView::getItemComponent (const MTreeViewItem* item) const
{
    return getContentComponent()->getRowFor (item);
}

void MTreeView::moveSelectedRow (int delta)
{
    const auto numRows = getNumRowsInTree();
    if (numRows < 1)
        return;

    // Without a selection the count starts at row 0, so a delta of 1 leads to row 1.
    auto row = 0;
    if (auto* first = getSelectedItem (0))
        row = first->getRowNumberInTree();
    row = juce::jlimit (0, numRows - 1, row + delta);

    // Rows that cannot be selected are skipped in the direction of travel. At either end the limit
    // gives the same row again, and the loop stops with the selection unchanged.
    while (auto* item = getItemOnRow (row))
    {
        if (item->canBeSelected())
        {
            item->setSelected (true, true);
            scrollToKeepItemVisible (item);
            return;
        }
        const auto next = juce::jlimit (0, numRows - 1, row + (delta < 0 ? -1 : 1));
        if (next == row)
            return;
        row = next;
    }
}

void MTreeView::moveByPages (int numPages)
{
    auto* current = getSelectedItem (0);
    if (current == nullptr)
        return;

    // A page is the tree's height less the current item's, which keeps some context in view. From
    // y 48 in a tree 240 high with rows of 24, one page down aims at 264, which takes the
    // selection from row 2 to row 11.
    const auto targetY = current->y + numPages * (getHeight() - current->totalHeight);
    auto currentRow = current->getRowNumberInTree();
    for (;;)
    {
        moveSelectedRow (numPages);
        current = getSelectedItem (0);
        if (current == nullptr)
            return;
        if ((numPages < 0 && current->y <= targetY) || (numPages > 0 && current->y >= targetY))
            return;
        const auto newRow = current->getRowNumberInTree();
        // The selection did not move, so the end of the tree is reached; without this test the
        // loop would never finish.
        if (newRow == currentRow)
            return;
        currentRow = newRow;
    }
}

// Returns false when there was nothing to toggle: no selection, or an item without sub-items.
bool MTreeView::toggleOpenSelectedItem()
{
    auto* first = getSelectedItem (0);
    if (first == nullptr || !first->mightContainSubItems())
        return false;
    first->setOpen (!first->isOpen());
    return true;
}

void MTreeView::scrollToKeepItemVisible (const MTreeViewItem* item)
{
    if (item == nullptr || item->ownerView != this)
        return;
    updateVisibleItems();

    // An item inside a closed branch has no row, so its topmost closed ancestor is scrolled to
    // instead.
    const auto* shown = item->getTopmostClosedAncestorOrSelf();
    const auto viewTop = viewport->getViewPositionY();
    // Scrolls no further than needed. With a view from 100 to 300, an item at y 60 moves the top
    // to 60, one at y 310 and 24 high moves it to 134, and one fully in view moves nothing.
    if (shown->y < viewTop)
        viewport->setViewPosition (viewport->getViewPositionX(), shown->y);
    else if (shown->y + shown->itemHeight > viewTop + viewport->getViewHeight())
        viewport->setViewPosition (viewport->getViewPositionX(),
                                   shown->y + shown->itemHeight - viewport->getViewHeight());
}

// Keeps only a pointer, so the theme has to outlive its use here. With null the scroll bars keep
// their colours and the frame falls back to light grey.
void MTreeView::setTheme (PhosphorTheme* newTheme)
{
    theme = newTheme;
    if (theme == nullptr)
        return;

    // Worked out once, so a later change inside the theme reaches the scroll bars only through
    // another call. The frame, in contrast, asks the theme at each paint.
    const auto thumb = theme->getColour (0.7f);
    const auto track = theme->getBackgroundColour().brighter (0.1f).withAlpha ((juce::uint8)102);
    for (auto* component : std::initializer_list<juce::Component*> { viewport.get(), &viewport->getVerticalScrollBar(),
                                                                     &viewport->getHorizontalScrollBar() })
    {
        component->setColour (juce::ScrollBar::thumbColourId, thumb);
        component->setColour (juce::ScrollBar::trackColourId, track);
    }
}

void MTreeView::updateVisibleItems (std::optional<juce::Point<int>> viewPosition)
{
    viewport->recalculatePositions (true, viewPosition);
}

//==================================================================================================
void MTreeView::enablementChanged()
{
    repaint();
}

void MTreeView::paint (juce::Graphics&)
{
    // Transparent: the panel behind shows through.
}

void MTreeView::paintOverChildren (juce::Graphics& g)
{
    const auto frame = theme != nullptr ? theme->getColour (0.7f) : juce::Colours::lightgrey;
    g.setColour (frame.withAlpha ((juce::uint8)128));
    // Wider than the tree, so that only the top, left and bottom edges show.
    g.drawRect (0, 0, (int)((float)getWidth() * 1.1f), getHeight(), 1);
}

// The tree does no navigation of its own here; that is left to onKeyPress. The key counts as used
// even when no handler is set, so it does not travel on to parent components.
bool MTreeView::keyPressed (const juce::KeyPress& key)
{
    if (onKeyPress)
        onKeyPress (key);
    return true;
}

void MTreeView::resized()
{
    viewport->setBounds (getLocalBounds());
    updateVisibleItems();
}

void MTreeView::colourChanged()
{
    setOpaque (findColour (juce::TreeView::backgroundColourId).isOpaque());
    repaint();
}

//==================================================================================================
// Every drag is followed; whether a drop is taken is up to the item under it.
bool MTreeView::isInterestedInFileDrag (const juce::StringArray&)
{
    return true;
}

void MTreeView::fileDragEnter (const juce::StringArray& files, int x, int y)
{
    fileDragMove (files, x, y);
}

void MTreeView::fileDragMove (const juce::StringArray& files, int x, int y)
{
    // Wraps the position in the same details an item drag has, with an empty description, so both
    // kinds share handleDrag. The file list tells them apart.
    handleDrag (files, SourceDetails (juce::var(), this, { x, y }));
}

void MTreeView::fileDragExit (const juce::StringArray&)
{
    hideDragHighlight();
}

void MTreeView::filesDropped (const juce::StringArray& files, int x, int y)
{
    handleDrop (files, SourceDetails (juce::var(), this, { x, y }));
}

bool MTreeView::isInterestedInDragSource (const SourceDetails&)
{
    return true;
}

void MTreeView::itemDragEnter (const SourceDetails& details)
{
    itemDragMove (details);
}

void MTreeView::itemDragMove (const SourceDetails& details)
{
    handleDrag ({}, details);
}

void MTreeView::itemDragExit (const SourceDetails&)
{
    hideDragHighlight();
}

void MTreeView::itemDropped (const SourceDetails& details)
{
    handleDrop ({}, details);
}

void MTreeView::handleDrag (const juce::StringArray& files, const SourceDetails& details)
{
    // Scrolls when the pointer is within 20 pixels of an edge. This comes before the insert point
    // is worked out, because scrolling changes which row lies under the pointer.
    const auto scrolled = viewport->autoScroll (details.localPosition.x, details.localPosition.y, 20, 10);
    const InsertPoint insertPoint (*this, files, details);
    if (insertPoint.item == nullptr)
    {
        hideDragHighlight();
        return;
    }

    const auto alreadyShown = dragInsertPointHighlight != nullptr &&
                              dragInsertPointHighlight->lastItem == insertPoint.item &&
                              dragInsertPointHighlight->lastIndex == insertPoint.insertIndex;
    // With an unchanged target there is nothing to move and no need to ask the item again. After a
    // scroll the marker has to be placed anew, since its coordinates are relative to the tree.
    if (alreadyShown && !scrolled)
        return;

    // The question goes to the item that would receive the drop, which is often the parent of the
    // row under the pointer.
    const auto interested = files.isEmpty() ? insertPoint.item->isInterestedInDragSource (details)
                                            : insertPoint.item->isInterestedInFileDrag (files);
    if (interested)
        handleDragMove (insertPoint);
    else
        hideDragHighlight();
}

void MTreeView::handleDragMove (const InsertPoint& insertPoint)
{
    // Repeats the drag callbacks every 100 ms while the pointer rests, so that scrolling at an
    // edge goes on.
    beginDragAutoRepeat (100);
    // The two highlights are created and removed together, so testing one is enough.
    if (dragInsertPointHighlight == nullptr)
    {
        dragInsertPointHighlight = std::make_unique<InsertPointHighlight>();
        dragTargetGroupHighlight = std::make_unique<TargetGroupHighlight>();
        addAndMakeVisible (*dragInsertPointHighlight);
        addAndMakeVisible (*dragTargetGroupHighlight);
    }
    dragInsertPointHighlight->setTargetPosition (insertPoint, viewport->getViewWidth());
    dragTargetGroupHighlight->setTargetPosition (*insertPoint.item);
}

void MTreeView::hideDragHighlight() noexcept
{
    // This also forgets the last target, so the next drag position is judged afresh.
    dragInsertPointHighlight.reset();
    dragTargetGroupHighlight.reset();
}

void MTreeView::handleDrop (const juce::StringArray& files, const SourceDetails& details)
{
    hideDragHighlight();
    // Worked out again from the drop position by the same rules as the marker.
    const InsertPoint insertPoint (*this, files, details);
    auto* target = insertPoint.item;
    if (target == nullptr)
        return;

    if (!files.isEmpty())
    {
        // The item is asked once more, and the drop is silently ignored if it declines.
        if (target->isInterestedInFileDrag (files))
            target->filesDropped (files, insertPoint.insertIndex);
    }
    else if (target->isInterestedInDragSource (details))
    {
        target->itemDropped (details, insertPoint.insertIndex);
    }
}

//==================================================================================================
std::unique_ptr<juce::AccessibilityHandler> MTreeView::createAccessibilityHandler()
{
    // Describes the tree to assistive tools as a table with one column, whose rows are the rows
    // shown when everything is scrolled through, not just those with components.
    class TableInterface final : public juce::AccessibilityTableInterface
    {
    public:
        explicit TableInterface (MTreeView& treeToExpose)
            : tree (treeToExpose)
        {
        }

        int getNumRows() const override { return tree.getNumRowsInTree(); }
        int getNumColumns() const override { return 1; }
        const juce::AccessibilityHandler* getHeaderHandler() const override { return nullptr; }
        const juce::AccessibilityHandler* getCellHandler (int, int) const override { return nullptr; }

        const juce::AccessibilityHandler* getRowHandler (int row) const override
        {
            // A row scrolled out of view has no component, and an invalid row number gives no
            // item; both end in null.
            if (auto* rowComponent = tree.getItemComponent (tree.getItemOnRow (row)))
                return rowComponent->getAccessibilityHandler();
            return nullptr;
        }

        juce::Optional<Span> getRowSpan (const juce::AccessibilityHandler& handler) const override
        {
            if (const auto* item = findItem (handler))
                return Span { item->getRowNumberInTree(), 1 };
            return juce::nullopt;
        }

        juce::Optional<Span> getColumnSpan (const juce::AccessibilityHandler&) const override { return Span { 0, 1 }; }

        void showCell (const juce::AccessibilityHandler& handler) const override
        {
            // A handler from outside the tree gives a null item, which the scroll call ignores.
            tree.scrollToKeepItemVisible (findItem (handler));
        }

    private:
        // The row the handler's component belongs to. A handler from outside the tree (its
        // chain of parents ends before reaching the tree) has none.
        const MTreeViewItem* findItem (const juce::AccessibilityHandler& handler) const
        {
            auto* content = tree.getContentComponent();
            // The handler may belong to an item's custom component, so the search climbs from
            // there until it meets a row.
            for (auto* c = &handler.getComponent(); c != nullptr && c != &tree; c = c->getParentComponent())
                if (auto* item = content->getItemForRow (c))
                    return item;
            return nullptr;
        }

        MTreeView& tree;
    };

    return std::make_unique<juce::AccessibilityHandler> (
        *this, juce::AccessibilityRole::tree, juce::AccessibilityActions {},
        juce::AccessibilityHandler::Interfaces { std::make_unique<TableInterface> (*this) });
}
