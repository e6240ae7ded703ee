#pragma once

#include <juce_core/juce_core.h>

// The current preset as the plug-in state names it ("fq_q58_presetname"): its path relative to the
// presets root, with backslash separators and without the extension, so projects and presets keep
// it across systems. Translating between that text and a file happens here only.
namespace CurrentPresetPath
{
// The preset file a stored name stands for, or no file: for a missing entry (read as "-1"), an
// empty name, no presets root, or a name that leads outside the presets root (host projects
// carry this text, so "..\..\x" must not reach other files).
juce::File fileForStoredName (const juce::File& presetsRoot, const juce::String& storedName);

// The text stored for a preset file: its path relative to the presets root with backslashes and
// the last ten characters (the length of ".Q58Preset") dropped.
juce::String storedNameForFile (const juce::File& presetsRoot, const juce::File& file);

// The last component of a stored name, the name offered for saving; empty for a missing entry.
juce::String presetNameOf (const juce::String& storedName);
} // namespace CurrentPresetPath
