#include "presets/PresetNameRules.h"

#include "presets/mtree/PresetDisplayName.h"

bool isDefaultPresetFile (const juce::File& file)
{
    return file != juce::File() && file.existsAsFile() && presetDisplayName (file).equalsIgnoreCase ("Default");
}
