#include "TreeWindow.h"

#include "presets/PresetLibrary.h"
#include "presets/mtree/FavoritesTreeItem.h"
#include "presets/mtree/MTreeViewItem.h"
#include "presets/mtree/SuperRootItem.h"
#include "tools/guihost/XDisplayConnection.h"

namespace
{
// The preset manager's proportions for a 600 x 400 panel: indent 0.03 W, rows 0.06 H.
constexpr int indentSize = 18;
constexpr int rowHeight = 24;
constexpr int treeWidth = 240;
constexpr int treeHeight = 317;
} // namespace

TreeWindow::TreeWindow (XDisplayConnection& xDisplay, juce::Point<int> screenPosition,
                        std::function<void (const juce::String&)> logLine)
    : display (xDisplay)
    , log (std::move (logLine))
{
    log ("root " + PresetLibrary().presetsRoot.getFullPathName());
    setName ("q58_tree_window");
    setOpaque (true);

    const auto report = [this] (const juce::File& folder) { log ("select " + folder.getFullPathName()); };
    superRoot = new SuperRootItem();
    auto* favorites = new FavoritesTreeItem (report);
    auto* presets = new MTreeViewItem (PresetLibrary().presetsRoot, report);
    presets->isPresetsRoot = true;
    superRoot->addSubItem (favorites);
    superRoot->addSubItem (presets);

    tree.setDefaultOpenness (true);
    tree.setRootItemVisible (false);
    tree.onKeyPress = [this] (const juce::KeyPress& key) { return handleTreeKey (key); };
    tree.setTheme (&theme);
    tree.setIndentSize (indentSize);
    tree.setRootItem (superRoot);
    superRoot->itemOpennessChanged (true);
    superRoot->setSelected (true, true);
    presets->itemOpennessChanged (true);
    addAndMakeVisible (tree);

    setBounds (screenPosition.x, screenPosition.y, treeWidth, treeHeight);
    addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    setVisible (true);
    toFront (true);
    tree.grabKeyboardFocus();
    startTimer (30);
}

TreeWindow::~TreeWindow()
{
    stopTimer();
    tree.deleteRootItem();
    removeFromDesktop();
}

void TreeWindow::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}

void TreeWindow::resized()
{
    tree.setBounds (getLocalBounds());
    if (superRoot != nullptr)
        layOutItems (*superRoot, 0);
}

void TreeWindow::layOutItems (MTreeViewItem& item, int depth)
{
    item.setItemHeight (rowHeight);
    item.setItemWidth (juce::jmax (1, tree.getWidth() - tree.getIndentSize() * depth));
    for (int i = 0; i < item.getNumSubItems(); ++i)
        layOutItems (*item.getSubItem (i), depth + 1);
    item.treeHasChanged();
}

bool TreeWindow::handleTreeKey (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const bool plain = !(mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown());
    const auto code = key.getKeyCode();
    bool handled = true;
    if (!plain)
        handled = false;
    else if (code == juce::KeyPress::upKey)
        tree.moveSelectedRow (-1);
    else if (code == juce::KeyPress::downKey)
        tree.moveSelectedRow (1);
    else if (code == juce::KeyPress::homeKey)
        tree.moveSelectedRow (-0x3fffffff);
    else if (code == juce::KeyPress::endKey)
        tree.moveSelectedRow (0x3fffffff);
    else if (code == juce::KeyPress::pageUpKey)
        tree.moveByPages (-1);
    else if (code == juce::KeyPress::pageDownKey)
        tree.moveByPages (1);
    else if (code == juce::KeyPress::returnKey)
        handled = tree.toggleOpenSelectedItem();
    else
        handled = false;
    log ("key " + key.getTextDescription() + (handled ? " handled" : " ignored"));
    return handled;
}

bool TreeWindow::rowsAreLaidOut() const
{
    // The tree lays out and places its row components asynchronously; a test acts on rows only
    // once every row follows the one above and its component sits where the row is.
    int y = 0;
    for (int row = 0; row < tree.getNumRowsInTree(); ++row)
    {
        auto* item = tree.getItemOnRow (row);
        if (item->getItemY() != y)
            return false;
        const auto* component = tree.getItemComponent (item);
        if (component == nullptr || !component->isVisible() || component->getY() != y ||
            component->getHeight() != item->getItemHeight())
            return false;
        y += item->getItemHeight();
    }
    return true;
}

juce::String TreeWindow::describeRows() const
{
    juce::String text;
    const auto* peer = getPeer();
    const auto window = peer != nullptr ? (unsigned long)(juce::pointer_sized_uint)peer->getNativeHandle() : 0ul;
    text << "focus " << (tree.hasKeyboardFocus (true) ? "tree" : "elsewhere") << " "
         << (display.focusIsInWindow (window) ? "window" : "elsewhere") << "\n";
    text << "drag " << (isDragAndDropActive() ? "active" : "none") << "\n";
    const auto origin = tree.getScreenPosition();
    for (int row = 0; row < tree.getNumRowsInTree(); ++row)
    {
        auto* item = tree.getItemOnRow (row);
        // The row alone: an open item's position spans its sub-items too.
        const auto body = item->getItemPosition (true).withHeight (item->getItemHeight()) + origin;
        const auto* state = !item->mightContainSubItems() ? "leaf" : item->isOpen() ? "open" : "closed";
        text << "row " << row << " " << body.getX() << " " << body.getY() << " " << body.getWidth() << " "
             << body.getHeight() << " " << item->getDepth() << " " << state << " "
             << (item->isSelected() ? "selected" : "-") << " " << item->getAccessibilityName() << "\n";
    }
    return text;
}

void TreeWindow::timerCallback()
{
    logRowsIfChanged();
    // Input that Xlib read in during one of the window's own round trips (a repaint, isShowing's
    // property read) would otherwise wait for the next event, which in a test may never come.
    // Checked last, so that no round trip of this callback swallows the message sent.
    if (const auto* peer = getPeer())
        if (const auto buffered =
                display.nudgeBufferedHostEvents ((unsigned long)(juce::pointer_sized_uint)peer->getNativeHandle());
            buffered > 0)
            log ("x-events-buffered " + juce::String (buffered));
}

void TreeWindow::logRowsIfChanged()
{
    // Only once the window is on screen with its rows laid out does a test act on them.
    if (!isShowing() || tree.getNumRowsInTree() == 0 || !rowsAreLaidOut())
        return;
    const auto rows = describeRows();
    if (rows == lastRows)
        return;
    lastRows = rows;
    ++rowsSerial;
    log ("rows-begin " + juce::String (rowsSerial) + "\n" + rows + "rows-end " + juce::String (rowsSerial));
}
