#include "platform/PlatformFiles.h"
#include "platform/PlatformFolders.h"
#include "platform/PlatformTrash.h"
#include "tools/guihost/TrashRecordPath.h"
#include "unit/ScopedFileSizeLimit.h"
#include "unit/TemporaryHome.h"

#include <gtest/gtest.h>

#include <unistd.h>

// JUCE takes the documents folder from ~/.config/user-dirs.dirs when it names an existing folder,
// else ~/Documents; the application-data folder is ~/.config. Neither XDG_DOCUMENTS_DIR nor
// XDG_CONFIG_HOME is read from the environment.
TEST (PlatformFolders, DocumentsFolderFollowsUserDirsElseFallsBack)
{
    struct Case
    {
        const char* userDirsLine; // nullptr: no user-dirs.dirs at all
        bool createNamedFolder;
        const char* expected; // relative to the home folder
    };
    const Case cases[] = {
        { nullptr, false, "Documents" },
        { "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"", true, "Dokumente" },
        { "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"", false, "Documents" },
    };

    for (const auto& c : cases)
    {
        TemporaryHome home;
        ASSERT_TRUE (home.home.isDirectory());
        home.set ("XDG_DOCUMENTS_DIR", home.home.getChildFile ("FromVariable").getFullPathName());
        home.set ("XDG_CONFIG_HOME", home.home.getChildFile ("ConfigFromVariable").getFullPathName());

        if (c.userDirsLine != nullptr)
            ASSERT_TRUE (home.home.getChildFile (".config").createDirectory() &&
                         home.home.getChildFile (".config/user-dirs.dirs")
                             .replaceWithText (juce::String ("# written by the test\n") + c.userDirsLine + "\n"));
        if (c.createNamedFolder)
            ASSERT_TRUE (home.home.getChildFile ("Dokumente").createDirectory());

        EXPECT_EQ (Platform::documentsFolder(), home.home.getChildFile (c.expected))
            << (c.userDirsLine != nullptr ? c.userDirsLine : "no user-dirs.dirs");
        EXPECT_EQ (Platform::userApplicationDataFolder(), home.home.getChildFile (".config"));
    }
}

TEST (PlatformFolders, NoHomeGivesNoFolders)
{
    TemporaryHome home;
    home.set ("HOME", "");

    EXPECT_EQ (Platform::documentsFolder(), juce::File());
    EXPECT_EQ (Platform::userApplicationDataFolder(), juce::File());
}

TEST (PlatformFiles, ExistsAndIsDirectory)
{
    TemporaryHome home;
    const auto file = home.home.getChildFile ("file.txt");
    ASSERT_TRUE (file.replaceWithText ("x"));

    EXPECT_TRUE (Platform::exists (file));
    EXPECT_FALSE (Platform::isDirectory (file));
    EXPECT_TRUE (Platform::exists (home.home));
    EXPECT_TRUE (Platform::isDirectory (home.home));
    EXPECT_FALSE (Platform::exists (home.home.getChildFile ("missing")));
    EXPECT_FALSE (Platform::isDirectory (home.home.getChildFile ("missing")));
    EXPECT_FALSE (Platform::exists (juce::File()));
    EXPECT_FALSE (Platform::isDirectory (juce::File()));
}

TEST (PlatformFiles, CopyNeverReplacesWhatIsAtTheTarget)
{
    TemporaryHome home;
    const auto source = home.home.getChildFile ("Preset.Q58Preset");
    ASSERT_TRUE (source.replaceWithText ("source"));

    // Into a free path: copied, source kept.
    const auto fresh = home.home.getChildFile ("Copy.Q58Preset");
    EXPECT_TRUE (Platform::copyFileNoOverwrite (source, fresh));
    EXPECT_EQ (fresh.loadFileAsString(), "source");
    EXPECT_EQ (source.loadFileAsString(), "source");

    // An existing file, an empty folder and a dangling link stay as they are.
    const auto existing = home.home.getChildFile ("Existing.Q58Preset");
    ASSERT_TRUE (existing.replaceWithText ("keep me"));
    EXPECT_FALSE (Platform::copyFileNoOverwrite (source, existing));
    EXPECT_EQ (existing.loadFileAsString(), "keep me");

    const auto folder = home.home.getChildFile ("Folder.Q58Preset");
    ASSERT_TRUE (folder.createDirectory());
    EXPECT_FALSE (Platform::copyFileNoOverwrite (source, folder));
    EXPECT_TRUE (folder.isDirectory());

    const auto link = home.home.getChildFile ("Dangling.Q58Preset");
    ASSERT_EQ (symlink ("/nonexistent/target", link.getFullPathName().toRawUTF8()), 0);
    EXPECT_FALSE (Platform::copyFileNoOverwrite (source, link));
    EXPECT_TRUE (link.isSymbolicLink());

    // Onto itself, from a missing source or a folder: nothing.
    EXPECT_FALSE (Platform::copyFileNoOverwrite (source, source));
    EXPECT_EQ (source.loadFileAsString(), "source");
    EXPECT_FALSE (Platform::copyFileNoOverwrite (home.home.getChildFile ("missing"), home.home.getChildFile ("new1")));
    EXPECT_FALSE (Platform::copyFileNoOverwrite (folder, home.home.getChildFile ("new2")));
    EXPECT_FALSE (home.home.getChildFile ("new1").exists());
    EXPECT_FALSE (home.home.getChildFile ("new2").exists());

    // A name differing only in case is another file here: the copy lands beside it.
    if (!home.isCaseSensitive())
        GTEST_SKIP() << "the temporary folder ignores letter case";
    const auto caseVariant = home.home.getChildFile ("EXISTING.q58preset");
    EXPECT_TRUE (Platform::copyFileNoOverwrite (source, caseVariant));
    EXPECT_EQ (caseVariant.loadFileAsString(), "source");
    EXPECT_EQ (existing.loadFileAsString(), "keep me");
}

// A disk that fills up during a copy (drag with Shift, an imported file) must not leave a cut-off
// file under the preset's name, nor report the copy as made. Small files fit JUCE's write buffer,
// so their failure shows only when the buffer is flushed.
TEST (PlatformFiles, ACopyCutShortByAFullDiskLeavesNothing)
{
    for (const size_t length : { (size_t)4000, (size_t)40000 })
    {
        TemporaryHome home;
        const auto source = home.home.getChildFile ("Big.Q58Preset");
        juce::MemoryBlock bytes (length);
        bytes.fillWith ('s');
        ASSERT_TRUE (source.replaceWithData (bytes.getData(), bytes.getSize()));
        const auto folder = home.home.getChildFile ("Live");
        ASSERT_TRUE (folder.createDirectory());
        const auto target = folder.getChildFile ("Big.Q58Preset");

        bool copied = true;
        {
            const ScopedFileSizeLimit limit (1000);
            ASSERT_TRUE (limit.isActive());
            copied = Platform::copyFileNoOverwrite (source, target);
        }
        EXPECT_FALSE (copied) << length;
        EXPECT_FALSE (Platform::isOccupied (target)) << length;
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0)
            << length; // no temporary either
        EXPECT_EQ (source.getSize(), (juce::int64)length);
    }
}

TEST (PlatformFiles, RenameNeverReplacesAnotherFileOrFolder)
{
    TemporaryHome home;
    const auto dir = home.home.getChildFile ("rename");
    dir.createDirectory();
    const auto mix = dir.getChildFile ("Mix.Q58Preset");
    const auto other = dir.getChildFile ("Other.Q58Preset");
    mix.replaceWithText ("mix");
    other.replaceWithText ("other");
    const auto emptyFolder = dir.getChildFile ("Empty");
    emptyFolder.createDirectory();
    const auto set = dir.getChildFile ("Set");
    set.createDirectory();

    EXPECT_FALSE (Platform::renameWithoutReplacing (mix, other));
    EXPECT_FALSE (Platform::renameWithoutReplacing (set, emptyFolder));
    EXPECT_TRUE (emptyFolder.isDirectory());
    EXPECT_EQ (other.loadFileAsString(), "other");

    // Another spelling that is a different file on this disk is just a free name.
    const auto lower = dir.getChildFile ("mix.Q58Preset");
    EXPECT_TRUE (Platform::renameWithoutReplacing (mix, lower));
    EXPECT_FALSE (mix.exists());
    EXPECT_EQ (lower.loadFileAsString(), "mix");
    EXPECT_TRUE (Platform::renameWithoutReplacing (set, dir.getChildFile ("Sets")));
    EXPECT_TRUE (dir.getChildFile ("Sets").isDirectory());
    EXPECT_FALSE (Platform::renameWithoutReplacing (dir.getChildFile ("Missing"), dir.getChildFile ("Found")));

    // The same file under a second name (a hard link stands in for a case-insensitive spelling):
    // recognised as the same file, and the move leaves both names and the content in place.
    const auto link = dir.getChildFile ("MIX.Q58Preset");
    ASSERT_EQ (::link (lower.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
    EXPECT_TRUE (Platform::isSameFile (lower, link));
    EXPECT_FALSE (Platform::isSameFile (lower, other));
    EXPECT_FALSE (Platform::renameWithoutReplacing (lower, link));
    EXPECT_EQ (lower.loadFileAsString(), "mix");
    EXPECT_EQ (link.loadFileAsString(), "mix");
    EXPECT_EQ (dir.findChildFiles (juce::File::findFiles, false, "*.tmp").size(), 0);
}

// A name becomes the entry of that name directly in the folder, or nothing; getChildFile would
// read "~", "~root" and "/x" as paths of their own.
TEST (PlatformFiles, ChildOfIsAlwaysADirectChildOrNothing)
{
    const juce::File folder ("/home/user/Presets/Live");
    for (const auto* name : { "Mix", "~", "~root", "~Bass", "~.Q58Preset", "...", ".hidden", "a b", "x~" })
    {
        const auto child = Platform::childOf (folder, name);
        EXPECT_EQ (child.getParentDirectory(), folder) << name;
        EXPECT_EQ (child.getFileName(), juce::String (name)) << name;
    }
    for (const auto* name : { "", ".", "..", "~/x", "a/b", "/etc", "../x" })
        EXPECT_EQ (Platform::childOf (folder, name), juce::File()) << name;
    EXPECT_EQ (Platform::childOf ({}, "Mix"), juce::File());
    EXPECT_EQ (Platform::childOf (juce::File ("/"), "~").getFullPathName(), "/~");
}

TEST (PlatformFiles, FreeChildrenCountOnAndTemporaryNamesAreShortAndHidden)
{
    TemporaryHome home;
    const auto folder = home.home.getChildFile ("free");
    folder.createDirectory();
    for (const auto* taken : { "Mix.x", "Mix(2).x", "~.x", "Take(7).x" })
        juce::File (folder.getFullPathName() + "/" + taken).replaceWithText ("taken");
    const struct
    {
        const char* stem;
        const char* expected;
    } cases[] = { { "Keys", "Keys.x" }, { "Mix", "Mix(3).x" }, { "~", "~(2).x" }, { "Take(7)", "Take(8).x" } };
    for (const auto& c : cases)
    {
        const auto free = Platform::freeChildOf (folder, c.stem, ".x");
        EXPECT_EQ (free.getParentDirectory(), folder) << c.stem;
        EXPECT_EQ (free.getFileName(), juce::String (c.expected)) << c.stem;
    }

    const auto temporary = Platform::freeTemporaryChildOf (folder);
    EXPECT_EQ (temporary.getParentDirectory(), folder);
    EXPECT_TRUE (temporary.getFileName().startsWithChar ('.'));
    EXPECT_LE (temporary.getFileName().length(), 20);
    EXPECT_FALSE (temporary.exists());
}

// In a home that has never had a trash, a file and a folder are trashed restorably: the trash
// folders are made, and each entry has its record with the original path and the deletion time.
TEST (PlatformTrash, MovesIntoANewHomeTrashWithRestoreRecords)
{
    TemporaryHome home;
    const auto trash = home.home.getChildFile (".local/share/Trash");
    ASSERT_FALSE (trash.exists());
    const auto folder = home.home.getChildFile ("Docs/Fennoq Trevane/Live %1");
    const auto preset = folder.getChildFile (juce::String::fromUTF8 ("Mix \xc3\xa9.Q58Preset"));
    const auto sub = folder.getChildFile ("Old");
    sub.getChildFile ("o.Q58Preset").create();
    preset.replaceWithText ("mix");

    for (const auto& entry : { preset, sub })
    {
        SCOPED_TRACE (entry.getFullPathName());
        ASSERT_EQ (Platform::moveToTrash (entry), Platform::TrashOutcome::trashed);
        EXPECT_FALSE (entry.exists());
        const auto inTrash = trash.getChildFile ("files").getChildFile (entry.getFileName());
        EXPECT_TRUE (inTrash.exists());
        juce::StringArray record;
        record.addLines (
            trash.getChildFile ("info").getChildFile (entry.getFileName() + ".trashinfo").loadFileAsString());
        ASSERT_GE (record.size(), 3);
        EXPECT_EQ (record[0], "[Trash Info]");
        EXPECT_TRUE (record.contains ("Path=" + trashRecordPath (entry.getFullPathName())))
            << record.joinIntoString ("|");
        EXPECT_TRUE (record[2].startsWith ("DeletionDate=")) << record[2];
    }
    EXPECT_EQ (trash.getChildFile ("files").getChildFile (preset.getFileName()).loadFileAsString(), "mix");
    EXPECT_TRUE (trash.getChildFile ("files/Old/o.Q58Preset").existsAsFile());
    EXPECT_EQ (Platform::moveToTrash (preset), Platform::TrashOutcome::failed);
}
