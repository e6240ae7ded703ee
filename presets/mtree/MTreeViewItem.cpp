/*
 * Turns folders into the rows of a tree: an item stands for one folder and lists its subfolders
 * from disk as child items when it changes from closed to open. Opening and closing go through
 * setOpenness, which asks the view for a new layout and then calls itemOpennessChanged to refill
 * the children. Selecting an item hands its folder to the onSelect callback, while drops are
 * judged and carried out by PresetTreeModel, whose result decides whether the tree is rebuilt and
 * a warning shown. A parent owns its children through subItems, and the links to parent and view
 * are plain pointers. Positions hold only after updatePositions has run.
 */
#include "presets/mtree/MTreeViewItem.h"

#include "editor/PhosphorTheme.h"
#include "platform/PlatformFiles.h"
#include "presets/DefaultTypefaceFont.h"
#include "presets/PresetLibrary.h"
#include "presets/mtree/FavoritesTreeItem.h"
#include "presets/mtree/MTreeView.h"

namespace
{
const juce::String presetsRootLabel { "Presets" };

bool isShiftHeld()
{
    return juce::ModifierKeys::currentModifiers.isShiftDown();
}

// The call is posted because rows may still be changing when it is asked for; the SafePointer
// turns null if the component is deleted before the message runs.
void resizeLater (juce::Component* component)
{
    if (component == nullptr)
        return;
    juce::MessageManager::callAsync (
        [safe = juce::Component::SafePointer<juce::Component> (component)]
        {
            if (safe != nullptr)
                safe->resized();
        });
}

// Rebuilds the second child of the root from disk, then opens, selects and scrolls to the item
// whose folder has the given path. Every item below that child is deleted on the way, so this must
// not run from inside a method of one of them.
void refreshTree (MTreeView& tree, const juce::String& targetPath)
{
    const juce::Component::SafePointer<juce::Component> parent (tree.getParentComponent());
    auto* root = tree.getRootItem();
    if (root != nullptr && root->getNumSubItems() > 1)
    {
        if (auto* presetsItem = root->getSubItem (1))
        {
            // Taken before the forced opening, so it records how the folders stood until now. It
            // is null when there is nothing that differs from the default openness.
            const auto state = presetsItem->getOpennessState();
            presetsItem->setOpen (true);
            presetsItem->clearSubItems();
            // Called by hand because setOpen does nothing on an item that is already open, and the
            // list just cleared would stay empty.
            presetsItem->itemOpennessChanged (true);
            presetsItem->treeHasChanged();
            if (auto* target = MTreeViewItem::findFolderItem (presetsItem, targetPath))
            {
                target->setOpen (true);
                target->setSelected (true, true);
                tree.scrollToKeepItemVisible (target);
            }
            // The search opens the closed folders it passes. Restoring comes last so that those
            // without a recorded state go back to the default openness.
            if (state != nullptr)
                presetsItem->restoreOpennessState (*state);
        }
    }
    if (parent != nullptr)
        parent->resized();
}
} // namespace

// The box is shown asynchronously, so a drop handler that calls this returns before the user has
// answered.
std::function<void (const juce::String&, const juce::String&)> MTreeViewItem::showWarning =
    [] (const juce::String& title, const juce::String& text)
{
    juce::AlertWindow::showAsync (
        juce::MessageBoxOptions::makeOptionsOk (juce::MessageBoxIconType::WarningIcon, title, text), nullptr);
};

// Only stores its arguments; the subfolders are not listed until the item is opened.
MTreeViewItem::MTreeViewItem (const juce::File& folderToShow, std::function<void (const juce::File&)> onSelectFolder)
    : folder (folderToShow)
    , onSelect (std::move (onSelectFolder))
{
}

MTreeViewItem::~MTreeViewItem()
{
    // ownerView must be null or point to a live view here, since it is called without any further
    // check.
    if (ownerView != nullptr)
        ownerView->itemBeingDeleted (this);
    // Children go first, each already cut loose from this half-destroyed parent.
    deleteAllSubItems();
}

//==================================================================================================
bool MTreeViewItem::mightContainSubItems()
{
    // Asks the disk and not subItems, so a closed folder whose children were never listed can
    // still show its open/close button.
    return PresetTreeModel::hasVisibleSubFolder (folder);
}

// The full path also serves as the id under which getOpennessState records an item and
// restoreOpennessState finds it again.
juce::String MTreeViewItem::getUniqueName() const
{
    return folder.getFullPathName();
}

// Closing keeps the children, but opening deletes and lists them anew. Pointers to old children
// are dangling afterwards, and the openness and selection below them are lost unless the caller
// saves them.
void MTreeViewItem::itemOpennessChanged (bool isNowOpen)
{
    if (!isNowOpen)
        return;

    // The favourites node is spared by its unique name alone: a real folder called "FAV" is
    // re-listed from disk like any other.
    for (int i = subItems.size(); --i >= 0;)
        if (subItems.getUnchecked (i)->getUniqueName() != FavoritesTreeItem::uniqueName)
            removeSubItem (i);

    // Each child gets a copy of the same callback, so a selection at any depth reports to the same
    // place.
    for (const auto& subFolder : PresetTreeModel::visibleSubFolders (folder))
        addSubItem (new MTreeViewItem (subFolder, onSelect));

    // The preset manager sizes the new rows when it lays itself out.
    if (ownerView != nullptr)
        resizeLater (ownerView->getParentComponent());

    if (subItems.size() > 1)
    {
        // Only the pointers change places, so the items themselves stay valid. The row order is
        // now different, hence the further layout request.
        std::stable_sort (subItems.begin(), subItems.end(),
                          [] (const MTreeViewItem* a, const MTreeViewItem* b)
                          { return PresetTreeModel::folderSortsBefore (a->folder, b->folder); });
        treeHasChanged();
    }
}

// updatePositions and addSubItem assign this result back to itemWidth, so here the width stays as
// it was. A negative width means that the row fills the view.
int MTreeViewItem::getItemWidth() const
{
    return itemWidth;
}

bool MTreeViewItem::canBeSelected() const
{
    return true;
}

std::unique_ptr<juce::Component> MTreeViewItem::createItemComponent()
{
    return nullptr;
}

// Expects the origin already moved to the item's indent, as draw does. With an indent of 20 and a
// height of 25, the font is 20 high, the vertical line stands at x 10 and the text starts at x 25.
// An item without a view uses indent 0 and white.
void MTreeViewItem::paintItem (juce::Graphics& g, int width, int height)
{
    const auto indent = ownerView != nullptr ? ownerView->getIndentSize() : 0;
    const auto* theme = ownerView != nullptr ? ownerView->getTheme() : nullptr;
    const auto colour = theme != nullptr ? theme->getColour (0.85f) : juce::Colours::white;

    g.setFont (defaultTypefaceFont ((float)height * 0.8f));
    // The cast to int drops the fraction, so an indent of 15 puts the line at x 7 and not at 7.5.
    const auto lineX = (float)(int)((float)indent * 0.5f);
    g.setColour (colour.withAlpha ((juce::uint8)102));
    g.drawLine (lineX, 0.0f, lineX, (float)height);

    g.setColour (colour);
    g.drawText (getLabel(),
                juce::Rectangle<float> ((float)(indent + 5), 0.0f, (float)std::max (width, 0), (float)height),
                juce::Justification::centredLeft, true);
}

// Like the two line-drawing methods below, this uses ownerView unchecked; draw has tested it
// before calling them.
void MTreeViewItem::paintOpenCloseButton (juce::Graphics& g, const juce::Rectangle<float>& area,
                                          juce::Colour backgroundColour, bool isMouseOver)
{
    ownerView->getLookAndFeel().drawTreeviewPlusMinusBox (g, area, backgroundColour, isOpen(), isMouseOver);
}

void MTreeViewItem::paintHorizontalConnectingLine (juce::Graphics& g, const juce::Line<float>& line)
{
    g.setColour (ownerView->findColour (juce::TreeView::linesColourId));
    g.drawLine (line);
}

void MTreeViewItem::paintVerticalConnectingLine (juce::Graphics& g, const juce::Line<float>& line)
{
    g.setColour (ownerView->findColour (juce::TreeView::linesColourId));
    g.drawLine (line);
}

bool MTreeViewItem::customComponentUsesTreeViewMouseHandler() const
{
    return false;
}

// Clears the siblings first, this item included if it was selected, so setSelected below sees a
// real change and sends its notifications even on a repeated click. The folder is then reported by
// itemSelectionChanged and again at the end, so onSelect must cope with the same folder twice.
void MTreeViewItem::itemClicked (const juce::MouseEvent&)
{
    if (parentItem != nullptr)
    {
        for (auto* sibling : parentItem->subItems)
        {
            if (!sibling->selected)
                continue;
            sibling->selected = false;
            if (ownerView != nullptr)
            {
                ownerView->repaint();
                if (auto* treeHandler = ownerView->getAccessibilityHandler())
                    treeHandler->notifyAccessibilityEvent (juce::AccessibilityEvent::rowSelectionChanged);
            }
            sibling->itemSelectionChanged (false);
        }
    }
    else if (ownerView != nullptr && ownerView->getRootItem() != nullptr)
    {
        // An item without a parent has no siblings to go through, so the whole tree is deselected,
        // with no item spared.
        ownerView->getRootItem()->deselectAllRecursively (nullptr);
    }

    setSelected (true, true);
    reportFolder();
}

void MTreeViewItem::itemDoubleClicked (const juce::MouseEvent&)
{
    if (mightContainSubItems())
        setOpen (!isOpen());
}

// Losing the selection is not reported; the callback hears only of the folder that gains it.
void MTreeViewItem::itemSelectionChanged (bool isNowSelected)
{
    if (isNowSelected)
        reportFolder();
}

void MTreeViewItem::ownerViewChanged (MTreeView*) {}

juce::String MTreeViewItem::getTooltip()
{
    return {};
}

juce::String MTreeViewItem::getAccessibilityName()
{
    // An item without a label (the super root) is named by its tooltip, else by its unique name;
    // the position in the tree is the last resort.
    if (const auto label = getLabel(); label.isNotEmpty())
        return label;
    if (const auto tooltip = getTooltip(); tooltip.isNotEmpty())
        return tooltip;
    if (const auto name = getUniqueName(); name.isNotEmpty())
        return name;
    return "Level " + juce::String (getDepth()) + " row " + juce::String (getIndexInParent());
}

juce::var MTreeViewItem::getDragSourceDescription()
{
    return PresetTreeModel::folderDragDescription (folder, isPresetsRoot);
}

bool MTreeViewItem::isInterestedInFileDrag (const juce::StringArray& files)
{
    return PresetTreeModel::acceptsOutsideFiles (getDropTarget(), files);
}

// The insert index is not used: whatever is dropped goes into this item's folder.
void MTreeViewItem::filesDropped (const juce::StringArray& files, int)
{
    // The refresh and the warning are independent, so one drop can lead to both. The tree is up to
    // date before the warning is asked for.
    const auto result = PresetTreeModel::importOutsideFiles (getDropTarget(), files);
    if (result.refreshDue)
        refreshNow();
    if (result.hasWarning())
        showWarning (result.warningTitle, result.warningText);
}

bool MTreeViewItem::isInterestedInDragSource (const juce::DragAndDropTarget::SourceDetails& details)
{
    return PresetTreeModel::acceptsDragDescription (getDropTarget(), details.description, isShiftHeld());
}

void MTreeViewItem::itemDropped (const juce::DragAndDropTarget::SourceDetails& details, int)
{
    // Shift is read again at the moment of the drop, so its state then counts and not the one
    // during the drag.
    const auto result = PresetTreeModel::dropDragDescription (getDropTarget(), details.description, isShiftHeld());
    if (result.refreshDue)
    {
        // Posted because refreshTree deletes the items below the presets node, possibly including
        // this one while its own method is still running. refreshNow can work at once since it
        // deletes only this item's children.
        postTreeRefresh (folder);
        reportFolder();
    }
    if (result.hasWarning())
        showWarning (result.warningTitle, result.warningText);
}

//==================================================================================================
juce::String MTreeViewItem::getLabel() const
{
    // The presets root shows a fixed label whatever its folder is called on disk.
    return isPresetsRoot ? presetsRootLabel : folder.getFileName();
}

PresetTreeModel::DropTarget MTreeViewItem::getDropTarget() const
{
    return { folder, PresetLibrary().presetsRoot, takesFolderDrops };
}

void MTreeViewItem::reportFolder() const
{
    if (onSelect)
        onSelect (folder);
}

// The message carries the path as a string and not this item, which may be deleted before the
// message runs.
void MTreeViewItem::postTreeRefresh (const juce::File& target) const
{
    if (ownerView == nullptr)
        return;
    juce::MessageManager::callAsync (
        [tree = juce::Component::SafePointer<MTreeView> (ownerView), path = target.getFullPathName()]
        {
            if (tree != nullptr)
                refreshTree (*tree, path);
        });
}

void MTreeViewItem::refreshNow()
{
    if (ownerView == nullptr)
        return;
    {
        // The inner scope matters: the old openness is restored at its closing brace, before the
        // item is opened for good below. The other way round, a recorded closed state would shut
        // it again.
        const OpennessRestorer restorer (*this);
        setOpen (true);
        clearSubItems();
        itemOpennessChanged (true);
    }
    treeHasChanged();
    setOpen (true);
    setSelected (true, true);
    ownerView->scrollToKeepItemVisible (this);
    if (auto* parent = ownerView->getParentComponent())
        parent->resized();
}

//==================================================================================================
MTreeViewItem* MTreeViewItem::findFolderItem (MTreeViewItem* item, const juce::String& path,
                                              const MTreeViewItem* except)
{
    if (item == nullptr)
        return nullptr;
    // The paths are compared as strings, so the one given must be in the form getFullPathName
    // returns. The excepted item cannot match, but its children are still searched.
    if (item != except && item->folder.getFullPathName() == path)
        return item;
    // Opening lists the subfolders from disk, so the search reaches folders never shown before.
    // Everything opened on the way stays open.
    if (!item->isOpen())
        item->setOpen (true);
    for (int i = 0; i < item->getNumSubItems(); ++i)
        if (auto* found = findFolderItem (item->getSubItem (i), path, except))
            return found;
    return nullptr;
}

// Takes ownership of the new item, which must not still belong to another parent, as it is not
// removed from there. Null is ignored.
void MTreeViewItem::addSubItem (MTreeViewItem* newItem, int insertPosition)
{
    if (newItem == nullptr)
        return;
    newItem->parentItem = nullptr;
    newItem->setOwnerView (ownerView);
    // The geometry is blank until the next layout pass calls updatePositions.
    newItem->y = 0;
    newItem->totalHeight = 0;
    newItem->itemWidth = newItem->getItemWidth();
    newItem->totalWidth = 0;
    newItem->parentItem = this;
    subItems.insert (insertPosition, newItem);
    treeHasChanged();
    // With a view that opens items by default, the new item counts as open without setOpenness
    // ever having run, so it has to be filled here. That repeats for its own children, down the
    // whole folder tree.
    if (newItem->isOpen())
        newItem->itemOpennessChanged (true);
}

void MTreeViewItem::removeSubItem (int index)
{
    // An index out of range gives null and is ignored.
    auto* child = subItems[index];
    if (child == nullptr)
        return;
    // Cut before the deletion so that nothing run by the child's destructor can walk up to this
    // parent.
    child->parentItem = nullptr;
    subItems.remove (index, true);
    treeHasChanged();
}

// Asks for one layout for the whole removal, and for none if there was nothing to remove. The
// destructor uses deleteAllSubItems instead, which leaves the view alone.
void MTreeViewItem::clearSubItems()
{
    if (subItems.isEmpty())
        return;
    deleteAllSubItems();
    treeHasChanged();
}

void MTreeViewItem::deleteAllSubItems()
{
    // Going backwards keeps the remaining indices valid as children are removed.
    for (int i = subItems.size(); --i >= 0;)
    {
        subItems.getUnchecked (i)->parentItem = nullptr;
        subItems.remove (i, true);
    }
}

MTreeViewItem* MTreeViewItem::getTopLevelItem() noexcept
{
    auto* item = this;
    while (item->parentItem != nullptr)
        item = item->parentItem;
    return item;
}

int MTreeViewItem::getIndexInParent() const noexcept
{
    return parentItem == nullptr ? 0 : parentItem->subItems.indexOf (this);
}

bool MTreeViewItem::isLastOfSiblings() const noexcept
{
    return parentItem == nullptr || parentItem->subItems.getLast() == this;
}

// The whole branch below a child has its new view before that child's ownerViewChanged is called.
// The item on which this is called first gets no such call itself.
void MTreeViewItem::setOwnerView (MTreeView* newOwner)
{
    ownerView = newOwner;
    for (auto* child : subItems)
    {
        child->setOwnerView (newOwner);
        child->ownerViewChanged (newOwner);
    }
}

//==================================================================================================
bool MTreeViewItem::isOpen() const noexcept
{
    // The default is looked up at each call, so an undecided item follows the view's setting;
    // without a view it counts as closed.
    if (openness == opennessDefault)
        return ownerView != nullptr && ownerView->defaultOpenness;
    return openness == opennessOpen;
}

void MTreeViewItem::setOpen (bool shouldBeOpen)
{
    setOpenness (shouldBeOpen ? opennessOpen : opennessClosed);
}

void MTreeViewItem::setOpenness (int newOpenness)
{
    // The effective state is compared, not the stored value. In a tree closed by default, going
    // from default to closed stores the new value but triggers neither a layout nor a refill.
    const auto wasOpen = isOpen();
    openness = newOpenness;
    if (isOpen() == wasOpen)
        return;
    // The layout runs on a later message-loop pass, so it already sees the children that the next
    // call lists.
    treeHasChanged();
    itemOpennessChanged (isOpen());
}

void MTreeViewItem::restoreToDefaultOpenness()
{
    setOpenness (opennessDefault);
}

// Childless items count too: one closed leaf is enough to make all its ancestors not fully open.
bool MTreeViewItem::isFullyOpen() const noexcept
{
    if (!isOpen())
        return false;
    for (auto* child : subItems)
        if (!child->isFullyOpen())
            return false;
    return true;
}

//==================================================================================================
void MTreeViewItem::setSelected (bool shouldBeSelected, bool deselectOtherItemsFirst)
{
    if (shouldBeSelected && !canBeSelected())
        return;
    // Done before the early return below, so selecting an item that is already selected still
    // clears the others.
    if (deselectOtherItemsFirst)
        getTopLevelItem()->deselectAllRecursively (this);
    if (shouldBeSelected == selected)
        return;

    // Set before anything is notified, so a handler that calls back in sees the new state, and a
    // repeated call returns early.
    selected = shouldBeSelected;
    if (ownerView != nullptr)
    {
        ownerView->repaint();
        if (selected)
            if (auto* row = ownerView->getItemComponent (this))
                if (auto* rowHandler = row->getAccessibilityHandler();
                    rowHandler != nullptr && !rowHandler->hasFocus (false))
                    rowHandler->grabFocus();
        if (auto* treeHandler = ownerView->getAccessibilityHandler())
            treeHandler->notifyAccessibilityEvent (juce::AccessibilityEvent::rowSelectionChanged);
    }
    itemSelectionChanged (shouldBeSelected);
}

// Also reaches items hidden below closed ones. Each goes through setSelected, so one that was
// selected gets its own change callback.
void MTreeViewItem::deselectAllRecursively (MTreeViewItem* itemToIgnore)
{
    if (this != itemToIgnore)
        setSelected (false, false);
    for (auto* child : subItems)
        child->deselectAllRecursively (itemToIgnore);
}

// Counts the index down through the selected items in depth-first order, this one first.
MTreeViewItem* MTreeViewItem::getSelectedItemWithIndex (int& index) noexcept
{
    // The index is shared by the whole recursion and drops by one at each selected item passed.
    // Starting at 1, the first selected item lowers it to 0 and the second is returned.
    if (selected && index-- == 0)
        return this;
    for (auto* child : subItems)
        if (auto* found = child->getSelectedItemWithIndex (index))
            return found;
    return nullptr;
}

//==================================================================================================
int MTreeViewItem::getRowNumberInTree() const noexcept
{
    if (parentItem == nullptr || ownerView == nullptr)
        return 0;
    // An item hidden by a closed parent has no row of its own and takes the parent's.
    if (!parentItem->isOpen())
        return parentItem->getRowNumberInTree();

    // With the parent on row 2 and two earlier siblings taking 1 and 3 rows, the result is 2 + 1 +
    // 1 + 3 = 7.
    auto row = parentItem->getRowNumberInTree() + 1;
    for (int i = parentItem->subItems.indexOf (this); --i >= 0;)
        row += parentItem->subItems.getUnchecked (i)->getNumRows();
    // The hidden root has no row of its own: its first child is row 0.
    if (parentItem->parentItem == nullptr && !ownerView->rootItemVisible)
        --row;
    return row;
}

// Counts from this item as row 0, whether or not the root is shown. With children of 1 and 3 rows,
// index 3 becomes 2 below this item, 1 after the first child, and so finds the second child's
// first child.
MTreeViewItem* MTreeViewItem::getItemOnRow (int index) noexcept
{
    if (index == 0)
        return this;
    if (index < 0 || !isOpen())
        return nullptr;
    --index;
    for (auto* child : subItems)
    {
        const auto rows = child->getNumRows();
        if (index < rows)
            return child->getItemOnRow (index);
        index -= rows;
    }
    return nullptr;
}

// Counts the item itself, even a hidden root, plus the rows of its children while it is open.
int MTreeViewItem::getNumRows() const noexcept
{
    auto rows = 1;
    if (isOpen())
        for (auto* child : subItems)
            rows += child->getNumRows();
    return rows;
}

// A visible root has depth 0. A hidden one has -1, which puts its children at 0 and tells draw to
// leave out lines and button.
int MTreeViewItem::getDepth() const noexcept
{
    if (ownerView == nullptr)
        return 0;
    auto depth = ownerView->rootItemVisible ? 0 : -1;
    for (auto* p = parentItem; p != nullptr; p = p->parentItem)
        ++depth;
    return depth;
}

// One level more than the depth, which leaves a column for the open/close button. With an indent
// of 20, a grandchild of a hidden root has its button from x 20 to 40 and its content from 40.
int MTreeViewItem::getIndentX() const noexcept
{
    if (ownerView == nullptr)
        return 0;
    auto levels = ownerView->rootItemVisible ? 1 : 0;
    for (auto* p = parentItem; p != nullptr; p = p->parentItem)
        ++levels;
    return levels * ownerView->getIndentSize();
}

juce::Rectangle<int> MTreeViewItem::getItemPosition (bool relativeToTreeViewTopLeft) const noexcept
{
    const auto indentX = getIndentX();
    auto width = itemWidth;
    // A row that fills the view takes what is left of the indent: 300 wide with an indent of 40
    // gives 260. The result is kept from going below 0 in a narrow view.
    if (width < 0 && ownerView != nullptr)
        width = ownerView->getViewport()->getViewWidth() - indentX;
    // The height includes the open children, so the area covers the whole branch and not just this
    // row.
    juce::Rectangle<int> area (indentX, y, std::max (0, width), totalHeight);
    if (relativeToTreeViewTopLeft && ownerView != nullptr)
        area -= ownerView->getViewport()->getViewPosition();
    return area;
}

// Lays out the branch from newY downwards. An open item of height 20 at y 50 with two closed
// children of the same height puts them at 70 and 90 and gets a total height of 60. Children of a
// closed item keep their old, outdated positions.
void MTreeViewItem::updatePositions (int newY)
{
    y = newY;
    totalHeight = itemHeight;
    itemWidth = getItemWidth();
    totalWidth = std::max (itemWidth, 0);
    if (!isOpen())
        return;
    auto childY = newY + itemHeight;
    for (auto* child : subItems)
    {
        child->updatePositions (childY);
        childY += child->totalHeight;
        totalHeight += child->totalHeight;
        totalWidth = std::max (totalWidth, child->totalWidth);
    }
}

const MTreeViewItem* MTreeViewItem::getTopmostClosedAncestorOrSelf() const noexcept
{
    const auto* shown = this;
    // The walk goes on past the first closed ancestor, since that one may be hidden by another
    // further up; the last one found is the row that can be seen.
    for (auto* p = parentItem; p != nullptr; p = p->parentItem)
        if (!p->isOpen())
            shown = p;
    return shown;
}

void MTreeViewItem::treeHasChanged() const
{
    if (ownerView != nullptr)
        ownerView->updateVisibleItems();
}

//==================================================================================================
std::unique_ptr<juce::XmlElement> MTreeViewItem::getOpennessState() const
{
    const auto name = getUniqueName();
    // Without a name there is no id to find the item by, so neither it nor its children are
    // recorded.
    if (name.isEmpty())
        return nullptr;

    // Only departures from the view's default are recorded, so null stands for the default. In a
    // tree closed by default, a closed item gives null and an open one gives OPEN with its open
    // children inside.
    std::unique_ptr<juce::XmlElement> state;
    if (isOpen())
    {
        if (ownerView != nullptr && ownerView->defaultOpenness && isFullyOpen())
            return nullptr;
        state = std::make_unique<juce::XmlElement> ("OPEN");
        for (auto* child : subItems)
            if (auto childState = child->getOpennessState())
                state->addChildElement (childState.release());
    }
    else
    {
        if (ownerView != nullptr && !ownerView->defaultOpenness)
            return nullptr;
        state = std::make_unique<juce::XmlElement> ("CLOSED");
    }
    state->setAttribute ("id", name);
    return state;
}

// The id of this item itself is not checked; the caller has to pass the state that belongs to it.
void MTreeViewItem::restoreOpennessState (const juce::XmlElement& state)
{
    if (state.hasTagName ("CLOSED"))
    {
        setOpen (false);
        return;
    }
    if (!state.hasTagName ("OPEN"))
        return;

    // Opening may fill the item, so its children are listed only afterwards.
    setOpen (true);
    juce::Array<MTreeViewItem*> unmatched (subItems.begin(), subItems.size());
    for (auto* childState : state.getChildIterator())
    {
        // A recorded folder that no longer exists matches no child and is passed over. A matched
        // child leaves the list, so it is restored only once.
        const auto id = childState->getStringAttribute ("id");
        for (int i = 0; i < unmatched.size(); ++i)
        {
            if (unmatched.getUnchecked (i)->getUniqueName() == id)
            {
                unmatched.getUnchecked (i)->restoreOpennessState (*childState);
                unmatched.remove (i);
                break;
            }
        }
    }
    // No entry means that the child was at its default when the state was taken, or is new since
    // then.
    for (auto* child : unmatched)
        child->restoreToDefaultOpenness();
}

// Keeps a reference to the item, which must therefore outlive the restorer.
MTreeViewItem::OpennessRestorer::OpennessRestorer (MTreeViewItem& item)
    : treeItem (item)
    , oldState (item.getOpennessState())
{
}

MTreeViewItem::OpennessRestorer::~OpennessRestorer()
{
    if (oldState != nullptr)
        treeItem.restoreOpennessState (*oldState);
}

//==================================================================================================
void MTreeViewItem::draw (juce::Graphics& g, int width, bool isMouseOverButton)
{
    if (ownerView == nullptr)
        return;

    const auto indent = getIndentX();
    if (selected)
    {
        const auto fill = ownerView->theme != nullptr ? ownerView->theme->getColour (0.7f).withAlpha ((juce::uint8)89)
                                                      : juce::Colours::lightgrey.withAlpha ((juce::uint8)128);
        g.setColour (fill);
        // Filled before the origin is moved, so the highlight also covers the indent to the left
        // of the content.
        g.fillRect (0, 0, width, itemHeight);
    }
    {
        // The shifted origin and the clip end with this block, because the lines and the button
        // below are placed from the row's left edge.
        juce::Graphics::ScopedSaveState saved (g);
        g.setOrigin (indent, 0);
        if (g.reduceClipRegion (0, 0, width, itemHeight))
            paintItem (g, itemWidth < 0 ? width - indent : itemWidth, itemHeight);
    }

    const auto depth = getDepth();
    if (depth < 0)
        return;
    const auto halfH = (float)itemHeight * 0.5f;
    const auto indentWidth = (float)ownerView->getIndentSize();
    // The middle of this item's own column: depth 2 with an indent of 20 gives x 50, with the
    // button from 40 to 60 and the horizontal line from 50 to 60.
    auto x = ((float)depth + 0.5f) * indentWidth;
    const auto parentDrawsLines = parentItem != nullptr && parentItem->areLinesDrawn();
    // The last sibling's line stops at half height and forms a corner; the others run through to
    // the next row.
    if (parentDrawsLines)
        paintVerticalConnectingLine (g, { x, 0.0f, x, isLastOfSiblings() ? halfH : (float)itemHeight });
    if (parentDrawsLines || (parentItem == nullptr && areLinesDrawn()))
        paintHorizontalConnectingLine (g, { x, halfH, x + indentWidth * 0.5f, halfH });

    // Continues the lines of ancestors that have more siblings further down, one column to the
    // left per level. The count stops the walk before a hidden root, which has no column: from
    // depth 2 it visits the ancestors at depths 1 and 0.
    auto levels = depth;
    for (auto* ancestor = parentItem; ancestor != nullptr && --levels >= 0; ancestor = ancestor->parentItem)
    {
        x -= indentWidth;
        const auto* grandParent = ancestor->parentItem;
        if (grandParent != nullptr && grandParent->areLinesDrawn() && !ancestor->isLastOfSiblings())
            ancestor->paintVerticalConnectingLine (g, { x, 0.0f, x, (float)itemHeight });
    }

    // Drawn last so that the button lies over the lines. A transparent tree background is passed
    // on as white.
    if (mightContainSubItems())
    {
        const auto background = ownerView->findColour (juce::TreeView::backgroundColourId);
        paintOpenCloseButton (g, { (float)depth * indentWidth, 0.0f, indentWidth, (float)itemHeight },
                              background.isTransparent() ? juce::Colours::white : background, isMouseOverButton);
    }
}
