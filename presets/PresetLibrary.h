#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class PluginProcessor;

// Knows where presets live and looks after the one preset that always exists: "Default" in the
// presets root, created from the live state when it is missing and loaded when an instance starts.
class PresetLibrary
{
public:
    // Computes the presets root; creates nothing on disk. The root stays empty when the system
    // names no documents folder, and the library then never touches the disk.
    PresetLibrary();
    ~PresetLibrary();

    void setValueTreeState (juce::AudioProcessorValueTreeState* state) noexcept;
    void setUndoManager (juce::UndoManager* manager) noexcept;

    // Makes sure the root's Default preset exists and loads it into the processor.
    void loadDefaultPreset (PluginProcessor& processor);

    // Given the preset files of the root: when none of them is a Default preset with content,
    // adds the Default EXTRA entries to the live state and writes the Default preset from it.
    // Returns the list with the written file added (or unchanged).
    juce::Array<juce::File> createDefaultPresetIfMissing (juce::Array<juce::File> files);

    // Every preset file below the root at any depth, in the order the file system lists them.
    static juce::Array<juce::File> findPresetFiles (const juce::File& root);

    // The preset files directly in the presets root.
    juce::Array<juce::File> findRootPresetFiles() const;

    // The root's Default preset (see chooseDefaultPreset), or no file.
    juce::File findDefaultPreset() const;

    // Name rules ignore case: "x.q58preset" is a preset file, "DEFAULT.Q58Preset" a Default name.
    static bool isPresetFile (const juce::File& file);
    static bool isDefaultPresetName (const juce::File& file);

    // Several spellings of the Default name can sit side by side on a case-sensitive disk; only
    // one is ever used: a spelling with content before an empty one, among equals the exact
    // spelling, else the first one listed.
    static juce::File chooseDefaultPreset (const juce::Array<juce::File>& files);

    // The file a library with this root uses as its Default preset, or no file; whether a file is
    // that one (the same path). Only this file is kept from being renamed, deleted or moved.
    static juce::File findDefaultPreset (const juce::File& root);
    static bool isTheDefaultPreset (const juce::File& root, const juce::File& file);

    static juce::String defaultPresetFileName(); // "Default.Q58Preset"

    static constexpr double defaultWindowWidth = 780.0;
    static constexpr double defaultWindowHeight = 530.0;

    juce::File presetsRoot;

private:
    void appendDefaultExtraEntries();

    juce::AudioProcessorValueTreeState* valueTreeState = nullptr;
    juce::UndoManager* undoManager = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetLibrary)
};

// "Set Default Size": stores the window size in the root's Default preset file. False when there
// is no Default preset, it is empty or no state blob (the file is then left as it is), or the
// write failed (the file keeps its old content).
bool writeWindowSizeToDefaultPreset (PluginProcessor& processor, float width, float height);
