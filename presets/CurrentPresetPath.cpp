#include "presets/CurrentPresetPath.h"

#include "engine/ParameterIds.h"

namespace CurrentPresetPath
{
namespace
{
// What the state's accessor gives for an entry that is not there.
const juce::String missingEntry { "-1" };

bool isMissing (const juce::String& storedName)
{
    return storedName.isEmpty() || storedName == missingEntry;
}
} // namespace

juce::File fileForStoredName (const juce::File& presetsRoot, const juce::String& storedName)
{
    if (presetsRoot == juce::File() || isMissing (storedName))
        return {};

    const auto file = presetsRoot.getChildFile (storedName.replaceCharacter ('\\', '/') + Q58Ids::presetExtension);
    return file.isAChildOf (presetsRoot) ? file : juce::File();
}

juce::String storedNameForFile (const juce::File& presetsRoot, const juce::File& file)
{
    const auto relative = file.getRelativePathFrom (presetsRoot).replaceCharacter ('/', '\\');
    return relative.dropLastCharacters (Q58Ids::presetExtension.length());
}

juce::String presetNameOf (const juce::String& storedName)
{
    if (isMissing (storedName))
        return {};
    return storedName.fromLastOccurrenceOf ("\\", false, false).fromLastOccurrenceOf ("/", false, false);
}
} // namespace CurrentPresetPath
