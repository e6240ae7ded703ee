#pragma once

#include <juce_core/juce_core.h>

// A typed name made usable as a preset's file name: trimmed, free of control characters and of the
// characters file names may not hold, at most 128 characters, and without leading dots (a hidden
// file) or trailing dots and blanks. Empty when nothing usable is left.
juce::String sanitisePresetName (const juce::String& typedName);

// The preset file of a sanitised name in a folder: the name plus the preset extension, whatever
// dots the name holds, always directly inside the folder; no file for a name that gives none.
juce::File presetFileForName (const juce::File& folder, const juce::String& name);
