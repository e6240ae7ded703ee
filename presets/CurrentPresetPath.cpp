#include "presets/CurrentPresetPath.h"

#include "engine/ParameterIds.h"
#include "platform/PlatformFiles.h"
#include "presets/PresetLibrary.h"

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

    // Component by component, so that no part of the text is read as a path of its own ("~x").
    juce::StringArray parts;
    parts.addTokens (storedName.replaceCharacter ('\\', '/'), "/", {});
    const auto name = parts[parts.size() - 1];
    parts.removeRange (parts.size() - 1, 1);

    auto folder = presetsRoot;
    for (const auto& part : parts)
    {
        if (part.isEmpty())
            return {};
        if (part == ".")
            continue;
        folder = part == ".." ? folder.getParentDirectory() : Platform::childOf (folder, part);
        if (folder == juce::File() || (folder != presetsRoot && !folder.isAChildOf (presetsRoot)))
            return {};
    }

    const auto file = Platform::childOf (folder, name + Q58Ids::presetExtension);
    if (file == juce::File() || file.existsAsFile())
        return file;

    // A file made outside the browser may spell the extension otherwise ("c.q58preset"); the name
    // stored for it is the same, and it is still the current preset.
    for (const auto& other : folder.findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no))
        if (PresetLibrary::isPresetFile (other) && other.getFileNameWithoutExtension() == name &&
            other.getFileName().length() == file.getFileName().length())
            return other;
    return file;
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
