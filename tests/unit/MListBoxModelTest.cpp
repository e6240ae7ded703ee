/*
 * Tests the preset list on real files below a temporary home, together with the display names it
 * sorts by and the drag descriptions it hands out. A model fills its files array either from a
 * folder or from the favourites, and its rows are indices into that array. Favourites travel from
 * the model's list through a juce::PropertiesFile to disk, and the tests read that file back as
 * XML, so they see what was really written and not what the model remembers. Several instances may
 * share the one settings file, so changes have to be merged with what is stored there.
 */
#include "presets/mtree/MListBoxModel.h"
#include "presets/mtree/PresetDisplayName.h"
#include "presets/mtree/PresetTreeModel.h"
#include "unit/TemporaryHome.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
juce::StringArray namesOf (const juce::Array<juce::File>& files)
{
    juce::StringArray names;
    for (const auto& file : files)
        names.add (file.getFileName());
    return names;
}

// Full paths tell apart presets of the same name in different folders, which namesOf cannot.
juce::StringArray pathsOf (const juce::Array<juce::File>& files)
{
    juce::StringArray paths;
    for (const auto& file : files)
        paths.add (file.getFullPathName());
    return paths;
}

// Builds an expected list; juce::StringArray compares both order and letter case, so the tests
// check the two at once.
juce::StringArray lines (std::initializer_list<const char*> texts)
{
    juce::StringArray result;
    for (const auto* text : texts)
        result.add (text);
    return result;
}

// A throw-away home with a presets root whose files are made on demand.
class PresetListTest : public ::testing::Test
{
protected:
    // The parent folder comes first because a file cannot be written into a folder that does not
    // exist. "Live/Mix.Q58Preset" thus creates Live as well.
    juce::File make (const juce::String& relativePath)
    {
        const auto file = home.presetsRoot().getChildFile (relativePath);
        file.getParentDirectory().createDirectory();
        file.replaceWithText (relativePath);
        return file;
    }

    // Forms the path without touching the disk, so it also serves for folders that are meant to be
    // missing.
    juce::File folder (const juce::String& relativePath) const
    {
        return home.presetsRoot().getChildFile (relativePath);
    }

    // What the favourites' settings file holds on disk under "favoritePresets"; null when the file
    // or the key is not there.
    std::unique_ptr<juce::String> storedFavourites() const
    {
        // Parses the file directly instead of asking the PropertiesFile, whose values in memory
        // may be newer than those on disk.
        const auto xml = juce::parseXML (MListBoxModel::favouritesFileLocation());
        if (xml == nullptr || !xml->hasTagName ("PROPERTIES"))
            return nullptr;
        // PropertiesFile writes one VALUE element per key, with the key in "name" and the text in
        // "val".
        for (const auto* value : xml->getChildWithTagNameIterator ("VALUE"))
            if (value->getStringAttribute ("name") == MListBoxModel::favouritesKey)
                return std::make_unique<juce::String> (value->getStringAttribute ("val"));
        // Null for a missing key stays distinct from an empty string, which is what is stored once
        // the last favourite has been removed.
        return nullptr;
    }

    // A model with the favourites' settings file, as one instance of the plug-in has it.
    struct Instance
    {
        Instance()
            : settings (MListBoxModel::createFavouritesFile())
        {
            // The model must have its settings before loadFavourites, which otherwise leaves it
            // with an empty list.
            model.propertiesFile = settings.get();
            model.loadFavourites();
        }

        // Declared before the model, which is given the raw pointer: members are destroyed in
        // reverse order, so the model goes first.
        std::unique_ptr<juce::PropertiesFile> settings;
        MListBoxModel model;
    };

    // Googletest builds a new fixture for each test, so no favourites file is left over from an
    // earlier one. An Instance has to be created after it, as its settings file lies below this
    // home.
    TemporaryHome home;
};
} // namespace

//==================================================================================================
TEST (PresetDisplayName, IsTheFileNameCutBeforeItsLastDotUnlessTheDotStartsIt)
{
    // The cut looks at the last path component alone, so the dot in "v1.0" does not shorten "Mix".
    // A backslash is an ordinary character in a Linux file name and stays.
    const struct
    {
        const char* path;
        const char* name;
    } cases[] = {
        { "/p/Mix.Q58Preset", "Mix" },
        { "/p/My.Mix.Q58Preset", "My.Mix" },
        { "/p/.Q58Preset", ".Q58Preset" },
        { "/p/Mix", "Mix" },
        { "/p/v1.0/Mix", "Mix" },
        { "/p/v1.0/.hidden", ".hidden" },
        { "/p/x.", "x" },
        { "/p/Back\\slash.Q58Preset", "Back\\slash" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (presetDisplayName (juce::File (c.path)), juce::String (c.name)) << c.path;
}

//==================================================================================================
TEST_F (PresetListTest, ListsPresetFilesByNameWithDefaultFirstAndLeavesOthersOut)
{
    // Of these eleven files six are listed. The extension matches in any case, names that begin
    // with a dot are left out, and "Default.txt" shows that the name alone does not make a preset.
    for (const auto* name : { "b.Q58Preset", "A.Q58Preset", "default.Q58Preset", ".x.Q58Preset", "c.q58preset", "c.txt",
                              "notes", "Default.txt", ".Q58Preset", "a10.Q58Preset", "a9.Q58Preset" })
        make (name);
    // A folder carrying the preset extension must not appear as a row.
    folder ("Folder.Q58Preset").createDirectory();

    MListBoxModel model;
    model.rescanFolder (home.presetsRoot());

    // Plain case-blind order, not the tree's natural order: "a10" comes before "a9".
    EXPECT_EQ (namesOf (model.files), lines ({ "default.Q58Preset", "A.Q58Preset", "a10.Q58Preset", "a9.Q58Preset",
                                               "b.Q58Preset", "c.q58preset" }));
    EXPECT_EQ (model.getNumRows(), 6);
    EXPECT_EQ (model.folder, home.presetsRoot());
}

TEST_F (PresetListTest, PutsTheDefaultPresetFirstInEveryFolder)
{
    // The default preset is recognised in capitals and below the root too; by plain name order
    // "Aa" would come first.
    for (const auto* name : { "Live/Aa.Q58Preset", "Live/DEFAULT.Q58Preset", "Live/Zz.Q58Preset" })
        make (name);

    MListBoxModel model;
    model.rescanFolder (folder ("Live"));
    EXPECT_EQ (namesOf (model.files), lines ({ "DEFAULT.Q58Preset", "Aa.Q58Preset", "Zz.Q58Preset" }));
}

TEST_F (PresetListTest, AFolderThatIsNotThereOrIsAFileListsNothing)
{
    const auto file = make ("Mix.Q58Preset");
    MListBoxModel model;
    for (const auto& target : { folder ("Missing"), file, juce::File() })
    {
        // Filling the list with one row before each target proves that the failed scan clears it;
        // an already empty list would pass regardless.
        model.rescanFolder (home.presetsRoot());
        ASSERT_EQ (model.getNumRows(), 1);
        model.rescanFolder (target);
        EXPECT_EQ (model.getNumRows(), 0) << target.getFullPathName();
        // The model takes over the folder even when there is nothing to list in it.
        EXPECT_EQ (model.folder, target);
    }
}

TEST (PresetListSort, OrdersByDisplayNameIgnoringCaseAndExchangesEqualNames)
{
    // Sorting needs no files on disk, as it works on the names. Comparing by character code would
    // put the capital "C" first.
    const auto sorted = MListBoxModel::sortFilesByName (
        { juce::File ("/p/b.Q58Preset"), juce::File ("/p/C.Q58Preset"), juce::File ("/p/a.Q58Preset") });
    EXPECT_EQ (namesOf (sorted), lines ({ "a.Q58Preset", "b.Q58Preset", "C.Q58Preset" }));

    // Every pass exchanges equal neighbours: two equals swap once, three end rotated.
    EXPECT_EQ (
        pathsOf (MListBoxModel::sortFilesByName ({ juce::File ("/x/Mix.Q58Preset"), juce::File ("/y/mix.q58preset") })),
        lines ({ "/y/mix.q58preset", "/x/Mix.Q58Preset" }));
    // Two full passes that swap equal neighbours turn a, b, c into b, a, c, then b, c, a, then c,
    // b, a, and finally c, a, b.
    EXPECT_EQ (
        pathsOf (MListBoxModel::sortFilesByName (
            { juce::File ("/a/Mix.Q58Preset"), juce::File ("/b/Mix.Q58Preset"), juce::File ("/c/Mix.Q58Preset") })),
        lines ({ "/c/Mix.Q58Preset", "/a/Mix.Q58Preset", "/b/Mix.Q58Preset" }));

    EXPECT_TRUE (MListBoxModel::sortFilesByName ({}).isEmpty());
}

TEST_F (PresetListTest, RowsAreFoundByTheirExactPath)
{
    const auto mix = make ("Mix.Q58Preset");
    // This name differs from the first by case alone, so the test needs a file system that keeps
    // the two apart; the row count below confirms it.
    const auto lowerMix = make ("mix.Q58Preset");
    MListBoxModel model;
    model.rescanFolder (home.presetsRoot());
    ASSERT_EQ (model.getNumRows(), 2);

    EXPECT_EQ (model.getFile (model.indexOfFile (mix)), mix);
    EXPECT_EQ (model.getFile (model.indexOfFile (lowerMix)), lowerMix);
    EXPECT_EQ (model.indexOfFile (folder ("MIX.Q58Preset")), -1);
    // Row 2 is just past the end of the two rows. Such rows yield an empty juce::File instead of
    // reading outside the array.
    for (const int row : { -1, 2, 100 })
        EXPECT_EQ (model.getFile (row), juce::File()) << row;
}

//==================================================================================================
TEST_F (PresetListTest, TheFavouritesViewListsExistingPresetFilesAndKeepsTheFolder)
{
    const auto liveMix = make ("Live/Mix.Q58Preset");
    const auto studioMix = make ("Studio/Mix.Q58Preset");
    const auto gone = make ("Gone.Q58Preset");
    const auto text = make ("Notes.txt");
    folder ("Dir.Q58Preset").createDirectory();

    Instance instance;
    auto& model = instance.model;
    // Two of these five will be listed: one is deleted below, one has another extension and one is
    // a folder.
    for (const auto& file : { liveMix, gone, text, folder ("Dir.Q58Preset"), studioMix })
        model.addFavourite (file.getFullPathName());
    // A path that is not absolute names no file, not one in the working folder.
    model.addFavourite ("Live/Mix.Q58Preset");
    // The working folder moves to the presets root so that the relative path would resolve to an
    // existing preset if it were accepted. It is a setting of the whole process, so the old one is
    // kept for restoring.
    const auto workingFolder = juce::File::getCurrentWorkingDirectory();
    home.presetsRoot().setAsCurrentWorkingDirectory();
    gone.deleteFile();

    model.rescanFolder (folder ("Live"));
    model.setShowFavourites (true);
    EXPECT_TRUE (model.showingFavourites);
    EXPECT_EQ (model.folder, folder ("Live"));
    // Two presets of the same name in different folders are both listed.
    EXPECT_EQ (model.getNumRows(), 2);
    EXPECT_NE (model.indexOfFile (liveMix), -1);
    EXPECT_NE (model.indexOfFile (studioMix), -1);
    workingFolder.setAsCurrentWorkingDirectory();

    // The missing one stays stored and comes back with its file.
    EXPECT_TRUE (storedFavourites()->contains (gone.getFullPathName()));
    gone.replaceWithText ("back");
    // Asking for the favourites again while they are showing rebuilds the rows, which is how the
    // returned file gets in.
    model.setShowFavourites (true);
    EXPECT_EQ (model.getNumRows(), 3);

    // Leaving the view lists the remembered folder again, here Live with its single preset.
    model.setShowFavourites (false);
    EXPECT_FALSE (model.showingFavourites);
    EXPECT_EQ (namesOf (model.files), lines ({ "Mix.Q58Preset" }));

    model.setShowFavourites (true);
    // Choosing a folder ends the favourites view by itself.
    model.rescanFolder (folder ("Studio"));
    EXPECT_FALSE (model.showingFavourites);
}

//==================================================================================================
TEST_F (PresetListTest, TheFavouritesFileLiesInTheApplicationDataFolder)
{
    EXPECT_EQ (MListBoxModel::favouritesFileLocation(),
               home.home.getChildFile (".config/Fennoq Trevane/Q58 Dravo/Q58 Dravo_Presets.settings"));

    const auto options = MListBoxModel::favouritesFileOptions();
    EXPECT_EQ (options.applicationName, "Q58 Dravo_Presets");
    EXPECT_EQ (options.filenameSuffix, "settings");
    EXPECT_EQ (options.folderName, "Fennoq Trevane/Q58 Dravo");
    // A change left to the PropertiesFile timer reaches the disk after this delay, so a caller
    // that needs it there sooner has to save explicitly.
    EXPECT_EQ (options.millisecondsBeforeSaving, 200);
    EXPECT_FALSE (options.commonToAllUsers);
    EXPECT_FALSE (options.ignoreCaseOfKeyNames);
    EXPECT_FALSE (options.doNotSave);
    EXPECT_EQ (options.processLock, nullptr);
    EXPECT_EQ (options.storageFormat, juce::PropertiesFile::storeAsXML);
}

TEST_F (PresetListTest, AStarChangeWritesTheFavouritesJoinedByLineFeedsAtOnce)
{
    const auto a = make ("A.Q58Preset");
    const auto b = make ("Live/B.Q58Preset");

    Instance instance;
    // Opening the settings and loading from them must not write anything.
    EXPECT_EQ (storedFavourites(), nullptr);

    instance.model.addFavourite (b.getFullPathName());
    instance.model.addFavourite (a.getFullPathName());
    // Adding a stored path again neither repeats it nor moves it to the end.
    instance.model.addFavourite (b.getFullPathName());
    ASSERT_NE (storedFavourites(), nullptr);
    EXPECT_EQ (*storedFavourites(), b.getFullPathName() + "\n" + a.getFullPathName());
    // Nothing is left waiting for the delayed save: the change was written within the call.
    EXPECT_FALSE (instance.settings->needsToBeSaved());

    instance.model.removeFavourite (b.getFullPathName());
    EXPECT_EQ (*storedFavourites(), a.getFullPathName());
    instance.model.removeFavourite (a.getFullPathName());
    // Removing the last favourite stores an empty string and keeps the key; dereferencing the
    // result relies on that.
    EXPECT_EQ (*storedFavourites(), "");
    EXPECT_TRUE (instance.model.favourites.isEmpty());
}

TEST_F (PresetListTest, LoadingDropsBlankLinesAndRepeatsButKeepsPathsThatDifferInCase)
{
    Instance writer;
    // The text mixes the line endings \n, \r\n and \r and holds an empty line and one of spaces.
    // The model shares this PropertiesFile object, so the value need not reach the disk first.
    writer.settings->setValue (MListBoxModel::favouritesKey, "/p/X\n\n/p/x\n  \n/p/Y\r\n/p/X\r/p/Z");

    MListBoxModel model;
    model.propertiesFile = writer.settings.get();
    // An entry already in memory must vanish, since loading replaces the list instead of adding to
    // it.
    model.favourites.add ("/p/stale");
    model.loadFavourites();
    // Linux names differ by case: "/p/x" is another file, not a repeat of "/p/X".
    EXPECT_EQ (model.favourites, lines ({ "/p/X", "/p/x", "/p/Y", "/p/Z" }));
}

TEST_F (PresetListTest, WithoutASettingsFileFavouritesLiveInMemoryOnly)
{
    // With propertiesFile left unset, adding works in memory, storing creates no file, and loading
    // empties the list because there is nothing to read.
    MListBoxModel model;
    model.addFavourite ("/p/A.Q58Preset");
    EXPECT_TRUE (model.isFavourite ("/p/A.Q58Preset"));
    model.storeFavourites();
    model.loadFavourites();
    EXPECT_TRUE (model.favourites.isEmpty());
    EXPECT_FALSE (MListBoxModel::favouritesFileLocation().exists());
}

TEST_F (PresetListTest, FavouritesCompareAsTheFileSystemComparesNames)
{
    const auto upper = make ("Mix.Q58Preset");
    const auto lower = make ("mix.Q58Preset");

    Instance instance;
    auto& model = instance.model;
    model.addFavourite (upper.getFullPathName());
    EXPECT_FALSE (model.isFavourite (lower.getFullPathName()));
    model.addFavourite (lower.getFullPathName());
    // The helper takes C strings, hence toRawUTF8; it copies them within this statement, so the
    // pointers are not kept.
    EXPECT_EQ (model.favourites, lines ({ upper.getFullPathName().toRawUTF8(), lower.getFullPathName().toRawUTF8() }));

    // Removing "Mix" must not drop "mix".
    model.removeFavourite (upper.getFullPathName());
    EXPECT_EQ (model.favourites, lines ({ lower.getFullPathName().toRawUTF8() }));
    EXPECT_EQ (*storedFavourites(), lower.getFullPathName());

    model.addFavourite (upper.getFullPathName());
    model.setShowFavourites (true);
    // Both spellings are favourites again and count as two files, so neither hides the other's
    // row.
    EXPECT_EQ (model.getNumRows(), 2);
}

TEST_F (PresetListTest, TwoInstancesKeepEachOthersFavourites)
{
    const auto x = make ("X.Q58Preset");
    const auto y = make ("Y.Q58Preset");
    const auto z = make ("Z.Q58Preset");

    // Both open before either changes anything, so each has read an empty list.
    Instance first;
    Instance second;

    first.model.addFavourite (x.getFullPathName());
    second.model.addFavourite (y.getFullPathName());
    // The second instance still remembers an empty list, so x survives only because the stored
    // favourites are read again before y is added.
    EXPECT_EQ (*storedFavourites(), x.getFullPathName() + "\n" + y.getFullPathName());

    first.model.removeFavourite (x.getFullPathName());
    EXPECT_EQ (*storedFavourites(), y.getFullPathName());
    // The removal also brought the first instance's own list up to date: it now holds y, which the
    // other instance added.
    EXPECT_EQ (first.model.favourites, lines ({ y.getFullPathName().toRawUTF8() }));

    // A change the first instance stored but has not written yet is written before it re-reads.
    first.model.favourites.add (z.getFullPathName());
    // This puts y and z into the instance's settings without writing them. Were the file re-read
    // first, z would be lost; written first, the stored list grows from y to y, z and then to y,
    // z, x.
    first.model.storeFavourites();
    first.model.addFavourite (x.getFullPathName());
    EXPECT_EQ (*storedFavourites(), y.getFullPathName() + "\n" + z.getFullPathName() + "\n" + x.getFullPathName());

    // Each instance writing its unsaved state on the way out undoes nothing.
    second.settings.reset();
    // PropertiesFile saves pending changes when it is destroyed. The second instance last knew x
    // and y, so a pending save there would have replaced the newer list.
    first.settings.reset();
    EXPECT_EQ (*storedFavourites(), y.getFullPathName() + "\n" + z.getFullPathName() + "\n" + x.getFullPathName());
}

//==================================================================================================
TEST_F (PresetListTest, OnlySelectedPresetFilesStartADrag)
{
    const auto mix = make ("Mix.Q58Preset");
    const auto notes = make ("Notes.txt");

    MListBoxModel model;
    model.files = { mix, notes };

    const auto rows = [] (std::initializer_list<int> list)
    {
        // SparseSet ranges exclude their end, so { row, row + 1 } selects a single row.
        juce::SparseSet<int> set;
        for (const int row : list)
            set.addRange ({ row, row + 1 });
        return set;
    };

    // A void description means that no drag starts. That holds for an empty selection, for a text
    // file, for a row past the end, and for a preset selected together with a text file: one
    // unsuitable file stops the whole drag.
    EXPECT_TRUE (model.getDragSourceDescription (rows ({})).isVoid());
    EXPECT_TRUE (model.getDragSourceDescription (rows ({ 1 })).isVoid());
    EXPECT_TRUE (model.getDragSourceDescription (rows ({ 5 })).isVoid());
    EXPECT_TRUE (model.getDragSourceDescription (rows ({ 0, 1 })).isVoid());

    // Rows outside the list are skipped instead of stopping the drag, so -3, 0 and 7 leave the
    // preset in row 0. Reading the result through PresetTreeModel checks that the list writes what
    // the tree can read.
    const auto description =
        PresetTreeModel::readDragDescription (model.getDragSourceDescription (rows ({ -3, 0, 7 })));
    EXPECT_EQ (description.kind, PresetTreeModel::DragDescription::Kind::presets);
    EXPECT_EQ (description.presets, juce::Array<juce::File> { mix });
}
