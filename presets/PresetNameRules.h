#pragma once

#include <juce_core/juce_core.h>

// The Default preset is any existing file whose shown name is "Default" ignoring case, in any
// folder and with any extension; it can be neither renamed, deleted, moved nor copied.
bool isDefaultPresetFile (const juce::File& file);
