#include "presets/mtree/PresetDisplayName.h"

juce::String presetDisplayName (const juce::File& file)
{
    // Measured on the whole path: a '.' in a folder's name lies before the name and cuts nothing.
    const auto path = file.getFullPathName();
    const int start = path.lastIndexOfChar (juce::File::getSeparatorChar()) + 1;
    const int dot = path.lastIndexOfChar ('.');
    return dot > start ? path.substring (start, dot) : path.substring (start);
}
