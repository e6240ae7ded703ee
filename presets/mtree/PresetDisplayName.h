#pragma once

#include <juce_core/juce_core.h>

// A preset's shown name: the file-name part of its path, cut before the last '.' unless that '.'
// starts the name (so "My.Mix.Q58Preset" shows "My.Mix" and ".Q58Preset" shows itself).
juce::String presetDisplayName (const juce::File& file);
