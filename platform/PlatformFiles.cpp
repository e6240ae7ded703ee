#include "platform/PlatformFiles.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>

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
    if (source == juce::File() || target == juce::File() || !source.existsAsFile())
        return false;

    // copyFileTo deletes whatever is at the target first; a dangling link counts as occupied too.
    if (target.exists() || target.isSymbolicLink())
        return false;

    return source.copyFileTo (target);
}
bool isOccupied (const juce::File& path)
{
    return path != juce::File() && (path.exists() || path.isSymbolicLink());
}

bool isSameFile (const juce::File& a, const juce::File& b)
{
    if (!exists (a) || !exists (b))
        return false;
    const auto id = a.getFileIdentifier();
    return id != 0 && id == b.getFileIdentifier();
}

namespace
{

bool renameNoReplace (const juce::File& source, const juce::File& target)
{
    const auto from = source.getFullPathName().toRawUTF8();
    const auto to = target.getFullPathName().toRawUTF8();
    if (::renameat2 (AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return true;
    // Some file systems know no "no replace"; the target was checked free just before.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    return !isOccupied (target) && std::rename (from, to) == 0;
}
} // namespace

bool renameWithoutReplacing (const juce::File& source, const juce::File& target)
{
    if (source == juce::File() || target == juce::File() || !isOccupied (source))
        return false;
    if (source == target)
        return true;

    if (!isOccupied (target))
        return renameNoReplace (source, target);

    if (!isSameFile (source, target) || source.getParentDirectory() != target.getParentDirectory())
        return false;

    const auto step =
        source.getParentDirectory().getNonexistentChildFile ("." + source.getFileName() + "_rename", ".tmp", false);
    if (!renameNoReplace (source, step))
        return false;
    if (renameNoReplace (step, target))
        return true;
    renameNoReplace (step, source);
    return false;
}
} // namespace Platform
