#include "platform/PlatformFiles.h"
#include "platform/PlatformFolders.h"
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
