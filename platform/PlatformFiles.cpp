#include "platform/PlatformFiles.h"

namespace Platform
{
bool exists (const juce::File& path)
{
    return path != juce::File() && path.exists();
}

bool isDirectory (const juce::File& path)
{
    return path != juce::File() && path.isDirectory();
}

bool copyFileNoOverwrite (const juce::File& source, const juce::File& target)
{
    if (source == juce::File() || target == juce::File() || ! source.existsAsFile())
        return false;

    // copyFileTo deletes whatever is at the target first; a dangling link counts as occupied too.
    if (target.exists() || target.isSymbolicLink())
        return false;

    return source.copyFileTo (target);
}
} // namespace Platform
