#include "platform/PlatformFiles.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>

namespace Platform
{
juce::File childOf (const juce::File& folder, const juce::String& name)
{
    if (folder == juce::File() || name.isEmpty() || name == "." || name == ".." || name.containsChar ('/') ||
        name.containsChar (0))
        return {};

    // Joined as text: the result is an absolute path, so nothing in the name is expanded.
    const juce::File child (juce::File::addTrailingSeparator (folder.getFullPathName()) + name);
    if (child.getParentDirectory() != folder || child.getFileName() != name)
        return {};
    return child;
}

juce::File freeChildOf (const juce::File& folder, const juce::String& stem, const juce::String& suffix)
{
    auto candidate = childOf (folder, stem + suffix);
    if (candidate == juce::File() || !isOccupied (candidate))
        return candidate;

    auto prefix = stem;
    int number = 1;
    const auto open = prefix.lastIndexOfChar ('(');
    const auto close = prefix.lastIndexOfChar (')');
    if (prefix.trim().endsWithChar (')') && open > 0 && close > open &&
        prefix.substring (open + 1, close).containsOnly ("0123456789"))
    {
        number = prefix.substring (open + 1, close).getIntValue();
        prefix = prefix.substring (0, open);
    }

    do
        candidate = childOf (folder, prefix + "(" + juce::String (++number) + ")" + suffix);
    while (candidate != juce::File() && isOccupied (candidate));
    return candidate;
}

juce::File freeTemporaryChildOf (const juce::File& folder)
{
    for (;;)
    {
        const auto candidate =
            childOf (folder, ".q58-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt()) + ".tmp");
        if (candidate == juce::File() || !isOccupied (candidate))
            return candidate;
    }
}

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

    const auto step = freeTemporaryChildOf (source.getParentDirectory());
    if (step == juce::File() || !renameNoReplace (source, step))
        return false;
    if (renameNoReplace (step, target))
        return true;
    renameNoReplace (step, source);
    return false;
}
} // namespace Platform
