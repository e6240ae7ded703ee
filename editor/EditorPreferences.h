#pragma once

#include "editor/PhosphorThemeType.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

// The per-user preferences of the editor: display theme, brightness offset and sky time, in
// "Q58 Dravo_Preferences.settings" of the application-data folder. Every setter saves at once.
namespace EditorPreferences
{
// The preferences file, read when it exists.
std::unique_ptr<juce::PropertiesFile> create();

// Where create() keeps the file; an empty File when the system names no application-data folder.
juce::File defaultFile();

PhosphorThemeType getThemeType (juce::PropertiesFile& file);
void setThemeType (juce::PropertiesFile& file, PhosphorThemeType type);

// As stored: the value is clamped when stored, not when read.
float getIntensityOffset (juce::PropertiesFile& file);
void setIntensityOffset (juce::PropertiesFile& file, float offset);

float getSkyTau (juce::PropertiesFile& file);
void setSkyTau (juce::PropertiesFile& file, float seconds);

void saveIfNeeded (juce::PropertiesFile& file);
} // namespace EditorPreferences
