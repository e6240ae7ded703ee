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
            ASSERT_TRUE (home.home.getChildFile (".config").createDirectory()
                         && home.home.getChildFile (".config/user-dirs.dirs").replaceWithText (
                juce::String ("# written by the test\n") + c.userDirsLine + "\n"));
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
    if (! home.isCaseSensitive())
        GTEST_SKIP() << "the temporary folder ignores letter case";
    const auto caseVariant = home.home.getChildFile ("EXISTING.q58preset");
    EXPECT_TRUE (Platform::copyFileNoOverwrite (source, caseVariant));
    EXPECT_EQ (caseVariant.loadFileAsString(), "source");
    EXPECT_EQ (existing.loadFileAsString(), "keep me");
}
