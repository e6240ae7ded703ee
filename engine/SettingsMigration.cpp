/*
 * Both the old and the new location come from one path builder, and every early return leaves the
 * disk untouched.
 */
#include "engine/SettingsMigration.h"

#include "engine/ParameterIds.h"
#include "platform/PlatformFolders.h"

#include <mutex>

namespace SettingsMigration
{
juce::File getLegacySettingsFile (const juce::String& folderName, const juce::String& applicationName)
{
    const auto base = Platform::userApplicationDataFolder();
    if (base == juce::File())
        return {};
    return base.getChildFile (folderName).getChildFile (applicationName + ".settings");
}

void migrateLegacySettingsFiles()
{
    // Only the parent folders of these two paths are used below. The second folder name contains a
    // slash, which getChildFile resolves, so the destination lies inside the source folder.
    const auto oldFile = getLegacySettingsFile ("Fennoq Trevane", Q58Ids::productName + "_Presets");
    const auto newFile = getLegacySettingsFile ("Fennoq Trevane/" + Q58Ids::productName, Q58Ids::productName + "_Presets");
    if (oldFile == juce::File() || newFile == juce::File())
        return;

    const auto oldFolder = oldFile.getParentDirectory();
    const auto newFolder = newFile.getParentDirectory();
    if (! oldFolder.isDirectory())
        return;

    // The search is not recursive, so files already in the nested destination are not found again.
    const auto files = oldFolder.findChildFiles (juce::File::findFiles, false, Q58Ids::productName + "_*.settings");
    if (files.isEmpty())
        return;

    if (! newFolder.exists())
        newFolder.createDirectory();

    for (const auto& file : files)
    {
        const auto target = newFolder.getChildFile (file.getFileName());
        // moveFileTo replaces an existing target, so without this test an older file would
        // overwrite the newer one.
        if (! target.exists())
            file.moveFileTo (target);
    }
}

void migrateOncePerModule()
{
    // Concurrent first callers wait in call_once until the moves are done.
    static std::once_flag once;
    std::call_once (once, [] { migrateLegacySettingsFiles(); });
}
} // namespace SettingsMigration
