#include "presets/PresetNameRules.h"

#include "engine/ParameterIds.h"
#include "platform/PlatformFiles.h"

juce::String sanitisePresetName (const juce::String& typedName)
{
    juce::String printable;
    for (auto c : typedName)
        if (c >= 32 && c != 127)
            printable += juce::String::charToString (c);

    auto name = juce::File::createLegalFileName (printable.trim());

    // Dots at the front would hide the file; dots and blanks at the end are dropped by some systems.
    while (name.isNotEmpty() && (name[0] == '.' || juce::CharacterFunctions::isWhitespace (name[0])))
        name = name.substring (1);
    while (name.isNotEmpty() && (name.getLastCharacter() == '.' || name.getLastCharacter() == ' '))
        name = name.dropLastCharacters (1);
    return name;
}

juce::File presetFileForName (const juce::File& folder, const juce::String& name)
{
    return Platform::childOf (folder, name + Q58Ids::presetExtension);
}
