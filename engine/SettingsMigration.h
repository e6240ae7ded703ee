#pragma once

#include <juce_core/juce_core.h>

// Moves the per-user settings files of older versions from the maker's folder into the product's
// own folder, once per loaded module. A file already present at the destination is left alone.
namespace SettingsMigration
{
// The property file an older version used: <application data>/<folderName>/<applicationName>.settings.
juce::File getLegacySettingsFile (const juce::String& folderName, const juce::String& applicationName);

void migrateLegacySettingsFiles();

// Runs the migration the first time it is called in this module; later calls return at once.
void migrateOncePerModule();
} // namespace SettingsMigration
