#include "MTreeViewTestSupport.h"
#include "PixelCountSupport.h"

#include "editor/PhosphorTheme.h"
#include "presets/PresetLibrary.h"
#include "presets/mtree/FavoritesTreeItem.h"
#include "presets/mtree/PresetTreeModel.h"
#include "presets/mtree/SuperRootItem.h"
#include "unit/TemporaryHome.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
// Stands for the preset manager: it holds the tree and counts its own layouts.
struct TreeHolder : juce::Component
{
    void resized() override { ++layouts; }
    int layouts = 0;
};

// The Shift state a drop reads, for one scope.
struct ScopedModifiers
{
    explicit ScopedModifiers (juce::ModifierKeys mods)
        : saved (juce::ModifierKeys::currentModifiers)
    {
        juce::ModifierKeys::currentModifiers = mods;
    }
    ~ScopedModifiers() { juce::ModifierKeys::currentModifiers = saved; }
    juce::ModifierKeys saved;
};

// A presets root in a throw-away home and the tree the preset manager builds over it: a hidden
// super root holding Favorites (index 0) and the presets root's item (index 1), open by default.
// Warnings and reported folders are recorded instead of shown.
class PresetTreeItemsTest : public ::testing::Test
{
protected:
    PresetTreeItemsTest()
        : savedWarning (std::move (MTreeViewItem::showWarning))
    {
        MTreeViewItem::showWarning = [this] (const juce::String& title, const juce::String& text)
        { warnings.emplace_back (title, text); };
        root.createDirectory();
    }

    ~PresetTreeItemsTest() override
    {
        tree.deleteRootItem();
        MTreeViewItem::showWarning = std::move (savedWarning);
    }

    void makeFolders (std::initializer_list<const char*> paths)
    {
        for (const auto* path : paths)
            root.getChildFile (path).createDirectory();
    }

    juce::File makeFile (const juce::File& file)
    {
        file.getParentDirectory().createDirectory();
        file.replaceWithText (file.getFullPathName()); // tells a moved file from an overwritten one
        return file;
    }

    void build()
    {
        const auto report = [this] (const juce::File& f) { reported.add (f.getFullPathName()); };
        superRoot = new SuperRootItem();
        favorites = new FavoritesTreeItem (report);
        presets = new MTreeViewItem (root, report);
        presets->isPresetsRoot = true;
        superRoot->addSubItem (favorites);
        superRoot->addSubItem (presets);

        tree.setRootItemVisible (true);
        tree.setDefaultOpenness (true);
        tree.setIndentSize (18);
        tree.setRootItem (superRoot);
        tree.setRootItemVisible (false);
        superRoot->itemOpennessChanged (true);
        superRoot->setSelected (true, true);
        presets->itemOpennessChanged (true);

        holder.addAndMakeVisible (tree);
        holder.setSize (240, 300);
        tree.setBounds (holder.getLocalBounds());
        settle();
    }

    static void settle() { KnobTestSupport::dispatchPendingMessages(); }

    // The folders reported so far, one path a line, against the given ones.
    ::testing::AssertionResult reportedAre (std::initializer_list<juce::File> folders) const
    {
        juce::StringArray expected;
        for (const auto& folder : folders)
            expected.add (folder.getFullPathName());
        if (reported == expected)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "reported:\n"
                                             << reported.joinIntoString ("\n") << "\nexpected:\n"
                                             << expected.joinIntoString ("\n");
    }

    // What a screen reader hears for every row, top to bottom.
    juce::StringArray rowNames() const
    {
        juce::StringArray names;
        for (int row = 0; row < tree.getNumRowsInTree(); ++row)
            names.add (tree.getItemOnRow (row)->getAccessibilityName());
        return names;
    }

    MTreeViewItem* itemFor (const juce::String& path) const
    {
        for (int row = 0; row < tree.getNumRowsInTree(); ++row)
            if (auto* item = tree.getItemOnRow (row); item->folder == root.getChildFile (path))
                return item;
        return nullptr;
    }

    // The middle of an item's row, where a drop goes into the item itself.
    static juce::Point<int> middleOf (const MTreeViewItem& item)
    {
        return { 120, item.getItemY() + item.getItemHeight() / 2 };
    }

    juce::DragAndDropTarget::SourceDetails dragOf (const juce::var& description, juce::Point<int> at = {})
    {
        return { description, &tree, at };
    }

    TemporaryHome home;
    const juce::File root = PresetLibrary().presetsRoot;
    std::function<void (const juce::String&, const juce::String&)> savedWarning;
    std::vector<std::pair<juce::String, juce::String>> warnings;
    juce::StringArray reported;

    TreeHolder holder;
    MTreeView tree;
    SuperRootItem* superRoot = nullptr;
    FavoritesTreeItem* favorites = nullptr;
    MTreeViewItem* presets = nullptr;
};
} // namespace

//==================================================================================================
TEST_F (PresetTreeItemsTest, OpeningListsVisibleFoldersInNaturalOrderAndAsksForALayout)
{
    makeFolders ({ "Take 10", "take 2", "Take 1/Inner", ".hidden", "FAV" });
    // A link back to an ancestor would fill the tree without end.
    juce::File::createSymbolicLink (root.getChildFile ("Take 1/Up"), "..", false);
    build();

    EXPECT_EQ (rowNames().joinIntoString ("|"), "Favorites|Presets|FAV|Take 1|Inner|take 2|Take 10");

    // Re-opening reads the disk again and asks the holder for a layout later, not at once.
    root.getChildFile ("Take 3").createDirectory();
    const auto layoutsBefore = holder.layouts;
    presets->setOpen (false);
    presets->setOpen (true);
    EXPECT_EQ (rowNames().joinIntoString ("|"), "Favorites|Presets|FAV|Take 1|Inner|take 2|Take 3|Take 10");
    EXPECT_EQ (holder.layouts, layoutsBefore);
    settle();
    EXPECT_GT (holder.layouts, layoutsBefore);

    EXPECT_EQ (superRoot->getUniqueName(), "superRoot");
    EXPECT_EQ (favorites->getUniqueName(), "virtual:FAVORITES");
    EXPECT_EQ (presets->getUniqueName(), root.getFullPathName());
    EXPECT_EQ (itemFor ("take 2")->getUniqueName(), root.getChildFile ("take 2").getFullPathName());

    EXPECT_TRUE (superRoot->mightContainSubItems());
    EXPECT_FALSE (favorites->mightContainSubItems());
    EXPECT_TRUE (presets->mightContainSubItems());
    EXPECT_TRUE (itemFor ("Take 1")->mightContainSubItems());
    EXPECT_FALSE (itemFor ("take 2")->mightContainSubItems());
}

// Only the favourites node is spared when a folder re-reads itself: a real folder "FAV" is listed
// from disk like any other, once, however often its parent is re-opened.
TEST_F (PresetTreeItemsTest, ReopeningListsARealFavFolderOnceAndKeepsTheFavoritesNode)
{
    makeFolders ({ "FAV", "Bass" });
    build();
    auto* node = new FavoritesTreeItem ({});
    presets->addSubItem (node, 0);

    for (int round = 0; round < 2; ++round)
    {
        presets->setOpen (false);
        presets->setOpen (true);
    }
    settle();

    int favFolders = 0, nodes = 0;
    for (int i = 0; i < presets->getNumSubItems(); ++i)
    {
        auto* child = presets->getSubItem (i);
        nodes += child == node ? 1 : 0;
        favFolders += child != node && child->folder.getFileName() == "FAV" ? 1 : 0;
    }
    EXPECT_EQ (favFolders, 1);
    EXPECT_EQ (nodes, 1);
    EXPECT_EQ (presets->getNumSubItems(), 3);
}

// A mouse click is reported three times when it selects the item (the tree selects, the item
// selects itself alone, the item reports), twice when the item was selected; a key move once.
TEST_F (PresetTreeItemsTest, ClicksAndKeyMovesReportTheFolder)
{
    makeFolders ({ "Bass", "Keys" });
    build();
    EXPECT_TRUE (reported.isEmpty()); // the super root has no callback

    KnobTestSupport::SimulatedMouse mouse (*tree.getViewport()->getViewedComponent());
    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
    auto* bass = itemFor ("Bass");
    const auto bassFolder = bass->folder;
    const auto rowMiddle = middleOf (*bass).toFloat();

    mouse.press (rowMiddle, left);
    mouse.release();
    EXPECT_TRUE (reportedAre ({ bassFolder, bassFolder, bassFolder }));
    EXPECT_EQ (tree.getSelectedItem (0), bass);
    EXPECT_EQ (tree.getSelectedItem (1), nullptr);

    reported.clear();
    mouse.press (rowMiddle, left);
    mouse.release();
    EXPECT_TRUE (reportedAre ({ bassFolder, bassFolder }));

    reported.clear();
    tree.moveSelectedRow (1);
    EXPECT_TRUE (reportedAre ({ root.getChildFile ("Keys") }));

    reported.clear();
    tree.moveSelectedRow (-3);
    EXPECT_TRUE (reportedAre ({ root.getChildFile ("FAV") }));
    EXPECT_EQ (tree.getSelectedItem (0), favorites);
}

TEST_F (PresetTreeItemsTest, FoldersAreDragSourcesButThePresetsRootIsNot)
{
    makeFolders ({ "Bass" });
    build();

    const auto drag = PresetTreeModel::readDragDescription (itemFor ("Bass")->getDragSourceDescription());
    EXPECT_EQ (drag.kind, PresetTreeModel::DragDescription::Kind::folder);
    EXPECT_EQ (drag.folder, root.getChildFile ("Bass"));
    EXPECT_TRUE (presets->getDragSourceDescription().isVoid());
    EXPECT_TRUE (favorites->getDragSourceDescription().isVoid()); // no folder "FAV" on disk
}

// A folder dropped on another moves on disk at once; the tree re-reads the disk later and then
// selects the target's new item.
TEST_F (PresetTreeItemsTest, AFolderDropMovesItAndTheLaterRefreshSelectsTheTarget)
{
    makeFolders ({ "Drums", "Keys/Rhodes", "Pads" });
    build();
    const auto keys = root.getChildFile ("Keys");
    const auto layoutsBefore = holder.layouts;

    tree.itemDropped (dragOf (itemFor ("Pads")->getDragSourceDescription(), middleOf (*itemFor ("Drums"))));
    EXPECT_TRUE (root.getChildFile ("Drums/Pads").isDirectory());
    EXPECT_FALSE (root.getChildFile ("Pads").exists());
    EXPECT_TRUE (reportedAre ({ root.getChildFile ("Drums") }));
    EXPECT_EQ (rowNames().joinIntoString ("|"), "Favorites|Presets|Drums|Keys|Rhodes|Pads"); // not yet re-read

    settle();
    EXPECT_EQ (rowNames().joinIntoString ("|"), "Favorites|Presets|Drums|Pads|Keys|Rhodes");
    ASSERT_NE (tree.getSelectedItem (0), nullptr);
    EXPECT_EQ (tree.getSelectedItem (0)->folder, root.getChildFile ("Drums"));
    EXPECT_GT (holder.layouts, layoutsBefore);

    // With Shift the folder is copied.
    {
        const ScopedModifiers shift (juce::ModifierKeys::shiftModifier);
        tree.itemDropped (dragOf (itemFor ("Keys")->getDragSourceDescription(), middleOf (*itemFor ("Drums/Pads"))));
    }
    EXPECT_TRUE (root.getChildFile ("Drums/Pads/Keys/Rhodes").isDirectory());
    EXPECT_TRUE (keys.getChildFile ("Rhodes").isDirectory());
    settle();
    EXPECT_EQ (tree.getSelectedItem (0)->folder, root.getChildFile ("Drums/Pads"));
    EXPECT_TRUE (warnings.empty());
}

// The warnings reach the user with the model's title and text; presets and imports still refresh.
TEST_F (PresetTreeItemsTest, FailedDropsWarnWithTheirTitleAndText)
{
    makeFolders ({ "Bass", "Keys" });
    const auto p1 = makeFile (root.getChildFile ("Bass/p1.Q58Preset"));
    const auto p2 = makeFile (root.getChildFile ("Bass/p2.Q58Preset"));
    const auto outside = makeFile (home.home.getChildFile ("Downloads/o1.Q58Preset"));
    const auto clash = makeFile (home.home.getChildFile ("Downloads/p1.Q58Preset"));
    build();
    auto* bass = itemFor ("Bass");
    const auto ownPresets = PresetTreeModel::presetsDragDescription ({ p1, p2 });

    using Warning = std::pair<juce::String, juce::String>;
    for (const bool copy : { false, true })
    {
        warnings.clear();
        reported.clear();
        const ScopedModifiers mods (copy ? juce::ModifierKeys::shiftModifier : 0);
        ASSERT_TRUE (bass->isInterestedInDragSource (dragOf (ownPresets)));
        bass->itemDropped (dragOf (ownPresets), 0);
        EXPECT_EQ (warnings,
                   std::vector<Warning> ({ copy ? Warning { "Copy Preset", "Some files could not be copied." }
                                                : Warning { "Move Preset", "Some files could not be moved." } }));
        EXPECT_TRUE (reportedAre ({ bass->folder }));
    }
    EXPECT_EQ (namesIn (root.getChildFile ("Bass")), juce::StringArray ({ "p1.Q58Preset", "p2.Q58Preset" }));
    settle();
    bass = itemFor ("Bass");

    // A folder dropped where its name is taken: onto the folder that holds it.
    warnings.clear();
    const auto keysDrag = dragOf (itemFor ("Keys")->getDragSourceDescription());
    ASSERT_TRUE (presets->isInterestedInDragSource (keysDrag));
    presets->itemDropped (keysDrag, 0);
    EXPECT_EQ (warnings,
               std::vector<Warning> ({ { "Move Folder", "A folder with the same name already exists here." } }));

    // An import copies what it can and re-reads the target at once, selecting it.
    warnings.clear();
    const juce::StringArray dropped { outside.getFullPathName(), clash.getFullPathName() };
    ASSERT_TRUE (bass->isInterestedInFileDrag (dropped));
    bass->filesDropped (dropped, 0);
    EXPECT_EQ (warnings, std::vector<Warning> ({ { "Import Preset", "Some files could not be copied." } }));
    EXPECT_EQ (bass->folder.getChildFile ("o1.Q58Preset").loadFileAsString(), outside.getFullPathName());
    EXPECT_EQ (p1.loadFileAsString(), p1.getFullPathName());
    EXPECT_EQ (tree.getSelectedItem (0), bass);

    EXPECT_FALSE (bass->isInterestedInFileDrag ({ home.home.getChildFile ("Downloads").getFullPathName() }));
}

// Folders can land only on folders of the presets root: never on the super root (whose folder is
// empty, which once sent a drop to the top of the file system) nor on the favourites node, even
// while a real "FAV" folder exists. Favorites still takes presets into that folder.
TEST_F (PresetTreeItemsTest, TheSuperRootAndFavoritesRefuseFolders)
{
    makeFolders ({ "Bass", "FAV" });
    const auto preset = makeFile (root.getChildFile ("Bass/p1.Q58Preset"));
    build();
    const auto folderDrag = itemFor ("Bass")->getDragSourceDescription();

    for (const bool copy : { false, true })
    {
        const ScopedModifiers mods (copy ? juce::ModifierKeys::shiftModifier : 0);
        EXPECT_FALSE (superRoot->isInterestedInDragSource (dragOf (folderDrag))) << copy;
        EXPECT_FALSE (favorites->isInterestedInDragSource (dragOf (folderDrag))) << copy;
        superRoot->itemDropped (dragOf (folderDrag), 0);
        favorites->itemDropped (dragOf (folderDrag), 0);
        // Below the last row the tree offers the drop to its root.
        tree.itemDropped (dragOf (folderDrag, { 120, 290 }));
    }
    EXPECT_TRUE (root.getChildFile ("Bass").isDirectory());
    EXPECT_EQ (namesIn (root.getChildFile ("FAV")), juce::StringArray());
    EXPECT_TRUE (warnings.empty());
    EXPECT_TRUE (reported.isEmpty());

    const auto presetDrag = dragOf (PresetTreeModel::presetsDragDescription ({ preset }));
    EXPECT_TRUE (favorites->isInterestedInDragSource (presetDrag));
    EXPECT_FALSE (superRoot->isInterestedInDragSource (presetDrag));
}

//==================================================================================================
// The tree as the preset browser shows it: Favorites, Presets and three folders, one selected.
TEST_F (PresetTreeItemsTest, SnapshotOfTheTree)
{
    makeFolders ({ "Bass", "Drums/Kits", "Vocals" });
    PhosphorTheme theme;
    tree.setTheme (&theme);
    build();
    holder.setSize (220, 140);
    tree.setBounds (holder.getLocalBounds());
    // The preset manager stretches every row to the tree's width when it lays out.
    for (int row = 0; row < tree.getNumRowsInTree(); ++row)
        tree.getItemOnRow (row)->setItemWidth (-1);
    tree.updateVisibleItems();
    itemFor ("Drums")->setSelected (true, true);
    settle();

    const int scale = 2;
    juce::Image image (juce::Image::ARGB, tree.getWidth() * scale, tree.getHeight() * scale, true);
    {
        juce::Graphics g (image);
        g.fillAll (theme.getBackgroundColour());
        g.addTransform (juce::AffineTransform::scale ((float)scale));
        tree.paintEntireComponent (g, false);
    }
    KnobTestSupport::saveSnapshot (image, "preset-tree-items");

    // Every row's label is drawn in the text colour from where it starts (Favorites at 12% of the
    // body, folders an indent and 5 in), and Presets' children have their guide line half an indent
    // into the body (x = 18 + 9).
    const auto text = theme.getColour (0.85f);
    const auto inkIn = [&] (juce::Rectangle<int> area)
    {
        int count = 0;
        for (int y = area.getY() * scale; y < area.getBottom() * scale; ++y)
            for (int x = area.getX() * scale; x < area.getRight() * scale; ++x)
                count += KnobTestSupport::looksLike (image.getPixelAt (x, y), text, 40) ? 1 : 0;
        return count;
    };
    ASSERT_EQ (tree.getNumRowsInTree(), 6);
    for (int row = 0; row < tree.getNumRowsInTree(); ++row)
    {
        auto* item = tree.getItemOnRow (row);
        const auto body = item->getItemPosition (true);
        const auto labelX = body.getX() + (item == favorites ? (int)((float)body.getWidth() * 0.12f) : 18 + 5);
        EXPECT_GT (inkIn ({ labelX, body.getY() + 3, 30, 14 }), 10) << row;
        EXPECT_EQ (inkIn ({ body.getX(), body.getY(), labelX - body.getX(), 20 }), 0) << row;
    }
    const auto bass = itemFor ("Bass")->getItemPosition (true);
    const auto line = image.getPixelAt ((bass.getX() + 9) * scale, (bass.getY() + 2) * scale);
    EXPECT_TRUE (KnobTestSupport::looksLike (
        line, theme.getBackgroundColour().overlaidWith (text.withAlpha ((juce::uint8)102)), 12));
}

// A theme change swaps the default typeface; labels painted before must not keep the old one.
TEST_F (PresetTreeItemsTest, LabelsFollowADefaultTypefaceChange)
{
    makeFolders ({ "Vocals" });
    PhosphorTheme theme;
    tree.setTheme (&theme);
    build();
    for (int row = 0; row < tree.getNumRowsInTree(); ++row)
        tree.getItemOnRow (row)->setItemWidth (-1);
    tree.updateVisibleItems();
    settle();
    auto* vocals = itemFor ("Vocals");
    ASSERT_NE (vocals, nullptr);

    for (const auto type : { PhosphorThemeType::amber, PhosphorThemeType::green })
    {
        SCOPED_TRACE ((int)type);
        theme.setThemeType (type);
        const PixelCountSupport::ScopedDefaultTypeface themed (theme.getTypeface());
        juce::Image image (juce::Image::ARGB, tree.getWidth(), tree.getHeight(), true);
        {
            juce::Graphics g (image);
            tree.paintEntireComponent (g, false);
        }
        const auto themeFont = [&theme] (float height)
        { return juce::Font (juce::FontOptions (theme.getTypeface()).withHeight (height)); };

        // Folders are labelled an indent and 5 in, in a font 0.8 of the row high; Favorites at 12%
        // of the body, 0.9 of the row high. Left of the label lies only the guide line.
        struct Case
        {
            MTreeViewItem* item;
            juce::String label;
            int labelX;
            float fontShare;
        };
        const auto favoritesBody = favorites->getItemPosition (true);
        const auto vocalsBody = vocals->getItemPosition (true);
        for (const auto& c : { Case { favorites, "Favorites",
                                      favoritesBody.getX() + (int)((float)favoritesBody.getWidth() * 0.12f), 0.9f },
                               Case { vocals, "Vocals", vocalsBody.getX() + 18 + 5, 0.8f } })
        {
            SCOPED_TRACE (c.label);
            // Inside the tree's one-pixel frame.
            const auto body = c.item->getItemPosition (true)
                                  .withHeight (c.item->getItemHeight())
                                  .getIntersection (tree.getLocalBounds().reduced (1));
            const auto ink = PixelCountSupport::drawnArea (image, body.withLeft (c.labelX - 2));
            const auto expected =
                PixelCountSupport::renderedInk (c.label, themeFont ((float)c.item->getItemHeight() * c.fontShare));
            EXPECT_NEAR (ink.getWidth(), expected.getWidth(), 1);
            EXPECT_NEAR (ink.getHeight(), expected.getHeight(), 1);
        }
    }
}
