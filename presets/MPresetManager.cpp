/*
 * Runs the preset browser: a folder tree, a preset list, a name row with arrows, and inline panels
 * that ask before saving, renaming or deleting. Selecting a folder refills the list model, whose
 * folder and view mode decide what the buttons act on. Loading and saving both pass through
 * setCurrentPreset, which keeps the plug-in state, the name button and the arrows on the same
 * file. A question stores its target or action in a pending member, and confirming uses that
 * instead of the selection of the moment. Folder changes rebuild the tree, so pointers to its
 * items last only until the next rebuild.
 */
#include "presets/MPresetManager.h"

#include "editor/PhosphorTheme.h"
#include "engine/ParameterIds.h"
#include "engine/PluginProcessor.h"
#include "engine/StateBlob.h"
#include "platform/PlatformFiles.h"
#include "platform/PlatformTrash.h"
#include "presets/CurrentPresetPath.h"
#include "presets/PresetFileWriter.h"
#include "presets/PresetLibrary.h"
#include "presets/PresetNameRules.h"
#include "presets/mtree/FavoritesTreeItem.h"
#include "presets/mtree/MTreeViewItem.h"
#include "presets/mtree/PresetDisplayName.h"
#include "presets/mtree/SuperRootItem.h"

namespace
{
juce::String extraType()
{
    return Q58Ids::extraType.toString();
}

// Only Shift, Ctrl and Alt are looked at, so the tree handler turns down a key such as Ctrl+Up.
bool hasNoModifiers (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    return !mods.isShiftDown() && !mods.isCtrlDown() && !mods.isAltDown();
}

// Into the desktop's trash; deleted for good only where the desktop has no usable trash.
bool trashOrDelete (const juce::File& entry)
{
    switch (Platform::moveToTrash (entry))
    {
        case Platform::TrashOutcome::trashed:
            return true;
        case Platform::TrashOutcome::unavailable:
            // Passing false keeps the deletion from following symbolic links, so a link inside the
            // folder goes but the files it points to stay.
            return entry.isDirectory() ? entry.deleteRecursively (false) : entry.deleteFile();
        // A trash that exists but did not take the entry must not lead to permanent deletion, so
        // the caller hears of a failure and stops there.
        case Platform::TrashOutcome::failed:
            break;
    }
    return false;
}

// Counts the parents above an item: 0 for the root, 1 for the favourites node directly below it.
// This is the same depth that layOutTreeItems counts on its way down, so both ways of sizing a row
// agree.
int countAncestors (const MTreeViewItem& item)
{
    int depth = 0;
    for (auto* parent = item.getParentItem(); parent != nullptr; parent = parent->getParentItem())
        ++depth;
    return depth;
}
} // namespace

//==================================================================================================
MPresetManager::MPresetManager (PluginProcessor& processorToUse)
    : processor (processorToUse)
{
    // An empty root means there is no presets folder. The favourites folder then stays unset, and
    // isInsidePresetsRoot and isRenamableFolder refuse every path.
    presetsRoot = processor.presetLibrary.presetsRoot;
    if (presetsRoot != juce::File())
    {
        favouritesFolder = presetsRoot.getChildFile ("FAV");
        // A root that cannot be made is not reported: the scans then simply find nothing.
        if (!Platform::isDirectory (presetsRoot))
            presetsRoot.createDirectory();
    }

    presetTree.setRootItemVisible (true);
    presetTree.setDefaultOpenness (true);
    presetTree.setLookAndFeel (&treeLookAndFeel);
    // Every row is laid out to the tree's own width, so the slack the tree keeps beside its widest
    // row would only ever scroll sideways into empty space.
    if (auto* treeViewport = presetTree.getViewport())
        treeViewport->setScrollBarsShown (true, false, false, false);

    buildTreeItems();

    listModel.rescanFolder (presetsRoot);
    presetList.updateContent();
    // These callbacks capture this, and a single click leaves the browser open while a double
    // click closes it after loading. Delete is re-evaluated after a click because a row is now
    // selected.
    listModel.onPresetClicked = [this] (const juce::File& file)
    {
        loadPresetFile (file);
        updateDeleteButton();
    };
    listModel.onPresetDoubleClicked = [this] (const juce::File& file)
    {
        loadPresetFile (file);
        setBrowserVisible (false);
    };
    listModel.onFavouriteToggled = [this] (const juce::File&)
    {
        // In the favourites view an unstarred preset leaves the list at once.
        if (!listModel.showingFavourites)
            return;
        presetList.repaint();
        listModel.rescanFolder (listModel.folder);
        // The rebuild leaves the super root selected, so the favourites node has to be selected
        // again afterwards to stay in the same view.
        rebuildTree ({});
        if (favouritesItem != nullptr)
            favouritesItem->setSelected (true, true);
    };
    listModel.listBox = &presetList;

    // The manager owns the settings file and the model only borrows a raw pointer to it. The
    // pointer must be set before the favourites are loaded, and the destructor clears it before
    // the file object goes.
    favouritesSettings = MListBoxModel::createFavouritesFile();
    listModel.propertiesFile = favouritesSettings.get();
    listModel.loadFavourites();

    addAndMakeVisible (presetTree);
    addAndMakeVisible (presetList);
    presetList.setModel (&listModel);
    presetTree.setColour (juce::TreeView::backgroundColourId, juce::Colours::black.withAlpha (0.9f));
    presetList.setColour (juce::ListBox::backgroundColourId, juce::Colours::black.withAlpha (0.9f));
    presetList.keyHook = [this] (const juce::KeyPress& key) { return handleListKey (key); };
    presetTree.onKeyPress = [this] (const juce::KeyPress& key) { return handleTreeKey (key); };

    addPanelButton (saveButton, saveLookAndFeel);
    saveButton.setButtonText ("Save");
    addChildComponent (overwritePanel);

    newFolderButton.setButtonText ("New Folder");
    addPanelButton (newFolderButton, newFolderLookAndFeel);
    deleteButton.setButtonText ("Delete");
    addPanelButton (deleteButton, deleteLookAndFeel);
    addChildComponent (deletePanel);

    setWantsKeyboardFocus (true);
    presetList.setMultipleSelectionEnabled (false);
    presetList.setRowSelectedOnMouseDown (true);
    presetList.setMouseMoveSelectsRows (false);

    renameButton.setButtonText ("Rename");
    addChildComponent (renameWarningPanel);
    addPanelButton (renameButton, renameLookAndFeel);
    closeButton.setButtonText ("Close");
    closeButton.onClick = [this] { setBrowserVisible (false); };
    addPanelButton (closeButton, closeLookAndFeel);

    renamePanel.nameEditor.setLookAndFeel (&nameEditorLookAndFeel);
    addChildComponent (renamePanel);
    saveAsButton.setButtonText ("Save as");
    addPanelButton (saveAsButton, saveAsLookAndFeel);
    saveAsPanel.nameEditor.setLookAndFeel (&nameEditorLookAndFeel);
    addChildComponent (saveAsPanel);

    addKeyListener (this);

    addPanelButton (presetNameButton, presetNameLookAndFeel);
    presetNameButton.onClick = [this] { openBrowser(); };
    addPanelButton (previousPresetButton, previousPresetLookAndFeel);
    addPanelButton (nextPresetButton, nextPresetLookAndFeel);
    previousPresetLookAndFeel.momentary = true;
    nextPresetLookAndFeel.momentary = true;

    setOpaque (false);
    // Clicks on empty areas of this component pass through to whatever lies beneath it, while its
    // child components still receive theirs.
    setInterceptsMouseClicks (false, true);

    // The first timer checks the modified dot twice a second. The second fires once, after a
    // second, and then starts the processor's own timer 0.
    startTimer (dotRepaintTimer, 500);
    startTimer (markerHandOffTimer, 1000);

    setBrowserVisible (false);
    wireButtonsAndPanels();

    // A missing entry reads as -1, so a fresh instance shows the dot at once.
    processor.presetModifiedPending = (int)processor.getExtraProperty (Q58Ids::Extra::redDotState, extraType());

    refreshPresetName();
    updateDeleteButton();
}

MPresetManager::~MPresetManager()
{
    // The list box holds a raw pointer to the model, so it is detached while both objects still
    // exist. The look-and-feel objects below are detached from their components for the same
    // reason.
    if (presetList.getListBoxModel() != nullptr)
        presetList.setModel (nullptr);
    listModel.onPresetDoubleClicked = nullptr;
    presetTree.setLookAndFeel (nullptr);
    // The tree view does not delete its root by itself. Doing it here ends the items while the
    // callbacks they hold are still valid, and the raw pointers into the tree are cleared right
    // after.
    presetTree.deleteRootItem();
    presetsItem = favouritesItem = superRootItem = nullptr;
    renamePanel.nameEditor.setLookAndFeel (nullptr);
    saveAsPanel.nameEditor.setLookAndFeel (nullptr);
    removeKeyListener (this);

    listModel.propertiesFile = nullptr;
    // Changed favourites reach the disk before the settings object is released.
    if (favouritesSettings != nullptr)
        favouritesSettings->saveIfNeeded();
    favouritesSettings.reset();
}

//==================================================================================================
void MPresetManager::addPanelButton (juce::ToggleButton& button, LAFs::ButtonLAF& look)
{
    button.setClickingTogglesState (true);
    button.setLookAndFeel (&look);
    addAndMakeVisible (button);
    // buttonClicked reacts to the two arrow buttons and ignores the rest, which do their work
    // through onClick. A new button therefore needs an onClick handler or a case of its own in
    // buttonClicked.
    button.addListener (this);
}

void MPresetManager::buildTreeItems()
{
    // Kept as a member because the folder nodes take it as their callback and createNewFolder also
    // calls it directly.
    onFolderSelected = [this] (const juce::File& folder) { handleFolderSelected (folder, false); };

    // The favourites node is known by what it is, not by its path: a real folder named "FAV" in
    // the presets root has the same path and must still list its own presets.
    auto* superRoot = new SuperRootItem();
    // This node has its own callback, which passes true. That flag, and not the folder path,
    // switches the list to the favourites.
    auto* favourites =
        new FavoritesTreeItem ([this] (const juce::File& folder) { handleFolderSelected (folder, true); });
    auto* presets = new MTreeViewItem (presetsRoot, onFolderSelected);
    presets->isPresetsRoot = true;
    superRootItem = superRoot;
    favouritesItem = favourites;
    presetsItem = presets;

    // addSubItem hands ownership of both nodes to the super root, so deleting the root later frees
    // all three. The members set above are plain observers.
    superRoot->addSubItem (favourites, 0);
    superRoot->addSubItem (presets, 1);
    presetTree.setRootItem (superRoot);
    // The super root exists just to hold two top-level nodes side by side, so its own row is
    // hidden. This replaces the setting made in the constructor.
    presetTree.setRootItemVisible (false);
    superRoot->itemOpennessChanged (true);
    superRoot->setSelected (true, true);
    presets->itemOpennessChanged (true);
}

// Deletes the nodes and builds new ones, so item pointers taken before this call dangle
// afterwards. With an empty folder the super root stays selected; otherwise the node of the given
// folder is opened and selected if there is one.
void MPresetManager::rebuildTree (const juce::File& folderToSelect)
{
    presetTree.deleteRootItem();
    presetsItem = favouritesItem = superRootItem = nullptr;
    buildTreeItems();
    if (folderToSelect != juce::File())
        revealTreeItem (folderToSelect);
}

void MPresetManager::handleFolderSelected (const juce::File& folder, bool showsFavourites)
{
    if (showsFavourites)
    {
        listModel.setShowFavourites (true);
        // New folders are created inside the listed folder, and the favourites are a collection of
        // presets and not a folder, so the button is switched off in this view.
        newFolderButton.setEnabled (false);
    }
    else
    {
        listModel.setShowFavourites (false);
        listModel.rescanFolder (folder);
        newFolderButton.setEnabled (true);
    }
    presetList.updateContent();
    // The row numbers now stand for other files. The old selection is dropped before Delete is
    // re-evaluated, or the button would follow a row of the previous list.
    presetList.deselectAllRows();
    updateDeleteButton();
    resized();
    repaint();
}

//==================================================================================================
void MPresetManager::setTheme (PhosphorTheme* newTheme)
{
    jassert (newTheme != nullptr);
    if (newTheme == nullptr)
        return;

    // The theme is stored as a raw pointer here, in the list, the model and the look-and-feel
    // objects. It must stay alive until another call replaces it.
    theme = newTheme;
    listModel.theme = theme;
    presetList.theme = theme;
    // The tree colours its own viewport and scroll bars from the theme.
    presetTree.setTheme (theme);
    treeLookAndFeel.theme = theme;

    const auto thumb = theme->getColour (0.7f);
    const auto track = theme->getBackgroundColour().brighter (0.1f).withAlpha (0.4f);
    if (auto* viewport = presetList.getViewport())
    {
        for (auto* component : std::initializer_list<juce::Component*> { viewport, &viewport->getVerticalScrollBar(),
                                                                         &viewport->getHorizontalScrollBar() })
        {
            component->setColour (juce::ScrollBar::thumbColourId, thumb);
            component->setColour (juce::ScrollBar::trackColourId, track);
        }
    }

    const auto typeface = theme->getTypeface();
    for (auto* look : buttonLookAndFeels())
    {
        look->theme = theme;
        look->setDefaultSansSerifTypeface (typeface);
    }
    treeLookAndFeel.setDefaultSansSerifTypeface (typeface);
    nameEditorLookAndFeel.setDefaultSansSerifTypeface (typeface);
    repaint();
}

// setTheme walks this list, so a button look left out here gets neither the theme nor its
// typeface. It holds the nine looks of the manager's own buttons and then a confirm and a cancel
// look for each of the five panels, 19 in all.
std::vector<LAFs::ButtonLAF*> MPresetManager::buttonLookAndFeels()
{
    std::vector<LAFs::ButtonLAF*> looks { &newFolderLookAndFeel,  &deleteLookAndFeel,         &renameLookAndFeel,
                                          &closeLookAndFeel,      &previousPresetLookAndFeel, &nextPresetLookAndFeel,
                                          &presetNameLookAndFeel, &saveLookAndFeel,           &saveAsLookAndFeel };
    for (auto* panel : { &overwritePanel, &deletePanel, &renameWarningPanel })
    {
        looks.push_back (&panel->confirmLookAndFeel);
        looks.push_back (&panel->cancelLookAndFeel);
    }
    for (auto* panel : { &saveAsPanel, &renamePanel })
    {
        looks.push_back (&panel->confirmLookAndFeel);
        looks.push_back (&panel->cancelLookAndFeel);
    }
    return looks;
}

//==================================================================================================
int MPresetManager::nameRowHeight() const
{
    // The row grows with the component's height: 22 pixels at 265, 44 at 530. The bottom button
    // row, the browser area and the dot are measured from the same value.
    return (int)(22.0 * getHeight() / 265.0);
}

juce::Rectangle<int> MPresetManager::dotArea() const
{
    // A row height of 44 gives 17.6, cut to a square of 17 pixels at the top left corner of the
    // name button.
    const auto side = (int)(nameRowHeight() / 2.5);
    return { presetNameButton.getX(), presetNameButton.getY(), side, side };
}

// Reduces the processor's value to 0 or 1, so that it can be compared with dotPainted. A value of
// -1, as read from a missing entry, counts as lit.
int MPresetManager::markerLit() const
{
    return processor.presetModifiedPending != 0 ? 1 : 0;
}

void MPresetManager::resized()
{
    const auto width = getWidth();
    const auto height = getHeight();
    const auto u = nameRowHeight();
    const auto unit = width / 780.0;

    // Positions are given on a grid 780 units wide. At a width of 1560 a unit is 2 pixels, so the
    // name button starts at 400 and is 540 wide, ending at 940 where the next arrow begins.
    const auto placeInNameRow = [&] (juce::ToggleButton& button, LAFs::ButtonLAF& look, int x, int w)
    {
        button.setBounds ((int)(x * unit), 0, (int)(w * unit), u);
        look.setButtonHeight ((float)u);
    };
    placeInNameRow (previousPresetButton, previousPresetLookAndFeel, 170, 30);
    placeInNameRow (presetNameButton, presetNameLookAndFeel, 200, 270);
    placeInNameRow (nextPresetButton, nextPresetLookAndFeel, 470, 30);

    // The five panels share one area, so two of them visible at once would cover each other. Code
    // that moves from one panel to the next has to hide the first.
    const juce::Rectangle<int> panelArea ((int)(0.1 * width), (int)(0.3 * height), (int)(0.8 * width),
                                          (int)(0.4 * height));
    for (juce::Component* panel : std::initializer_list<juce::Component*> {
             &overwritePanel, &deletePanel, &renameWarningPanel, &saveAsPanel, &renamePanel })
        panel->setBounds (panelArea);

    // At a height of 530 the name row is 44, so the browser starts at 52 and is 420 tall. It ends
    // at 472, which leaves a gap above the bottom buttons at 486.
    const auto browserTop = (int)(1.2 * u);
    const auto browserHeight = (int)(height - 2.5 * u);
    presetTree.setBounds (0, browserTop, (int)(0.4 * width), browserHeight);
    presetList.setBounds ((int)(0.4 * width), browserTop, (int)(0.6 * width), browserHeight);

    const auto indent = (int)(0.03 * width);
    if (presetTree.getIndentSize() != indent)
        presetTree.setIndentSize (indent);

    const auto rowHeight = (int)(0.06 * height);
    if (superRootItem != nullptr)
    {
        layOutTreeItems (*superRootItem, 0, rowHeight, presetTree.getWidth(), indent);
        if (favouritesItem != nullptr)
        {
            favouritesItem->setItemHeight (rowHeight);
            favouritesItem->setItemWidth (
                std::max (1, presetTree.getWidth() - indent * countAncestors (*favouritesItem)));
        }
        presetTree.updateVisibleItems();
    }

    // The constructor already lays out through setBrowserVisible while the component has no size,
    // so the computed height can be 0. The list is given at least one pixel per row.
    presetList.setRowHeight (std::max (1, rowHeight));
    presetList.updateContent();

    const std::pair<juce::ToggleButton*, LAFs::ButtonLAF*> bottomRow[] {
        { &newFolderButton, &newFolderLookAndFeel }, { &saveButton, &saveLookAndFeel },
        { &saveAsButton, &saveAsLookAndFeel },       { &renameButton, &renameLookAndFeel },
        { &deleteButton, &deleteLookAndFeel },       { &closeButton, &closeLookAndFeel },
    };
    // Each position is taken from the exact sixth of the width, so the rounding does not add up.
    // At a width of 800 the last button starts at 666, where adding five widths of 133 would give
    // 665.
    for (int i = 0; i < 6; ++i)
    {
        bottomRow[i].first->setBounds ((int)(i * (width / 6.0)), height - u, width / 6, u);
        bottomRow[i].second->setButtonHeight ((float)u);
    }
}

void MPresetManager::layOutTreeItems (MTreeViewItem& item, int depth, int rowHeight, int treeWidth, int indent)
{
    item.setItemHeight (rowHeight);
    // The width leaves out the indentation, so rows end at the tree's right edge at each depth.
    // With a tree 312 wide and an indent of 23, depth 0 gets 312, depth 1 gets 289 and depth 2
    // gets 266. Very deep folders stop at 1 instead of going negative.
    item.setItemWidth (std::max (1, treeWidth - indent * depth));
    for (int i = 0; i < item.getNumSubItems(); ++i)
        if (auto* child = item.getSubItem (i))
            layOutTreeItems (*child, depth + 1, rowHeight, treeWidth, indent);
}

//==================================================================================================
void MPresetManager::paint (juce::Graphics& g)
{
    // setBrowserVisible sets the fade to 0 for a closed browser. Nothing is painted then, and what
    // lies behind this component shows through.
    if (browserFade <= 0.0f)
        return;
    g.setColour (juce::Colours::black.withAlpha (browserFade));
    // The backdrop starts a tenth of the way down, below the name row. It is as tall as the whole
    // component, so it runs past the bottom edge, where clipping cuts it off.
    g.fillRect (juce::Rectangle<float> (0.0f, 0.1f * (float)getHeight(), (float)getWidth(), (float)getHeight()));
}

void MPresetManager::paintOverChildren (juce::Graphics& g)
{
    const auto u = nameRowHeight();
    // The close button stands for the whole browser, since setBrowserVisible shows and hides them
    // together. The frame starts one row down but keeps the full height, so its lower edge falls
    // outside the component.
    if (closeButton.isVisible())
    {
        const auto colour = theme != nullptr ? theme->getColour (0.7f) : juce::Colour (0xFFD3D3D3);
        g.setColour (colour.withAlpha (0.7f));
        g.drawRect (juce::Rectangle<float> (0.0f, (float)u, (float)getWidth(), (float)getHeight()), 1.0f);
    }

    const auto lit = markerLit();
    const auto clip = g.getClipBounds();
    // Records for timerCallback what is now on screen. A clip that covers the whole dot makes its
    // state known. One that covers part of it may leave old and new pixels mixed, so -1 is stored;
    // that equals neither 0 nor 1 and makes the next tick repaint the dot.
    if (clip.contains (dotArea()))
        dotPainted = lit;
    else if (clip.intersects (dotArea()))
        dotPainted = -1;
    if (lit != 0)
    {
        const auto diameter = (float)u / 2.5f;
        g.setColour (theme != nullptr ? theme->getColour (0.7f) : juce::Colour (0xFFD3D3D3));
        g.fillEllipse ((float)presetNameButton.getX(), (float)presetNameButton.getY(), diameter, diameter);
    }
}

//==================================================================================================
void MPresetManager::setBrowserVisible (bool show)
{
    for (juce::Component* part :
         std::initializer_list<juce::Component*> { &presetTree, &presetList, &newFolderButton, &saveButton,
                                                   &saveAsButton, &renameButton, &deleteButton, &closeButton })
        part->setVisible (show);
    // The panels are hidden when the browser opens as well as when it closes, so a question left
    // open does not return with it.
    for (juce::Component* panel : std::initializer_list<juce::Component*> {
             &overwritePanel, &deletePanel, &renameWarningPanel, &saveAsPanel, &renamePanel })
        panel->setVisible (false);
    browserFade = show ? 0.7f : 0.0f;
    repaint();
    resized();
}

void MPresetManager::openBrowser()
{
    const auto file = CurrentPresetPath::fileForStoredName (
        presetsRoot, processor.getExtraProperty (Q58Ids::Extra::presetName, extraType()).toString());
    // The button and the current file change only when the stored name leads to a file with a
    // display name. Otherwise they keep their values, unlike in refreshPresetName, which clears
    // them.
    if (const auto name = presetDisplayName (file); file != juce::File() && name.isNotEmpty())
    {
        presetNameButton.setButtonText (name);
        currentPresetFile = file;
    }

    selectFolder (file);
    // The name button works as a toggle: if the browser is already open, this closes it.
    setBrowserVisible (!closeButton.isVisible());
    for (juce::Component* panel : std::initializer_list<juce::Component*> {
             &overwritePanel, &deletePanel, &renameWarningPanel, &saveAsPanel, &renamePanel })
        panel->setVisible (false);
    resized();
    // The call may just have closed the browser, so focus moves only to a visible list. With the
    // focus there, the arrow keys step through the presets at once.
    if (presetList.isVisible())
        presetList.grabKeyboardFocus();
}

//==================================================================================================
void MPresetManager::buttonClicked (juce::Button* button)
{
    int offset = 0;
    if (button == &previousPresetButton)
        offset = -1;
    else if (button == &nextPresetButton)
        offset = 1;
    else
        return;

    // Without a current preset inside the root, the arrows step through the root itself.
    const auto folder =
        currentPresetFile.isAChildOf (presetsRoot) ? currentPresetFile.getParentDirectory() : presetsRoot;
    // The browser may be showing another folder. The tree and the list are first moved to the
    // folder of the current preset, so that the arrows step among its neighbours and not among
    // whatever was last browsed.
    rebuildTree (folder);
    listModel.rescanFolder (folder);
    presetList.updateContent();
    if (const auto row = listModel.indexOfFile (currentPresetFile); row >= 0)
        presetList.selectRow (row);
    else
        presetList.deselectAllRows();
    presetList.updateContent();
    // The step starts at the selected row. From row 4 the arrows load row 3 or row 5. With no row
    // selected, getSelectedRow gives -1, so next loads row 0 and previous does nothing.
    loadPresetAtOffset (offset);
    resized();
}

//==================================================================================================
bool MPresetManager::keyPressed (const juce::KeyPress& key)
{
    // Reaches here only while the focus is on the panel or one of its buttons: the tree and the
    // list consume every key.
    const auto code = key.getKeyCode();
    if (!key.getModifiers().isCtrlDown() || (code != 's' && code != 'S'))
        return false;
    saveOnKey();
    return true;
}

// The component is registered as its own key listener, and JUCE asks listeners before it calls the
// component's keyPressed. Returning false lets the key go on to the overload above, which handles
// Ctrl+S.
bool MPresetManager::keyPressed (const juce::KeyPress&, juce::Component*)
{
    return false;
}

bool MPresetManager::handleTreeKey (const juce::KeyPress& key)
{
    if (superRootItem == nullptr || !hasNoModifiers (key))
        return false;

    const auto code = key.getKeyCode();
    // Home and End ask for a move of 0x3fffffff rows and rely on the tree view to stop at its
    // first or last row. The number is far larger than a real tree and still small enough to be
    // added to a row number without overflow.
    if (code == juce::KeyPress::upKey)
        presetTree.moveSelectedRow (-1);
    else if (code == juce::KeyPress::downKey)
        presetTree.moveSelectedRow (1);
    else if (code == juce::KeyPress::homeKey)
        presetTree.moveSelectedRow (-0x3fffffff);
    else if (code == juce::KeyPress::endKey)
        presetTree.moveSelectedRow (0x3fffffff);
    else if (code == juce::KeyPress::pageUpKey || code == juce::KeyPress::pageDownKey)
        presetTree.moveByPages (code == juce::KeyPress::pageDownKey ? 1 : -1);
    else if (code == juce::KeyPress::returnKey)
        return presetTree.toggleOpenSelectedItem();
    else if (code == juce::KeyPress::rightKey)
    {
        // With nothing selected the last selected row is -1, so the right key enters the list at
        // row 0. Otherwise it returns to the row that was selected.
        presetList.selectRow (std::max (presetList.getLastRowSelected(), 0));
        loadSelectedRow();
        // Delete follows what is now selected: an empty favourites list leaves it nothing to delete.
        updateDeleteButton();
        presetList.grabKeyboardFocus();
    }
    else
        return false;
    return true;
}

bool MPresetManager::handleListKey (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    if (code == juce::KeyPress::leftKey)
    {
        // Going back to the tree also drops the row selection. From then on Rename and Delete mean
        // the listed folder and no longer a preset.
        presetTree.grabKeyboardFocus();
        presetList.deselectAllRows();
        updateDeleteButton();
        return false;
    }
    // The up and down keys load presets as they move, so Return has nothing to load and just
    // closes the browser.
    if (code == juce::KeyPress::returnKey)
    {
        setBrowserVisible (false);
        repaint();
        return true;
    }
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
    {
        // In a list of ten, Down on row 9 stays on row 9, and Up on row 0 stays on row 0. With
        // nothing selected (-1) both keys go to row 0.
        const auto last = presetList.getLastRowSelected();
        const auto row = code == juce::KeyPress::upKey ? std::max (0, last - 1)
                                                       : std::min (std::max (0, last + 1), listModel.getNumRows() - 1);
        presetList.selectRow (row);
        loadSelectedRow();
    }
    return false;
}

// A favourite is loaded straight from its file. In a folder view the call goes through
// loadPresetAtOffset, which also rescans the folder and selects the file again.
void MPresetManager::loadSelectedRow()
{
    if (listModel.showingFavourites)
        loadPresetFile (listModel.getFile (presetList.getSelectedRow()));
    else
        loadPresetAtOffset (0);
}

//==================================================================================================
void MPresetManager::clearModifiedDot()
{
    // The stored marker, the pending flag and the modified flag are cleared together, because the
    // dot and the saved state read different ones. The processor's timer 0 rests until the
    // hand-off timer starts it again after a second; another call within that second begins the
    // wait anew.
    processor.setExtraProperty (0, Q58Ids::Extra::redDotState, extraType());
    processor.presetModifiedPending = 0;
    processor.setModifiedSinceLoadOrSave (false);
    processor.stopTimer (0);
    startTimer (markerHandOffTimer, 1000);
}

void MPresetManager::timerCallback (int timerID)
{
    if (timerID == dotRepaintTimer)
    {
        // The marker is checked at the timer's rate, but only a change is painted.
        if (dotPainted != markerLit())
            repaint (dotArea());
    }
    else if (timerID == markerHandOffTimer)
    {
        // Stopping itself makes this timer fire once per start, so the processor's timer is not
        // restarted every second.
        stopTimer (markerHandOffTimer);
        processor.startTimer (0, 1000);
    }
}

//==================================================================================================
void MPresetManager::setCurrentPreset (const juce::File& file)
{
    // The path is stored relative to the presets root, so a preset Deep in the folder Bass is
    // stored as "Bass\Deep". Loading code calls this after the state has been restored, and
    // writePreset calls it before the state is taken.
    processor.setExtraProperty (CurrentPresetPath::storedNameForFile (presetsRoot, file), Q58Ids::Extra::presetName,
                                extraType());
    storeWindowSizePending = 1;
    clearModifiedDot();
    currentPresetFile = file;
    presetNameButton.setButtonText (presetDisplayName (file));
}

void MPresetManager::refreshPresetName()
{
    // The button and the arrows follow whatever the state names, also when it names nothing.
    const auto file = CurrentPresetPath::fileForStoredName (
        presetsRoot, processor.getExtraProperty (Q58Ids::Extra::presetName, extraType()).toString());
    const auto name = file == juce::File() ? juce::String() : presetDisplayName (file);
    presetNameButton.setButtonText (name);
    // A file without a display name also counts as no current preset. The arrows then start from
    // the presets root.
    currentPresetFile = name.isNotEmpty() ? file : juce::File();
}

juce::String MPresetManager::getCurrentPresetName()
{
    // Read from the state and not from currentPresetFile, so a name can still be offered for
    // saving when the stored path leads to no file.
    return CurrentPresetPath::presetNameOf (processor.getExtraProperty (Q58Ids::Extra::presetName, extraType()));
}

bool MPresetManager::loadIfRestorable (const juce::File& file)
{
    // A preset that the processor would refuse never becomes the current one: a later save would
    // otherwise write the unrelated live state over it.
    juce::MemoryBlock bytes;
    // The file is read and parsed before the processor is touched, so an unreadable or invalid
    // preset leaves the running state as it was.
    if (!file.loadFileAsData (bytes) || !StateBlob::parseState (bytes.getData(), (int)bytes.getSize()).isValid())
        return false;

    processor.setExtraProperty (0, Q58Ids::Extra::version, extraType());
    processor.setStateInformation (bytes.getData(), (int)bytes.getSize());
    return true;
}

void MPresetManager::loadPresetFile (const juce::File& file)
{
    // A listed file may have been removed since the folder was scanned, so its existence is
    // checked at the moment of loading.
    if (file == juce::File() || !file.existsAsFile())
        return;
    if (!loadIfRestorable (file))
        return;
    // This comes after the load because the restored state can carry the name the preset had when
    // it was saved. Setting the name now makes it match the file that was really opened, also
    // after a rename.
    setCurrentPreset (file);
    repaint();
}

void MPresetManager::loadPresetAtOffset (int offset)
{
    // There is no wrap-around: a step before the first row or past the last one leaves the current
    // preset alone.
    const auto row = presetList.getSelectedRow() + offset;
    if (row < 0 || row >= listModel.getNumRows())
        return;

    const auto file = listModel.getFile (row);
    if (!loadIfRestorable (file))
        return;

    // The rescan picks up files added or removed meanwhile, which can shift the rows. That is why
    // the file was fetched first and is now looked up again by its path and not by its old row
    // number.
    listModel.rescanFolder (listModel.folder);
    presetList.updateContent();
    selectListedFile (file);
    setCurrentPreset (file);
    repaint();
}

// A file that is not in the list leaves the selection and the scroll position unchanged.
void MPresetManager::selectListedFile (const juce::File& file)
{
    if (const auto row = listModel.indexOfFile (file); row >= 0)
    {
        presetList.selectRow (row);
        presetList.scrollToEnsureRowIsOnscreen (row);
    }
}

// The button does not follow the selection by itself, so code that changes the selected row or the
// listed folder calls this afterwards.
void MPresetManager::updateDeleteButton()
{
    // Delete is offered only when it has something to act on: the selected preset, or with no
    // row selected the listed folder, which is never the presets root nor the favourites.
    bool hasTarget = presetList.getNumSelectedRows() > 0;
    if (!hasTarget)
        hasTarget =
            !listModel.showingFavourites && listModel.folder != presetsRoot && Platform::isDirectory (listModel.folder);
    deleteButton.setEnabled (hasTarget);
}

//==================================================================================================
void MPresetManager::selectFolder (const juce::File& target)
{
    // A missing target or one outside the presets root changes nothing, so the browser keeps the
    // folder it was showing.
    if (target == juce::File() || !Platform::exists (target) || !isInsidePresetsRoot (target))
        return;

    if (target.isDirectory())
    {
        revealTreeItem (target);
        listModel.rescanFolder (target);
        presetList.updateContent();
        return;
    }

    const auto parent = target.getParentDirectory();
    if (!parent.isDirectory())
        return;
    // The row is selected last, because choosing the folder and rescanning it both can change the
    // rows. The file is then looked up in the final list.
    revealTreeItem (parent);
    listModel.rescanFolder (parent);
    presetList.updateContent();
    selectListedFile (target);
}

MTreeViewItem* MPresetManager::findTreeItem (MTreeViewItem* start, const juce::File& folder)
{
    // The favourites node shares its path with a real "FAV" folder but never stands for it.
    return MTreeViewItem::findFolderItem (start, folder.getFullPathName(), favouritesItem);
}

void MPresetManager::revealTreeItem (const juce::File& folder)
{
    auto* root = presetTree.getRootItem();
    if (root == nullptr)
        return;
    // A folder without a node, for example one created outside the browser since the tree was
    // built, leaves the tree as it is.
    if (auto* item = findTreeItem (root, folder))
    {
        item->setOpen (true);
        item->setSelected (true, true);
        presetTree.scrollToKeepItemVisible (item);
    }
}

//==================================================================================================
void MPresetManager::wireButtonsAndPanels()
{
    // The alert is asynchronous: the call returns at once, while the message is still on screen.
    // Code after it cannot wait for the user, so callers simply return.
    showWarning = [] (const juce::String& title, const juce::String& text)
    {
        juce::AlertWindow::showAsync (
            juce::MessageBoxOptions::makeOptionsOk (juce::MessageBoxIconType::WarningIcon, title, text), nullptr);
    };

    saveButton.onClick = [this] { onSaveClicked(); };
    saveAsButton.onClick = [this] { onSaveAsClicked(); };
    newFolderButton.onClick = [this] { createNewFolder(); };
    renameButton.onClick = [this] { onRenameClicked(); };
    deleteButton.onClick = [this] { onDeleteClicked(); };

    // Confirming acts only on what the question named; a notice has nothing armed.
    overwritePanel.onConfirm = [this]
    {
        if (pendingOverwrite)
            overwriteCurrentPreset();
        else
            overwritePanel.setVisible (false);
    };
    // Once a panel is hidden its question is void, so the hidden handlers drop what was armed.
    // Handlers that hide a panel and then act must take their copy of the pending value first.
    overwritePanel.onHidden = [this] { pendingOverwrite = nullptr; };
    saveAsPanel.onHidden = [this] { pendingNameAction = nullptr; };
    deletePanel.onHidden = [this] { pendingDeleteEntry = juce::File(); };
    renamePanel.onHidden = [this] { pendingRenameEntry = juce::File(); };
    overwritePanel.onCancel = [this]
    {
        overwritePanel.setVisible (false);
        pendingOverwrite = nullptr;
        resized();
    };
    saveAsPanel.onSave = [this] (juce::String text)
    {
        if (pendingNameAction)
        {
            // The action is moved out and the member cleared before it runs. It can hide this
            // panel, and the hidden handler would otherwise destroy the function object while its
            // own code is still running.
            const auto action = std::move (pendingNameAction);
            pendingNameAction = nullptr;
            action (text);
        }
        else
        {
            // With no action armed by Save, the panel was opened by Save as.
            savePresetAs (text);
        }
    };
    saveAsPanel.onCancel = [this]
    {
        saveAsPanel.setVisible (false);
        pendingNameAction = nullptr;
        repaint();
    };

    renamePanel.onSave = [this] (juce::String text)
    {
        // Copied before the panel is hidden, because hiding it clears pendingRenameEntry.
        const auto entry = pendingRenameEntry;
        renamePanel.setVisible (false);
        if (entry != juce::File())
            renameEntry (entry, text);
    };
    renamePanel.onCancel = [this]
    {
        renamePanel.setVisible (false);
        resized();
    };
    // This panel just shows a notice, so both of its buttons do the same and close it.
    renameWarningPanel.onConfirm = renameWarningPanel.onCancel = [this]
    {
        renamePanel.setVisible (false);
        renameWarningPanel.setVisible (false);
    };
    deletePanel.onConfirm = [this]
    {
        // As with renaming, the target is copied first, since hiding the panel resets
        // pendingDeleteEntry.
        const auto entry = pendingDeleteEntry;
        deletePanel.setVisible (false);
        if (entry != juce::File())
            deleteEntry (entry);
    };
    deletePanel.onCancel = [this]
    {
        deletePanel.setVisible (false);
        resized();
    };
}

juce::File MPresetManager::selectedRowFile() const
{
    const auto row = presetList.getSelectedRow();
    return row >= 0 ? listModel.getFile (row) : juce::File();
}

juce::File MPresetManager::storedPresetFile()
{
    return CurrentPresetPath::fileForStoredName (
        presetsRoot, processor.getExtraProperty (Q58Ids::Extra::presetName, extraType()).toString());
}

// The root itself counts as inside, so presets can be saved directly into it. isRenamableFolder is
// stricter and leaves the root out.
bool MPresetManager::isInsidePresetsRoot (const juce::File& file) const
{
    return presetsRoot != juce::File() && (file == presetsRoot || file.isAChildOf (presetsRoot));
}

bool MPresetManager::isRenamableFolder (const juce::File& folder) const
{
    // The presets root itself is never renamed or deleted, and nothing outside it is touched.
    return presetsRoot != juce::File() && folder.isAChildOf (presetsRoot) && Platform::isDirectory (folder);
}

//==================================================================================================
void MPresetManager::onSaveClicked()
{
    // There are three outcomes. A selected preset leads to an overwrite question; no selection but
    // a current name and an existing folder leads to the name panel; anything else gives a notice
    // with nothing to confirm.
    pendingOverwrite = nullptr;

    if (presetList.getSelectedRow() >= 0)
    {
        if (const auto file = selectedRowFile(); file != juce::File() && file.existsAsFile())
        {
            overwritePanel.setNoticeOnly (false);
            overwritePanel.setMessage ("Overwrite the preset '" + presetDisplayName (file) + "'?");
            // The file is captured by value, so the confirmation writes to the preset named in the
            // question even if another row is selected by then.
            pendingOverwrite = [this, file] { overwriteSelectedPreset (file); };
        }
        return;
    }

    if (getCurrentPresetName().isEmpty() || !Platform::isDirectory (listModel.folder))
    {
        overwritePanel.setNoticeOnly (true);
        overwritePanel.setMessage ("Pick a preset to save!");
        return;
    }

    // Arming this action is what sets Save apart from Save as in the shared panel: a name already
    // in use leads to a question here, while Save as looks for a free name.
    pendingNameAction = [this] (juce::String text) { saveWithName (text); };
    saveAsPanel.showWithText (getCurrentPresetName());
}

// An armed question is carried out first. Without one, the selected preset is overwritten
// directly, and with no row selected nothing is written.
void MPresetManager::overwriteCurrentPreset()
{
    if (pendingOverwrite)
    {
        // Taken out before it runs for the same reason as in the name panel: a successful save
        // closes the browser and hides the overwrite panel, which clears pendingOverwrite.
        const auto action = std::move (pendingOverwrite);
        pendingOverwrite = nullptr;
        action();
        return;
    }

    if (presetList.getSelectedRow() < 0)
    {
        overwritePanel.setVisible (false);
        return;
    }

    if (const auto file = selectedRowFile(); file != juce::File() && file.existsAsFile())
        overwriteSelectedPreset (file);
}

// While an overwrite question is armed, pressing Ctrl+S counts as confirming it.
void MPresetManager::saveOnKey()
{
    // A selected row need not be the current preset (a star click selects without loading), and
    // writing the live state over another preset unasked would destroy it: ask first then.
    if (!pendingOverwrite && presetList.getSelectedRow() >= 0 && selectedRowFile() != currentPresetFile)
        onSaveClicked();
    else
        overwriteCurrentPreset();
}

bool MPresetManager::writePreset (const juce::File& target)
{
    // Takes a copy of what clearModifiedDot and setCurrentPreset are about to change, so that a
    // failed write can be undone. A new member changed by either of them needs a copy here and a
    // line in the restoring part below.
    const auto oldStoredName = processor.getExtraProperty (Q58Ids::Extra::presetName, extraType());
    const auto oldMarker = processor.getExtraProperty (Q58Ids::Extra::redDotState, extraType());
    const auto oldPending = processor.presetModifiedPending;
    const auto oldModified = processor.isModifiedSinceLoadOrSave();
    const auto oldFile = currentPresetFile;
    const auto oldButtonText = presetNameButton.getButtonText();
    const auto oldStoreWindowSize = storeWindowSizePending;

    // The state names its own file before it is taken, so every preset file names itself.
    clearModifiedDot();
    setCurrentPreset (target);

    juce::MemoryBlock bytes;
    processor.getStateInformation (bytes);
    if (PresetFileWriter::write (target, bytes))
        return true;

    // Nothing was written: the state must not name a file that does not hold it, nor claim that
    // nothing has changed since the last save.
    processor.setExtraProperty (oldStoredName, Q58Ids::Extra::presetName, extraType());
    processor.setExtraProperty (oldMarker, Q58Ids::Extra::redDotState, extraType());
    processor.presetModifiedPending = oldPending;
    processor.setModifiedSinceLoadOrSave (oldModified);
    currentPresetFile = oldFile;
    presetNameButton.setButtonText (oldButtonText);
    storeWindowSizePending = oldStoreWindowSize;
    repaint();
    return false;
}

// Despite the question that usually comes first, the target may be a new file: saveWithName comes
// here directly when the name is free.
void MPresetManager::overwriteSelectedPreset (const juce::File& file)
{
    if (!writePreset (file))
    {
        showWarning (juce::translate ("Error whilst saving"),
                     juce::translate ("Couldn't overwrite the selected preset!"));
        return;
    }

    // After the rescan a newly written preset has a row of its own that can be selected. On
    // failure this point is not reached, and the browser stays open for another try.
    listModel.rescanFolder (listModel.folder);
    presetList.updateContent();
    selectListedFile (file);
    setBrowserVisible (false);
}

// An empty result means that saving must stop, either because the folder is not usable or because
// nothing is left of the name. The user has been told by then, so callers return without a message
// of their own.
juce::String MPresetManager::checkedNameForSaving (const juce::String& text)
{
    if (!isInsidePresetsRoot (listModel.folder) || !Platform::isDirectory (listModel.folder))
    {
        showWarning ("Save Preset", "Destination folder is invalid.");
        return {};
    }

    const auto name = sanitisePresetName (text);
    if (name.isEmpty())
        showWarning ("Save Preset", "Please enter a name.");
    return name;
}

void MPresetManager::saveWithName (juce::String text)
{
    const auto folder = listModel.folder;
    const auto name = checkedNameForSaving (text);
    if (name.isEmpty())
        return;

    // A link whose target is away is still an entry of that name: writing there unasked would replace it.
    const auto target = presetFileForName (folder, name);
    // A folder of that name is not a preset to overwrite, so no question is asked and writePreset
    // decides the outcome. A free name is written at once as well.
    if (!Platform::isOccupied (target) || target.isDirectory())
    {
        overwriteSelectedPreset (target);
        return;
    }

    // The name panel goes first because the question appears in the same area.
    saveAsPanel.setVisible (false);
    overwritePanel.setNoticeOnly (false);
    overwritePanel.setMessage ("Overwrite the preset '" + name + "'?");
    pendingOverwrite = [this, target] { overwriteSelectedPreset (target); };
    resized();
}

void MPresetManager::onSaveAsClicked()
{
    // An action left over from Save would turn this into an ordinary save, so it is dropped.
    // Confirming the panel then reaches savePresetAs.
    pendingNameAction = nullptr;

    // A second click on Save as closes the panel again.
    if (saveAsPanel.isVisible())
    {
        saveAsPanel.setVisible (false);
        resized();
        return;
    }

    const auto name = getCurrentPresetName();
    saveAsPanel.showWithText (name.isEmpty() ? juce::String ("New Preset") : name);
}

void MPresetManager::savePresetAs (juce::String text)
{
    const auto folder = listModel.folder;
    const auto name = checkedNameForSaving (text);
    if (name.isEmpty())
        return;

    auto target = presetFileForName (folder, name);
    // An occupied name does not lead to an overwrite here: the preset goes to a free name in the
    // same folder instead. A directory in the way is not replaced by another name.
    if (Platform::isOccupied (target) && !target.isDirectory())
        target = Platform::freeChildOf (folder, name, Q58Ids::presetExtension);

    if (!writePreset (target))
    {
        // After a failed write the panel stays open with the typed name, so the user can try
        // again.
        showWarning ("Save Preset", "Couldn't write the preset file.");
        return;
    }

    listModel.rescanFolder (listModel.folder);
    presetList.updateContent();
    selectListedFile (target);
    setBrowserVisible (false);
    saveAsPanel.setVisible (false);
    resized();
}

//==================================================================================================
void MPresetManager::onRenameClicked()
{
    if (presetList.getSelectedRow() < 0)
    {
        showRenamePanel();
        return;
    }

    const auto file = selectedRowFile();
    if (file == juce::File() || !file.existsAsFile())
        return;

    // The Default preset gets a notice instead of the rename panel. renameEntry checks this once
    // more through isChangeablePreset.
    if (isProtectedDefault (file))
    {
        renameWarningPanel.setNoticeOnly (true);
        renameWarningPanel.setMessage ("Cannot rename the Default Preset!");
        return;
    }
    showRenamePanel();
}

void MPresetManager::showRenamePanel()
{
    const auto entry = selectedEntry();
    // With no row selected the entry is the listed folder, which must lie below the presets root.
    // With a row selected it must be a file that still exists.
    if (presetList.getSelectedRow() < 0 ? isRenamableFolder (entry) : entry.existsAsFile())
    {
        // The target is fixed when the panel opens, so a later change of selection does not
        // redirect the rename. If the panel was already open, the call below closes it, which
        // clears this entry again.
        pendingRenameEntry = entry;
        toggleRenamePanel (entry.isDirectory() ? entry.getFileName() : presetDisplayName (entry));
    }
}

void MPresetManager::toggleRenamePanel (const juce::String& text)
{
    if (renamePanel.isVisible())
        renamePanel.setVisible (false);
    else
        renamePanel.showWithText (text);
    resized();
}

// This is the rule that Rename and Delete share: a selected row means its preset, no selected row
// means the listed folder itself.
juce::File MPresetManager::selectedEntry() const
{
    return presetList.getSelectedRow() < 0 ? listModel.folder : selectedRowFile();
}

void MPresetManager::renameSelected (juce::String text)
{
    renameEntry (selectedEntry(), text);
}

void MPresetManager::renameEntry (const juce::File& entry, const juce::String& text)
{
    if (entry.isDirectory())
    {
        const auto folder = entry;
        if (!isRenamableFolder (folder))
            return;
        const auto name = sanitisePresetName (text);
        if (name.isEmpty())
            return;

        const auto target = Platform::childOf (folder.getParentDirectory(), name);
        // An empty target or an unchanged path means there is nothing to do, and this is not
        // reported as an error.
        if (target == juce::File() || target.getFullPathName() == folder.getFullPathName())
            return;
        // Only the folder itself under another spelling may sit at the target: a move onto
        // anything else would replace it.
        if (Platform::isOccupied (target) && !Platform::isSameFile (folder, target))
        {
            showWarning ("Rename Folder", "A folder with that name already exists.");
            return;
        }
        if (!Platform::renameWithoutReplacing (folder, target))
        {
            showWarning ("Rename Folder", "Could not rename folder.");
            return;
        }

        // The list and the tree move to the new path, since the old one no longer exists.
        listFolderAfterChange (target);
        return;
    }

    const auto file = entry;
    if (!isChangeablePreset (file))
        return;
    const auto name = sanitisePresetName (text);
    if (name.isEmpty())
        return;

    const auto target = presetFileForName (file.getParentDirectory(), name);
    if (target == juce::File() || target.getFullPathName() == file.getFullPathName())
        return;
    // On a disk that ignores case, renaming "Deep" to "deep" finds the target occupied by the very
    // same file. isSameFile lets that through, while a different file of that name stops the
    // rename.
    if (Platform::isOccupied (target) && !Platform::isSameFile (file, target))
    {
        showWarning ("Rename Preset", "A file with that name already exists.");
        return;
    }

    // Determined before the rename, while the stored name and the file still match.
    const auto wasCurrent = storedPresetFile() == file;
    if (!Platform::renameWithoutReplacing (file, target))
    {
        showWarning ("Rename Preset", "Could not rename preset.");
        return;
    }

    // Favourites are kept by full path, so the star has to be moved from the old path to the new
    // one or the renamed preset would lose it.
    if (const auto oldPath = file.getFullPathName(); listModel.isFavourite (oldPath))
    {
        listModel.removeFavourite (oldPath);
        listModel.addFavourite (target.getFullPathName());
    }

    if (listModel.showingFavourites)
    {
        listModel.setShowFavourites (true);
    }
    else
    {
        listModel.rescanFolder (listModel.folder);
        presetList.updateContent();
    }
    repaint();

    if (wasCurrent)
        setCurrentPreset (target);

    // The new name may sit at another place in the list, so the old row number is dropped and the
    // file is found again by its path.
    presetList.deselectAllRows();
    selectListedFile (target);
    updateDeleteButton();
}

// Checked when the rename or deletion is carried out and not just when the panel opens, because
// the file may have changed or vanished while the question was on screen.
bool MPresetManager::isChangeablePreset (const juce::File& file) const
{
    return file != juce::File() && file.existsAsFile() && isInsidePresetsRoot (file) && !isProtectedDefault (file);
}

bool MPresetManager::isProtectedDefault (const juce::File& file) const
{
    // Only the file the library loads as the Default; "default" beside it, or a Default in a
    // sub-folder, is a preset like any other and may go.
    return PresetLibrary::isTheDefaultPreset (presetsRoot, file);
}

void MPresetManager::listFolderAfterChange (const juce::File& folder)
{
    // The tree is built anew: the folder it showed may be gone or renamed.
    listModel.rescanFolder (folder);
    presetList.updateContent();
    rebuildTree (folder);
    // The rebuilt nodes get their row heights and widths here, as layOutTreeItems runs from
    // resized.
    resized();
    updateDeleteButton();
}

void MPresetManager::onDeleteClicked()
{
    if (presetList.getSelectedRow() < 0)
    {
        const auto folder = listModel.folder;
        if (!isRenamableFolder (folder))
            return;
        // The search is there to add the warning that the folder is not empty. Links are counted
        // as entries but not followed, so a link back to a parent folder cannot send it round in
        // circles.
        const auto contents =
            folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*", juce::File::FollowSymlinks::no);
        const auto question = "Delete folder '" + folder.getFileName() + "'?";
        deletePanel.setNoticeOnly (false);
        deletePanel.setMessage (contents.isEmpty() ? question : question + " \r It is not empty");
        // The question names this folder, and confirming deletes exactly this one, whatever is
        // listed by then.
        pendingDeleteEntry = folder;
        return;
    }

    const auto file = selectedRowFile();
    if (file == juce::File() || !file.existsAsFile())
        return;

    const auto name = presetDisplayName (file);
    if (isProtectedDefault (file))
    {
        deletePanel.setNoticeOnly (true);
        deletePanel.setMessage ("Cannot delete the Default Preset!");
        // A notice must leave nothing armed, so a target from an earlier question is cleared.
        pendingDeleteEntry = juce::File();
        return;
    }
    deletePanel.setNoticeOnly (false);
    deletePanel.setMessage ("Delete preset '" + name + "'?");
    pendingDeleteEntry = file;
}

void MPresetManager::deleteSelected()
{
    deleteEntry (selectedEntry());
}

void MPresetManager::deleteEntry (const juce::File& entry)
{
    if (entry.isDirectory())
    {
        const auto folder = entry;
        if (!isRenamableFolder (folder))
            return;
        // The deleted folder can no longer be listed, so the browser moves up to its parent.
        const auto parent = folder.getParentDirectory();
        if (!trashOrDelete (folder))
            return;

        listFolderAfterChange (parent);
        return;
    }

    const auto file = entry;
    if (!isChangeablePreset (file))
        return;

    // The favourite goes only with the file: a preset that could not be deleted keeps its star.
    if (!trashOrDelete (file))
        return;

    if (const auto path = file.getFullPathName(); listModel.isFavourite (path))
    {
        listModel.removeFavourite (path);
        // The favourites view is filled from the stored stars and not from a folder scan, so it is
        // reloaded from the settings to drop the removed preset.
        if (listModel.showingFavourites)
        {
            listModel.propertiesFile = favouritesSettings.get();
            listModel.loadFavourites();
            listModel.rescanFolder (listModel.folder);
            presetList.updateContent();
            presetList.deselectAllRows();
            repaint();
        }
    }

    listModel.rescanFolder (listModel.folder);
    presetList.updateContent();
    // No neighbouring row is selected in place of the deleted one. Delete now refers to the listed
    // folder, and the update below switches the button off for the presets root and the
    // favourites.
    presetList.deselectAllRows();
    updateDeleteButton();
}

void MPresetManager::createNewFolder()
{
    const auto parent = listModel.folder;
    if (!isInsidePresetsRoot (parent))
        return;
    if (!parent.isDirectory())
        parent.createDirectory();

    auto candidate = Platform::childOf (parent, "New Folder");
    // If "New Folder" and "New Folder (2)" are both taken, the loop ends at "New Folder (3)".
    // Counting starts at 2 because the plain name stands for the first.
    for (int n = 2; Platform::isOccupied (candidate); ++n)
        candidate = Platform::childOf (parent, "New Folder (" + juce::String (n) + ")");

    // An empty path, a refused creation or a path that is no directory afterwards ends the attempt
    // quietly.
    if (candidate == juce::File() || !candidate.createDirectory().wasOk() || !candidate.isDirectory())
        return;

    // The list has to show the new folder, and the folder callback has to clear the row selection,
    // before the rename panel opens. showRenamePanel takes its target from selectedEntry, which
    // gives the listed folder only while no row is selected.
    listFolderAfterChange (candidate);
    if (onFolderSelected)
        onFolderSelected (candidate);
    showRenamePanel();
    updateDeleteButton();
}
