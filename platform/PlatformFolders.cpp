#include "platform/PlatformFolders.h"

namespace Platform
{
namespace
{
// Without a home folder JUCE would name "/Documents" or "/.config" in the file-system root;
// no folder at all is the honest answer then.
bool homeIsKnown()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory) != juce::File();
}
} // namespace

juce::File documentsFolder()
{
    if (! homeIsKnown())
        return {};
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
}

juce::File userApplicationDataFolder()
{
    if (! homeIsKnown())
        return {};
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
}
} // namespace Platform
