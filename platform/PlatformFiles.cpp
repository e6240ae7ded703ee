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

bool writeWholeFile (const juce::File& file, juce::InputStream& source)
{
    const auto length = source.getTotalLength();
    {
        juce::FileOutputStream out (file);
        if (out.failedToOpen() || out.getPosition() != 0)
            return false;

        // The stream's count ignores failed writes; the status and the size on disk tell.
        const bool written = out.writeFromInputStream (source, -1) == length;
        out.flush(); // also syncs, so a failure to reach the disk shows in the status

        if (!written || out.getStatus().failed())
            return false;
    }

    // A short write of the buffered bytes sets no error status; only the size on disk tells.
    return length >= 0 && file.getSize() == length;
}

bool copyFileNoOverwrite (const juce::File& source, const juce::File& target)
{
    if (source == juce::File() || target == juce::File() || !source.existsAsFile() || isOccupied (target))
        return false;

    juce::FileInputStream in (source);
    if (!in.openedOk())
        return false;

    // Written whole beside the target and only then given its name: a copy cut short by a full
    // disk must leave nothing under that name, and the final step never replaces what appeared.
    const auto step = freeTemporaryChildOf (target.getParentDirectory());
    if (step == juce::File())
        return false;
    if (writeWholeFile (step, in) && renameNoReplace (step, target))
        return true;
    step.deleteFile();
    return false;
}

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
