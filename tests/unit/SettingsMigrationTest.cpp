/*
 * Checks the settings migration on real files: the first test plants old files, migrates twice and
 * compares contents, the second migrates with no old folder present.
 */
#include "engine/SettingsMigration.h"
#include "unit/TemporaryHome.h"

#include <gtest/gtest.h>

TEST (SettingsMigration, MovesFilesAndKeepsExistingOnes)
{
    // Declared first, so it outlives every file operation below.
    TemporaryHome home;
    const auto appData = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    const auto oldFolder = appData.getChildFile ("Fennoq Trevane");
    // The new folder lies inside the old one, and the test does not create it; the migration has
    // to.
    const auto newFolder = oldFolder.getChildFile ("Q58 Dravo");
    ASSERT_TRUE (oldFolder.createDirectory());

    const auto favourites = oldFolder.getChildFile ("Q58 Dravo_Presets.settings");
    const auto preferences = oldFolder.getChildFile ("Q58 Dravo_Preferences.settings");
    const auto unrelated = oldFolder.getChildFile ("Other_Presets.settings");
    ASSERT_TRUE (favourites.replaceWithText ("old favourites"));
    ASSERT_TRUE (preferences.replaceWithText ("old preferences"));
    ASSERT_TRUE (unrelated.replaceWithText ("other"));

    SettingsMigration::migrateLegacySettingsFiles();
    EXPECT_TRUE (newFolder.isDirectory());
    EXPECT_EQ (newFolder.getChildFile ("Q58 Dravo_Presets.settings").loadFileAsString(), "old favourites");
    EXPECT_EQ (newFolder.getChildFile ("Q58 Dravo_Preferences.settings").loadFileAsString(), "old preferences");
    // The original must be gone, so a plain copy would fail.
    EXPECT_FALSE (favourites.exists());
    EXPECT_TRUE (unrelated.exists());

    // A file already in the new folder wins; the old one stays where it is.
    ASSERT_TRUE (favourites.replaceWithText ("older favourites"));
    // The second run meets a file of the same name at the destination. The text there must still
    // be "old favourites", not "older favourites".
    SettingsMigration::migrateLegacySettingsFiles();
    EXPECT_TRUE (favourites.exists());
    EXPECT_EQ (newFolder.getChildFile ("Q58 Dravo_Presets.settings").loadFileAsString(), "old favourites");
}

TEST (SettingsMigration, NothingWithoutTheOldFolder)
{
    TemporaryHome home;
    const auto appData = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    SettingsMigration::migrateLegacySettingsFiles();
    // The migration must not create the folder as a side effect of looking for it.
    EXPECT_FALSE (appData.getChildFile ("Fennoq Trevane").exists());
}
