/*
 * Checks the preset tree's file rules against real folders on disk: how names are ordered, which
 * subfolders are listed, how drags are described and what drops do. PresetTree builds a fixed set
 * of folders, files and links; at() turns the tables' short path notation into files, and
 * snapshot() turns a folder into text, so one string comparison shows whether a drop touched
 * anything. The table of drops asks first whether a drop is accepted, then carries it out, then
 * compares the returned flags and the disk. That order matters because a drop changes the very
 * files the question is about.
 */
#include "presets/mtree/PresetTreeModel.h"
#include "presets/PresetLibrary.h"
#include "unit/TemporaryHome.h"

#include <gtest/gtest.h>

#include <vector>

using namespace PresetTreeModel;

namespace
{
// Reduces a comparison result to -1, 0 or 1, so that the tests rely on its sign and not on its
// size: 5 gives 1 - 0 = 1, and -3 gives 0 - 1 = -1.
int sign (int value)
{
    return (value > 0) - (value < 0);
}

// digits ('9', 3) is "999". A count of 0 gives an empty string, which the folder sort test uses
// for names without a leading zero.
juce::String digits (char digit, int count)
{
    return juce::String::repeatedString (juce::String::charToString (digit), count);
}

// A presets root from the platform's documents folder in a throw-away home, holding:
//   Default.Q58Preset
//   A/  a1.Q58Preset  readme.txt  .notes  Child/ (c1.Q58Preset, Up -> ..)
//   B/  b1.Q58Preset  c1.Q58Preset
//   FAV/  .trash/  Elsewhere -> <home>/Outside
// and beside it <home>/Outside/ with o1.Q58Preset, c1.Q58Preset, notes.txt and Sub/.
// Every file holds its own path, so a file that moved can be told from one that was overwritten.
class PresetTree
{
public:
    // Runs after home and root have been initialised, since at() needs both to place the files.
    PresetTree()
    {
        // The text written is the notation itself, prefix included: <home>/Outside/o1.Q58Preset
        // holds "@Outside/o1.Q58Preset", and the drop table compares against exactly that.
        for (const auto* path : { "Default.Q58Preset", "A/a1.Q58Preset", "A/readme.txt", "A/.notes",
                                  "A/Child/c1.Q58Preset", "B/b1.Q58Preset", "B/c1.Q58Preset", "@Outside/o1.Q58Preset",
                                  "@Outside/c1.Q58Preset", "@Outside/notes.txt" })
        {
            const auto file = at (path);
            // Writing a file does not create its folder, so the parents have to exist first. This
            // is also what creates A, A/Child, B and Outside.
            file.getParentDirectory().createDirectory();
            file.replaceWithText (path);
        }
        for (const auto* path : { "FAV", ".trash", "@Outside/Sub" })
            at (path).createDirectory();
        // The target is stored as the relative text "..", which from inside A/Child leads to A. A
        // copy of the link therefore still reads ".." in its new place, and the drop table checks
        // for that.
        juce::File::createSymbolicLink (at ("A/Child/Up"), "..", false);
        juce::File::createSymbolicLink (at ("Elsewhere"), at ("@Outside").getFullPathName(), false);
    }

    // "X" lies in the presets root ("" is the root), "@X" in the home, "<super>" is the super
    // root's empty folder.
    juce::File at (const juce::String& path) const
    {
        // Has to come before the other branches, or "<super>" would become a child of the presets
        // root. The super root is stood for by a default-constructed juce::File.
        if (path == "<super>")
            return {};
        if (path.startsWithChar ('@'))
            return home.home.getChildFile (path.substring (1));
        return path.isEmpty() ? root : root.getChildFile (path);
    }

    // Everything below a folder without following links: paths, with each file's content.
    static juce::String snapshot (const juce::File& folder, const juce::File& skipped = {})
    {
        juce::StringArray entries;
        // Not following links keeps the walk finite, as A/Child/Up leads back to A. Hidden entries
        // such as A/.notes and .trash are included, so losing one shows too.
        for (const auto& entry :
             folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*", juce::File::FollowSymlinks::no))
        {
            // Leaves out the skipped folder as well as what lies below it. With the default
            // argument nothing is skipped.
            if (skipped != juce::File() && (entry == skipped || entry.isAChildOf (skipped)))
                continue;
            const auto path = entry.getRelativePathFrom (folder);
            // The link test comes first because isDirectory() follows links: Elsewhere would
            // otherwise be listed as a plain folder, and a change of its target would go unseen.
            entries.add (entry.isSymbolicLink() ? path + " -> " + entry.getNativeLinkedTarget()
                         : entry.isDirectory()  ? path + "/"
                                                : path + " = " + entry.loadFileAsString());
        }
        // The order in which a folder is read is not fixed, so the entries are sorted to make two
        // snapshots of the same state equal as strings.
        entries.sort (false);
        return entries.joinIntoString ("\n");
    }

    // Covers the whole home except the presets root, so it shows a source that was taken away as
    // well as a file that landed in the wrong place.
    juce::String outsideTheRoot() const { return snapshot (home.home, root); }
    juce::String insideTheRoot() const { return snapshot (root); }

    // Must stay declared before root: members are initialised in declaration order, and the
    // PresetLibrary that supplies root has to be made while the temporary home is in place.
    TemporaryHome home;
    const juce::File root = PresetLibrary().presetsRoot;
};

// Joins the names in list order, so a comparison checks order and letter case as well as content.
// The parent folders are dropped, so it suits files of one folder.
juce::String namesOf (const juce::Array<juce::File>& files)
{
    juce::StringArray names;
    for (const auto& file : files)
        names.add (file.getFileName());
    return names.joinIntoString (", ");
}
} // namespace

//==================================================================================================
TEST (PresetTreeModel, NaturalNameOrder)
{
    struct Case
    {
        juce::String a, b;
        // The sign wanted for a against b; 0 means that the two names count as equal, not that
        // they are identical.
        int expected;
    };
    // Digit runs compare by value and letters without case. For "a1b" and "a01c" the runs 1 and 01
    // are equal, so b against c decides. In the long cases, 25 nines stand against a run of 30
    // digits, and the shorter run comes first once leading zeros are set aside.
    const Case cases[] = {
        { "Bass 2", "Bass 10", -1 },
        { "b", "B", 0 },
        { "007", "7", 0 },
        { "Pad", "Pads", -1 },
        { "", "", 0 },
        { "", "a", -1 },
        { "Take 1", "take 2", -1 },
        { "take 2", "Take 10", -1 },
        { "a1b", "a01c", -1 }, // equal runs: the walk goes on after both
        { "x000", "x0", 0 },   // a run of zeros counts as 0
        { "x000", "x1", -1 },
        { "x 00", "x 0a", -1 },
        // Runs longer than a 64-bit number compare by length first, then digit by digit.
        { "a" + digits ('9', 25), "a1" + digits ('0', 29), -1 },
        { "a" + digits ('0', 5) + digits ('9', 25), "a" + digits ('9', 25), 0 },
        { "1" + digits ('0', 29) + "1", "1" + digits ('0', 29) + "2", -1 },
        { "18446744073709551616", "1", 1 }, // 2^64 would wrap to 0
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (sign (naturalNameCompare (c.a, c.b)), c.expected) << c.a << " vs " << c.b;
        // The swapped call must give the opposite sign. For an expected 0 this asks for 0 both
        // ways, so a comparison that favours its first argument fails.
        EXPECT_EQ (sign (naturalNameCompare (c.b, c.a)), -c.expected) << c.b << " vs " << c.a;
    }
}

// Only "Take 10", "take 2" and "Take 1" are created on disk. "Alpha" would lead by name, but it is
// missing and so has to follow all three, ahead of the other missing folders.
TEST (PresetTreeModel, FolderSortPutsMissingFoldersLastAndKeepsEqualNamesInOrder)
{
    TemporaryHome home;
    for (const auto* name : { "Take 10", "take 2", "Take 1" })
        home.home.getChildFile (name).createDirectory();

    // Forty missing folders whose names all compare equal ("take 7", "TAKE 07", ...): enough for
    // an unstable sort to reorder them.
    juce::Array<juce::File> equalNames;
    // The low four bits of i choose which letters of "take" are upper case, and i / 16 gives 0 to
    // 2 leading zeros, so the forty spellings all differ: i = 5 gives "TaKe 7", i = 33 gives "Take
    // 007".
    for (int i = 0; i < 40; ++i)
    {
        juce::String word;
        for (int letter = 0; letter < 4; ++letter)
        {
            const auto c = juce::String ("take")[letter];
            word << juce::String::charToString ((i >> letter) & 1 ? juce::CharacterFunctions::toUpperCase (c) : c);
        }
        equalNames.add (home.home.getChildFile (word + " " + digits ('0', i / 16) + "7"));
    }

    juce::Array<juce::File> folders;
    // Scatters the other folders among the equal names, at 5, at 20 and at the end, so that the
    // sort has to move entries past them.
    for (int i = 0; i < equalNames.size(); ++i)
    {
        if (i == 5)
            folders.add (home.home.getChildFile ("Take 10"));
        if (i == 20)
        {
            folders.add (home.home.getChildFile ("Alpha"));
            folders.add (home.home.getChildFile ("take 2"));
        }
        folders.add (equalNames[i]);
    }
    folders.add (home.home.getChildFile ("Take 1"));

    sortFolders (folders);

    juce::Array<juce::File> expected { home.home.getChildFile ("Take 1"), home.home.getChildFile ("take 2"),
                                       home.home.getChildFile ("Take 10"), home.home.getChildFile ("Alpha") };
    expected.addArray (equalNames);
    // Compares names rather than files, because juce::File equality ignores letter case on some
    // platforms and would then take "take 7" and "Take 7" for the same entry.
    EXPECT_EQ (namesOf (folders), namesOf (expected));
}

TEST (PresetTreeModel, VisibleSubFoldersSkipDotFoldersAndLinks)
{
    PresetTree tree;

    // "FAV" is an ordinary folder; ".trash", the link out of the root, and the files are not listed.
    auto rootFolders = visibleSubFolders (tree.root);
    // Sorted here so that the check is about which folders are found, not the order in which they
    // are found.
    sortFolders (rootFolders);
    EXPECT_EQ (namesOf (rootFolders), "A, B, FAV");
    EXPECT_TRUE (hasVisibleSubFolder (tree.root));

    // A link back to an ancestor would make the open-by-default tree endless.
    EXPECT_TRUE (visibleSubFolders (tree.at ("A/Child")).isEmpty());
    EXPECT_FALSE (hasVisibleSubFolder (tree.at ("A/Child")));
    // A folder that is not on disk simply has no subfolders.
    EXPECT_FALSE (hasVisibleSubFolder (tree.at ("@Outside/missing")));
}

TEST (PresetTreeModel, DragDescriptionsRoundTripAndMalformedOnesAreNeitherKind)
{
    PresetTree tree;

    const auto folder = readDragDescription (folderDragDescription (tree.at ("A"), false));
    EXPECT_EQ (folder.kind, DragDescription::Kind::folder);
    EXPECT_EQ (folder.folder, tree.at ("A"));
    // A void description stands for "nothing to drag": here for the presets root with the flag
    // set, and below for a folder that does not exist.
    EXPECT_TRUE (folderDragDescription (tree.root, true).isVoid());
    EXPECT_TRUE (folderDragDescription (tree.at ("Missing"), false).isVoid());

    const juce::Array<juce::File> files { tree.at ("A/a1.Q58Preset"), tree.at ("B/b1.Q58Preset") };
    const auto presets = readDragDescription (presetsDragDescription (files));
    EXPECT_EQ (presets.kind, DragDescription::Kind::presets);
    EXPECT_EQ (presets.presets, files);

    // Builds a description by hand, so that shapes the two description functions would not produce
    // can be read as well. A null kind leaves that property out altogether.
    const auto object = [] (const char* kind, const juce::Identifier& key, const juce::var& value)
    {
        // juce::DynamicObject is reference-counted; the juce::var returned below takes hold of it
        // and frees it with the last reference.
        auto* description = new juce::DynamicObject();
        if (kind != nullptr)
            description->setProperty ("kind", kind);
        description->setProperty (key, value);
        return juce::var (description);
    };
    const juce::var absolute (tree.at ("A").getFullPathName());
    // The kind is matched with its exact case, so "DIR" and "Files" are unknown, and "files" needs
    // its paths to be an array with at least one entry.
    for (const auto& malformed :
         { juce::var(), juce::var ("dir"), object ("DIR", "path", absolute), object (nullptr, "path", absolute),
           object ("files", "paths", juce::Array<juce::var>()), object ("files", "paths", absolute),
           object ("Files", "paths", juce::Array<juce::var> { absolute }) })
        EXPECT_EQ (readDragDescription (malformed).kind, DragDescription::Kind::none)
            << juce::JSON::toString (malformed);

    // A relative path names no file rather than one in the working folder, nor does one that
    // begins with "~" name the home or another user's.
    for (const auto* path : { "A", "~", "~/A", "~root" })
    {
        const auto relative = readDragDescription (object ("dir", "path", path));
        EXPECT_EQ (relative.kind, DragDescription::Kind::folder) << path;
        EXPECT_EQ (relative.folder, juce::File()) << path;
    }
    // In a list, such a path keeps its place as an empty juce::File instead of being dropped, so
    // the reader of the list can still tell that something was wrong.
    const auto tilde = readDragDescription (object ("files", "paths", juce::Array<juce::var> { "~/A.Q58Preset" }));
    // Has to be an ASSERT, since the next line reads the first element.
    ASSERT_EQ (tilde.presets.size(), 1);
    EXPECT_EQ (tilde.presets[0], juce::File());
}

//==================================================================================================
TEST (PresetTreeModel, DropsOnDisk)
{
    // folder and presets go through a drag description, as a drag inside the tree does; outside
    // hands plain path strings to the import functions.
    enum class Drag
    {
        folder,
        presets,
        outside
    };

    struct Case
    {
        const char* name;
        Drag drag;
        // In the notation of PresetTree::at(). A folder drag uses only the first entry.
        std::vector<juce::String> sources;
        juce::String target;
        // Has no effect for outside drags, as the import functions take no such flag.
        bool copy;
        bool accepted;
        // An empty text means that the whole drop is expected to go through; the checks on failed,
        // succeeded and refreshDue are derived from it.
        juce::String warningTitle, warningText;
        std::vector<juce::String> present; // "path" or "path = content"; checked when accepted
        std::vector<juce::String> absent;
        // Comes last with a default so that rows can leave it out. Two rows drop on the same FAV
        // path and differ only in this flag: with false the drop is refused, with true FAV is a
        // folder like the others.
        bool targetTakesFolders = true;
    };

    // Also the outcome of dropping a folder onto its own parent: A/Child dropped on A would have
    // to become A/Child, which is taken by the folder itself.
    const juce::String nameTaken = "A folder with the same name already exists here.";
    // clang-format off
    const Case cases[] = {
        { "folder move", Drag::folder, { "A" }, "B", false, true, "", "",
          { "B/A/a1.Q58Preset = A/a1.Q58Preset", "B/A/Child/c1.Q58Preset", "B/A/.notes" }, { "A" } },
        // The link back to an ancestor is copied as a link, not followed.
        { "folder copy", Drag::folder, { "A" }, "B", true, true, "", "",
          { "A/a1.Q58Preset", "B/A/a1.Q58Preset = A/a1.Q58Preset", "B/A/Child/c1.Q58Preset", "B/A/.notes",
            "B/A/Child/Up -> .." } },
        { "folder onto itself", Drag::folder, { "A" }, "A", false, false },
        { "folder copied onto itself", Drag::folder, { "A" }, "A", true, false },
        { "folder onto its child", Drag::folder, { "A" }, "A/Child", false, false },
        { "folder copied onto its child", Drag::folder, { "A" }, "A/Child", true, false },
        { "folder onto its parent", Drag::folder, { "A/Child" }, "A", false, true, "Move Folder", nameTaken,
          { "A/Child/c1.Q58Preset" }, { "A/Child/Child" } },
        { "folder copied onto its parent", Drag::folder, { "A/Child" }, "A", true, true, "Move Folder", nameTaken,
          { "A/Child/c1.Q58Preset" }, { "A/Child/Child" } },
        { "folder onto the super root", Drag::folder, { "A" }, "<super>", false, false },
        { "folder onto the favourites", Drag::folder, { "A" }, "FAV", false, false, "", "", {}, {}, false },
        { "folder onto a real FAV folder", Drag::folder, { "A" }, "FAV", false, true, "", "",
          { "FAV/A/a1.Q58Preset" }, { "A" } },
        { "folder onto a folder outside the root", Drag::folder, { "A" }, "@Outside", true, false },
        { "folder from outside the root", Drag::folder, { "@Outside/Sub" }, "B", false, false },
        { "folder onto a link out of the root", Drag::folder, { "A" }, "Elsewhere", false, false },

        { "presets move", Drag::presets, { "A/a1.Q58Preset", "B/b1.Q58Preset" }, "", false, true, "", "",
          { "a1.Q58Preset = A/a1.Q58Preset", "b1.Q58Preset = B/b1.Q58Preset" },
          { "A/a1.Q58Preset", "B/b1.Q58Preset" } },
        { "presets move with a name taken", Drag::presets, { "A/a1.Q58Preset", "A/Child/c1.Q58Preset" }, "B", false,
          true, "Move Preset", "Some files could not be moved.",
          { "B/a1.Q58Preset = A/a1.Q58Preset", "B/c1.Q58Preset = B/c1.Q58Preset", "A/Child/c1.Q58Preset" },
          { "A/a1.Q58Preset" } },
        { "presets onto their own folder", Drag::presets, { "A/a1.Q58Preset" }, "A", false, true, "Move Preset",
          "Some files could not be moved.", { "A/a1.Q58Preset = A/a1.Q58Preset" } },
        { "presets copied onto their own folder", Drag::presets, { "A/a1.Q58Preset" }, "A", true, true, "Copy Preset",
          "Some files could not be copied.", { "A/a1.Q58Preset = A/a1.Q58Preset" } },
        { "presets with the Default preset", Drag::presets, { "A/a1.Q58Preset", "Default.Q58Preset" }, "B", false,
          false },
        { "presets with a non-preset", Drag::presets, { "A/a1.Q58Preset", "A/readme.txt" }, "B", true, false },
        { "presets with a folder", Drag::presets, { "A/a1.Q58Preset", "A/Child" }, "B", false, false },
        { "presets onto the super root", Drag::presets, { "A/a1.Q58Preset" }, "<super>", true, false },
        { "presets onto a folder outside the root", Drag::presets, { "A/a1.Q58Preset" }, "@Outside", true, false },
        { "presets moved in from outside the root", Drag::presets, { "@Outside/o1.Q58Preset" }, "B", false, false },
        { "presets copied in from outside the root", Drag::presets, { "@Outside/o1.Q58Preset" }, "B", true, true,
          "", "",
          { "B/o1.Q58Preset = @Outside/o1.Q58Preset" } },

        { "import with a name taken", Drag::outside, { "@Outside/o1.Q58Preset", "@Outside/c1.Q58Preset" }, "B", false,
          true, "Import Preset", "Some files could not be copied.",
          { "B/o1.Q58Preset = @Outside/o1.Q58Preset", "B/c1.Q58Preset = B/c1.Q58Preset" } },
        { "import with a non-preset", Drag::outside, { "@Outside/o1.Q58Preset", "@Outside/notes.txt" }, "B", false,
          false },
        { "import of the Default preset", Drag::outside, { "Default.Q58Preset" }, "B", false, false },
        { "import onto the super root", Drag::outside, { "@Outside/o1.Q58Preset" }, "<super>", false, false },
        { "import onto a folder outside the root", Drag::outside, { "@Outside/o1.Q58Preset" }, "@Outside/Sub", false,
          false },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh tree for each row, since drops change the disk and the next row expects the
        // starting state.
        PresetTree tree;
        const auto insideBefore = tree.insideTheRoot();
        const auto outsideBefore = tree.outsideTheRoot();
        const DropTarget target { tree.at (c.target), tree.root, c.targetTakesFolders };

        juce::Array<juce::File> files;
        juce::StringArray paths;
        for (const auto& source : c.sources)
        {
            files.add (tree.at (source));
            paths.add (tree.at (source).getFullPathName());
        }

        bool accepted = false;
        DropResult result;
        if (c.drag == Drag::outside)
        {
            accepted = acceptsOutsideFiles (target, paths);
            // The drop is carried out even where it was not accepted, so a refused row also proves
            // that the drop function itself turns it down.
            result = importOutsideFiles (target, paths);
        }
        else
        {
            const auto description =
                c.drag == Drag::folder ? folderDragDescription (files[0], false) : presetsDragDescription (files);
            accepted = acceptsDragDescription (target, description, c.copy);
            result = dropDragDescription (target, description, c.copy);
        }

        EXPECT_EQ (accepted, c.accepted);
        EXPECT_EQ (result.warningTitle, c.warningTitle);
        EXPECT_EQ (result.warningText, c.warningText);
        // A drop that goes through in part counts as failed: with a1 moved and c1 held back by a
        // taken name, failed is true and succeeded is false, though a1 stays moved.
        EXPECT_EQ (result.failed, c.warningText.isNotEmpty());
        EXPECT_EQ (result.succeeded, c.accepted && c.warningText.isEmpty());
        // A folder that could not go leaves the tree as it is; file drops always re-read it.
        EXPECT_EQ (result.refreshDue, c.accepted && (c.drag != Drag::folder || c.warningText.isEmpty()));

        // Holds for imports too: they copy, so the files in Outside must still be there with their
        // content.
        EXPECT_EQ (tree.outsideTheRoot(), outsideBefore);
        // A refused drop must leave names, contents and links as they were, so the whole root is
        // compared and the present and absent lists are not consulted.
        if (! c.accepted)
        {
            EXPECT_EQ (tree.insideTheRoot(), insideBefore);
            continue;
        }
        for (const auto& entry : c.present)
        {
            // The path ends at the first space, or is the whole entry if there is none, so paths
            // in the table must not contain spaces. "B/c1.Q58Preset = B/c1.Q58Preset" gives the
            // path, then the content that shows the file was not overwritten.
            const auto path = entry.upToFirstOccurrenceOf (" ", false, false);
            const auto file = tree.at (path);
            // exists() follows links, so the second test lets a link count as present even when
            // its target cannot be reached.
            EXPECT_TRUE (file.exists() || file.isSymbolicLink()) << path;
            if (entry.contains (" = "))
                EXPECT_EQ (file.loadFileAsString(), entry.fromFirstOccurrenceOf (" = ", false, false)) << path;
            if (entry.contains (" -> "))
                EXPECT_EQ (file.getNativeLinkedTarget(), entry.fromFirstOccurrenceOf (" -> ", false, false)) << path;
        }
        for (const auto& path : c.absent)
            EXPECT_FALSE (tree.at (path).exists()) << path;
    }
}

// Names that begin with "~" are names: juce::File::getChildFile would read "~x" as a path of the
// home or the working folder. The test runs in the home so that such a stray shows there.
TEST (PresetTreeModel, DropsKeepNamesBeginningWithATildeInTheTargetFolder)
{
    PresetTree tree;
    // The working folder belongs to the whole process, so it is kept here and put back after the
    // drops for the tests that follow.
    const auto previousWorkingFolder = juce::File::getCurrentWorkingDirectory();
    tree.home.home.setAsCurrentWorkingDirectory();
    // Joins the path as text, because PresetTree::at() goes through getChildFile and would misread
    // "~/k.Q58Preset" or "~Keys/k.Q58Preset".
    const auto inRoot = [&] (const juce::String& path)
    { return juce::File (tree.root.getFullPathName() + "/" + path); };
    for (const auto* path : { "A/~Bass.Q58Preset", "A/~.Q58Preset", "~/k.Q58Preset", "~Keys/k.Q58Preset" })
    {
        inRoot (path).getParentDirectory().createDirectory();
        inRoot (path).replaceWithText (path);
    }
    // at() will do here, as the path handed to getChildFile begins with "Outside" and not with the
    // tilde.
    const auto outsideFile = tree.at ("@Outside/~o.Q58Preset");
    outsideFile.replaceWithText ("outside");
    // Taken after the outside file is written and before the first drop, so that any difference at
    // the end comes from the drops.
    const auto outsideBefore = tree.outsideTheRoot();
    const DropTarget intoB { tree.at ("B"), tree.root, true };

    // The last argument is false for a move and true for a copy: A/~Bass.Q58Preset and the folder
    // "~" must be gone from their old places below, while A/~.Q58Preset and ~Keys must be in both.
    EXPECT_TRUE (dropPresets (intoB, { inRoot ("A/~Bass.Q58Preset") }, false).succeeded);
    EXPECT_TRUE (dropPresets (intoB, { inRoot ("A/~.Q58Preset") }, true).succeeded);
    EXPECT_TRUE (dropFolder (intoB, inRoot ("~"), false).succeeded);
    EXPECT_TRUE (dropFolder (intoB, inRoot ("~Keys"), true).succeeded);
    EXPECT_TRUE (importOutsideFiles (intoB, { outsideFile.getFullPathName() }).succeeded);
    previousWorkingFolder.setAsCurrentWorkingDirectory();

    for (const auto* path : { "B/~Bass.Q58Preset", "B/~.Q58Preset", "A/~.Q58Preset", "B/~/k.Q58Preset",
                              "B/~Keys/k.Q58Preset", "~Keys/k.Q58Preset", "B/~o.Q58Preset" })
        EXPECT_TRUE (inRoot (path).existsAsFile()) << path;
    for (const auto* path : { "A/~Bass.Q58Preset", "~" })
        EXPECT_FALSE (inRoot (path).exists()) << path;
    EXPECT_EQ (tree.outsideTheRoot(), outsideBefore);
}
