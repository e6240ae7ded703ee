#pragma once

#include "editor/PhosphorTheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Small pixel icons drawn beside captions, on a grid of 16 × 11 cells over the target rectangle.
// Their colours are fixed per phosphor and do not follow the brightness offset.

// A bowl: composure, the level held steady.
void drawComposureIcon (juce::Graphics& g, juce::Rectangle<float> area, PhosphorTheme& theme);

// Three bars hanging from the top: grip on the peaks.
void drawGripIcon (juce::Graphics& g, juce::Rectangle<float> area, PhosphorTheme& theme);
