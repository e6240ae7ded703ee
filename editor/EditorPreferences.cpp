/*
 * Maps the editor's preferences to keys in a JUCE properties file and supplies defaults for absent
 * ones. The caller owns the file made by create and passes it to each getter and setter. Setters
 * limit or encode the value, store it, then write the file through saveIfNeeded, without waiting
 * for the delayed save set in options.
 */
#include "editor/EditorPreferences.h"

#include "editor/PhosphorTheme.h"
#include "engine/ParameterIds.h"
#include "platform/PlatformFolders.h"

#include <cmath>

namespace EditorPreferences
{
namespace
{
const juce::String themeKey { "theme" };
const juce::String intensityOffsetKey { "intensityOffset" };
const juce::String skyTauKey { "skyTau" };

juce::PropertiesFile::Options options()
{
    juce::PropertiesFile::Options o;
    o.applicationName = Q58Ids::productName + "_Preferences";
    o.filenameSuffix = ".settings";
    o.folderName = Q58Ids::makerName + "/" + Q58Ids::productName;
    o.osxLibrarySubFolder = "Application Support";
    o.commonToAllUsers = false;
    o.ignoreCaseOfKeyNames = false;
    o.doNotSave = false;
    o.millisecondsBeforeSaving = 3000;
    o.storageFormat = juce::PropertiesFile::storeAsXML;
    o.processLock = nullptr;
    return o;
}
} // namespace

juce::File defaultFile()
{
    // JUCE's own default on Linux would be ~/<folderName>; the preferences live in ~/.config.
    const auto base = Platform::userApplicationDataFolder();
    if (base == juce::File())
        return {};
    // Name and folder come from the same options that create passes on, so the path and the
    // options agree.
    const auto o = options();
    return base.getChildFile (o.folderName).getChildFile (o.applicationName + o.filenameSuffix);
}

std::unique_ptr<juce::PropertiesFile> create()
{
    return std::make_unique<juce::PropertiesFile> (defaultFile(), options());
}

PhosphorThemeType getThemeType (juce::PropertiesFile& file)
{
    // A missing key or a number other than 1 reads as amber.
    return file.getIntValue (themeKey, 0) == 1 ? PhosphorThemeType::green : PhosphorThemeType::amber;
}

void setThemeType (juce::PropertiesFile& file, PhosphorThemeType type)
{
    file.setValue (themeKey, type == PhosphorThemeType::green ? 1 : 0);
    saveIfNeeded (file);
}

float getIntensityOffset (juce::PropertiesFile& file)
{
    const auto stored = (float)file.getDoubleValue (intensityOffsetKey, 0.0);
    // A stored NaN or infinity reads as 0, so it cannot spread into the brightness calculation.
    return std::isfinite (stored) ? stored : 0.0f;
}

void setIntensityOffset (juce::PropertiesFile& file, float offset)
{
    file.setValue (intensityOffsetKey, (double)PhosphorTheme::limitIntensityOffset (offset));
    saveIfNeeded (file);
}

float getSkyTau (juce::PropertiesFile& file)
{
    return (float)file.getDoubleValue (skyTauKey, 1.0);
}

void setSkyTau (juce::PropertiesFile& file, float seconds)
{
    // Kept within 0.3 to 3 seconds: 5 is stored as 3.
    file.setValue (skyTauKey, (double)juce::jlimit (0.3f, 3.0f, seconds));
    saveIfNeeded (file);
}

void saveIfNeeded (juce::PropertiesFile& file)
{
    // JUCE's CriticalSection is re-entrant, so the save may take the same lock again on this
    // thread.
    const juce::ScopedLock lock (file.getLock());
    file.saveIfNeeded();
}
} // namespace EditorPreferences
