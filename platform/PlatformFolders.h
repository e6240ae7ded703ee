#pragma once

#include <juce_core/juce_core.h>

// The user's folders as the plug-in stores its data in them. An empty File means the system could
// not name the folder; callers then create nothing.
namespace Platform
{
// The documents folder: the XDG documents folder, else ~/Documents. Holds the presets root.
juce::File documentsFolder();

// The application-data folder (~/.config): preferences, favourites and the settings migration.
juce::File userApplicationDataFolder();
} // namespace Platform
