/*
 * Decides how preset folders are ordered and listed, turns drags into var descriptions and back,
 * and carries out accepted drops on disk. A drop goes from description text to files, then through
 * an acceptance test that resolves links on the target and root, and only then to a copy or rename
 * that refuses occupied names. Each drop function runs its own acceptance test, so a caller's
 * earlier check while hovering is not relied on. Nothing is kept between calls except constant
 * names and texts; each answer comes from the arguments and the disk as it is at that moment.
 */
#include "presets/mtree/PresetTreeModel.h"

#include "platform/PlatformFiles.h"
#include "presets/PresetLibrary.h"

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <functional>

namespace PresetTreeModel
{
namespace
{
// The two functions that build descriptions and readDragDescription share these names and kinds,
// so a change here changes both sides together.
const juce::Identifier kindProperty { "kind" };
const juce::Identifier pathProperty { "path" };
const juce::Identifier pathsProperty { "paths" };
const juce::String folderKind { "dir" };
const juce::String presetsKind { "files" };

const juce::String moveFolderTitle { "Move Folder" };
const juce::String copyFolderTitle { "Copy Folder" };
const juce::String folderNameTakenText { "A folder with the same name already exists here." };
const juce::String folderFailedText { " failed. Check permissions or disk." };
// Completed by the verb passed to filesResult, which brings its own full stop: "copied." gives
// "Some files could not be copied."
const juce::String someFilesNotText { "Some files could not be " };

bool isDecimalDigit (juce::juce_wchar c)
{
    return std::iswdigit ((wint_t) c) != 0;
}

juce::juce_wchar lowerCase (juce::juce_wchar c)
{
    // towlower follows the current C locale, so how letters outside ASCII fold depends on that
    // locale.
    return (juce::juce_wchar) std::towlower ((wint_t) c);
}

// Walks past the digits at p and returns how many there were.
int skipDigits (juce::String::CharPointerType& p)
{
    // The pointer is taken by reference, so the caller's position ends just after the run. The
    // terminating null is not a digit, which stops the loop at the end of the string.
    int count = 0;
    while (isDecimalDigit (*p))
    {
        ++p;
        ++count;
    }
    return count;
}

//==================================================================================================
void forEachVisibleSubFolder (const juce::File& folder, const std::function<bool (const juce::File&)>& visit)
{
    // A missing folder shows no sub-folders and visit is not called.
    if (! Platform::isDirectory (folder))
        return;

    // The iterator is not recursive: the tree reads one level at a time.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findDirectories))
    {
        const auto subFolder = entry.getFile();
        if (subFolder.getFileName().startsWithChar ('.') || subFolder.isSymbolicLink())
            continue;
        // A false from visit ends the listing early, which lets hasVisibleSubFolder stop at its
        // first hit.
        if (! visit (subFolder))
            return;
    }
}

// Only a path from the top of the file system: juce::File would read "~x" as the home's or the
// working folder's.
juce::File fileFromPathText (const juce::String& text)
{
    // Any other text, "~/Lead" for instance, becomes the empty File, which isDroppablePreset then
    // refuses.
    return text.startsWithChar ('/') ? juce::File (text) : juce::File();
}

//==================================================================================================
juce::File fileOf (const std::filesystem::path& path)
{
    return path.empty() ? juce::File() : juce::File (juce::String::fromUTF8 (path.c_str()));
}

// The folder a path leads to once every link on the way is followed; a missing tail is kept.
juce::File resolved (const juce::File& file)
{
    if (file == juce::File())
        return {};
    // The error_code overload reports failure without throwing. A failure comes back as the empty
    // File, which the root and target checks treat as a refusal.
    std::error_code error;
    const auto path = std::filesystem::weakly_canonical (file.getFullPathName().toRawUTF8(), error);
    return error ? juce::File() : fileOf (path);
}

// Where an entry itself sits: its folder resolved, its own name kept, so that a link is judged by
// where it lies and not by where it points.
juce::File locationOf (const juce::File& entry)
{
    const auto folder = resolved (entry.getParentDirectory());
    return Platform::childOf (folder, entry.getFileName());
}

bool liesInsideRoot (const juce::File& entry, const juce::File& presetsRoot)
{
    const auto root = resolved (presetsRoot);
    // The empty root is tested first, so a root that cannot be resolved contains nothing. A link
    // at /P/link pointing to /Other still counts as inside /P, because only its parent folder is
    // resolved.
    return root != juce::File() && locationOf (entry).isAChildOf (root);
}

// Drops go only into an existing folder that is the presets root or lies inside it: the super
// root's empty folder would otherwise send them to the top of the file system.
bool isUsableTarget (const DropTarget& target)
{
    if (! Platform::isDirectory (target.folder))
        return false;
    const auto root = resolved (target.presetsRoot);
    const auto folder = resolved (target.folder);
    // Here the target itself is resolved, unlike a dragged entry: with root /P, a target /P/link
    // that leads to /Other becomes /Other and is refused, since files written there would land
    // outside the root.
    return root != juce::File() && folder != juce::File() && (folder == root || folder.isAChildOf (root));
}

// Only the root's Default (found once per drag check, by the caller) is the one every instance
// loads; a Default elsewhere, or another spelling beside it, is a preset like any other.
bool isDroppablePreset (const juce::File& file, const juce::File& rootDefault)
{
    return file != juce::File() && file.existsAsFile() && PresetLibrary::isPresetFile (file) && file != rootDefault;
}

// Links inside the folder are copied as links: following one that leads back to an ancestor would
// copy without end.
bool copyFolderKeepingLinks (const juce::File& source, const juce::File& destination)
{
    // createDirectory also succeeds on a folder that already exists, so the caller must make sure
    // the destination is free; dropFolder does. Otherwise two folders would be merged.
    if (! destination.createDirectory().wasOk())
        return false;

    // Hidden entries are included, so names beginning with '.' are copied although the tree does
    // not list them. Depth comes from the function calling itself, not from the iterator.
    for (const auto& entry : juce::RangedDirectoryIterator (source, false, "*", juce::File::findFilesAndDirectories))
    {
        const auto file = entry.getFile();
        const auto copy = Platform::childOf (destination, file.getFileName());
        if (copy == juce::File())
            return false;
        bool copied = false;
        // The link test must come before the directory test, because a link to a folder can also
        // report itself as a directory and would then be walked into. The link's target text is
        // passed on as stored, so a relative link stays relative.
        if (file.isSymbolicLink())
            copied = juce::File::createSymbolicLink (copy, file.getNativeLinkedTarget(), false);
        else if (entry.isDirectory())
            copied = copyFolderKeepingLinks (file, copy);
        else
            copied = Platform::copyFileNoOverwrite (file, copy);

        if (! copied)
            return false;
    }
    return true;
}

// Copies or moves each file into the folder under its own name, never over anything; returns
// whether all of them went.
bool transferEach (const juce::Array<juce::File>& files, const juce::File& folder, bool copy)
{
    bool allWent = true;
    for (const auto& file : files)
    {
        const auto destination = Platform::childOf (folder, file.getFileName());
        // The checks run in this order so that nothing touches the disk without a usable, free
        // destination. A preset dropped on its own folder finds itself there and counts as not
        // transferred.
        const bool went = destination != juce::File() && !Platform::isOccupied (destination) &&
                          (copy ? Platform::copyFileNoOverwrite (file, destination)
                                : Platform::renameWithoutReplacing (file, destination));
        // A failure does not stop the loop: if the second of three files fails, the first and
        // third still go and the result is false.
        allWent = allWent && went;
    }
    return allWent;
}

DropResult filesResult (bool allWent, const juce::String& title, const juce::String& verb)
{
    DropResult result;
    // Set even on failure, since some of the files may have gone and the tree must show them.
    result.refreshDue = true;
    result.succeeded = allWent;
    result.failed = ! allWent;
    if (! allWent)
    {
        result.warningTitle = title;
        result.warningText = someFilesNotText + verb;
    }
    return result;
}
} // namespace

//==================================================================================================
int naturalNameCompare (juce::String a, juce::String b)
{
    // These pointers walk the by-value parameters, which stay alive and unchanged for the whole
    // call.
    auto pa = a.getCharPointer();
    auto pb = b.getCharPointer();

    while (! pa.isEmpty() && ! pb.isEmpty())
    {
        // Digits compare as a number only when both names are at a digit; a digit against a letter
        // is compared as a plain character below.
        if (isDecimalDigit (*pa) && isDecimalDigit (*pb))
        {
            // "007" and "7" both reduce to "7", and "0" and "00" both reduce to an empty run, so
            // each pair ties and the walk goes on behind the digits.
            while (*pa == '0')
                ++pa;
            while (*pb == '0')
                ++pb;

            // Without leading zeros the longer run is the larger number; runs of any length
            // compare without overflow.
            const auto startA = pa;
            const auto startB = pb;
            const int lengthA = skipDigits (pa);
            const int lengthB = skipDigits (pb);
            // "Bank 2" against "Bank 10": the runs have lengths 1 and 2, so 2 comes first without
            // either being converted to an integer.
            if (lengthA != lengthB)
                return lengthA < lengthB ? -1 : 1;

            // Both runs have the same length here, so db stays within its run and the first
            // differing digit decides: 19 against 21 is settled by 1 and 2.
            for (auto da = startA, db = startB; da != pa; ++da, ++db)
                if (*da != *db)
                    return *da < *db ? -1 : 1;
        }
        else
        {
            const auto ca = lowerCase (*pa);
            const auto cb = lowerCase (*pb);
            if (ca != cb)
                return ca < cb ? -1 : 1;
            ++pa;
            ++pb;
        }
    }

    // At least one name has ended. "Bank" against "Bank 2" leaves only the first empty and gives
    // -1.
    if (pa.isEmpty() && pb.isEmpty())
        return 0;
    return pa.isEmpty() ? -1 : 1;
}

bool folderSortsBefore (const juce::File& a, const juce::File& b)
{
    const bool aExists = Platform::isDirectory (a);
    const bool bExists = Platform::isDirectory (b);
    // Names matter only between two folders that both exist or are both missing.
    if (aExists != bExists)
        return aExists;
    return naturalNameCompare (a.getFileName(), b.getFileName()) < 0;
}

void sortFolders (juce::Array<juce::File>& folders)
{
    // "Bank 7" and "Bank 07" compare equal, so a stable sort is needed to keep their order from
    // changing between runs.
    std::stable_sort (folders.begin(), folders.end(), folderSortsBefore);
}

//==================================================================================================
juce::Array<juce::File> visibleSubFolders (const juce::File& folder)
{
    juce::Array<juce::File> subFolders;
    forEachVisibleSubFolder (folder,
                             [&subFolders] (const juce::File& subFolder)
                             {
                                 subFolders.add (subFolder);
                                 return true;
                             });
    return subFolders;
}

bool hasVisibleSubFolder (const juce::File& folder)
{
    bool found = false;
    forEachVisibleSubFolder (folder,
                             [&found] (const juce::File&)
                             {
                                 found = true;
                                 return false;
                             });
    return found;
}

//==================================================================================================
juce::var folderDragDescription (const juce::File& folder, bool isPresetsRoot)
{
    // The void var reads back as Kind::none, which acceptsDragDescription refuses.
    if (isPresetsRoot || ! Platform::isDirectory (folder))
        return {};

    auto* description = new juce::DynamicObject();
    description->setProperty (kindProperty, folderKind);
    description->setProperty (pathProperty, folder.getFullPathName());
    // The var takes shared ownership of the reference-counted object, so the raw pointer needs no
    // delete.
    return juce::var (description);
}

juce::var presetsDragDescription (const juce::Array<juce::File>& presets)
{
    juce::Array<juce::var> paths;
    for (const auto& preset : presets)
        paths.add (preset.getFullPathName());

    auto* description = new juce::DynamicObject();
    description->setProperty (kindProperty, presetsKind);
    description->setProperty (pathsProperty, paths);
    return juce::var (description);
}

DragDescription readDragDescription (const juce::var& description)
{
    DragDescription result;
    // Null for a void var or one holding plain text or a number, so such a drag ends as
    // Kind::none.
    const auto* object = description.getDynamicObject();
    if (object == nullptr)
        return result;

    const auto kind = object->getProperty (kindProperty).toString();
    if (kind == folderKind)
    {
        result.kind = DragDescription::Kind::folder;
        result.folder = fileFromPathText (object->getProperty (pathProperty).toString());
    }
    else if (kind == presetsKind)
    {
        // A path that names no file stays in the list as an empty File instead of being skipped,
        // so one bad path makes acceptsPresets refuse the whole drag.
        if (const auto* paths = object->getProperty (pathsProperty).getArray())
            for (const auto& path : *paths)
                result.presets.add (fileFromPathText (path.toString()));
        if (! result.presets.isEmpty())
            result.kind = DragDescription::Kind::presets;
    }
    return result;
}

//==================================================================================================
bool acceptsFolder (const DropTarget& target, const juce::File& folder)
{
    if (! target.takesFolders || ! isUsableTarget (target))
        return false;
    // The folder must lie inside the root for a copy too, which is why this test takes no copy
    // flag.
    if (! Platform::isDirectory (folder) || folder.isSymbolicLink() || ! liesInsideRoot (folder, target.presetsRoot))
        return false;

    // Into itself or its own descendant is refused for a copy as well: the copy would meet its own
    // growing output.
    const auto source = resolved (folder);
    const auto destination = resolved (target.folder);
    // Dragging /P/A onto /P/A/B is refused because the destination lies below the source. Dragging
    // it onto /P passes here, and dropFolder then finds the name A already taken.
    return destination != source && ! destination.isAChildOf (source);
}

bool acceptsPresets (const DropTarget& target, const juce::Array<juce::File>& presets, bool copy)
{
    if (presets.isEmpty() || ! isUsableTarget (target))
        return false;

    // A move takes the file out of its folder, so only files of the presets root may be moved.
    const auto rootDefault = PresetLibrary::findDefaultPreset (target.presetsRoot);
    // One unsuitable preset refuses the whole set before any file is touched. A copy may bring
    // presets from outside the root, as it leaves the source in place.
    return std::all_of (presets.begin(), presets.end(),
                        [&] (const juce::File& preset) {
                            return isDroppablePreset (preset, rootDefault) &&
                                   (copy || liesInsideRoot (preset, target.presetsRoot));
                        });
}

bool acceptsDragDescription (const DropTarget& target, const juce::var& description, bool copy)
{
    const auto drag = readDragDescription (description);
    switch (drag.kind)
    {
        case DragDescription::Kind::folder:
            return acceptsFolder (target, drag.folder);
        case DragDescription::Kind::presets:
            return acceptsPresets (target, drag.presets, copy);
        case DragDescription::Kind::none:
            break;
    }
    return false;
}

bool acceptsOutsideFiles (const DropTarget& target, const juce::StringArray& paths)
{
    if (! isUsableTarget (target))
        return false;
    const auto rootDefault = PresetLibrary::findDefaultPreset (target.presetsRoot);
    // all_of is true for an empty list, so with a usable target importOutsideFiles then reports
    // success and a due refresh without copying anything.
    return std::all_of (paths.begin(), paths.end(),
                        [&] (const juce::String& path)
                        { return isDroppablePreset (fileFromPathText (path), rootDefault); });
}

//==================================================================================================
DropResult dropFolder (const DropTarget& target, const juce::File& folder, bool copy)
{
    DropResult result;
    if (! acceptsFolder (target, folder))
        return result;

    const auto destination = Platform::childOf (target.folder, folder.getFileName());
    // Checked before the transfer, so a taken name leaves both folders untouched and no refresh is
    // asked for.
    if (destination == juce::File() || Platform::isOccupied (destination))
    {
        result.failed = true;
        result.warningTitle = moveFolderTitle;
        result.warningText = folderNameTakenText;
        return result;
    }

    // A copy that fails part-way leaves what it copied.
    const bool done =
        copy ? copyFolderKeepingLinks (folder, destination) : Platform::renameWithoutReplacing (folder, destination);
    result.succeeded = done;
    result.refreshDue = done;
    result.failed = ! done;
    if (! done)
    {
        result.warningTitle = copy ? copyFolderTitle : moveFolderTitle;
        result.warningText = juce::String (copy ? "Copy" : "Move") + folderFailedText;
    }
    return result;
}

DropResult dropPresets (const DropTarget& target, const juce::Array<juce::File>& presets, bool copy)
{
    // A refusal returns the default result, with no flags and no warning, which a caller can tell
    // apart from a failed transfer.
    if (! acceptsPresets (target, presets, copy))
        return {};
    return filesResult (transferEach (presets, target.folder, copy), copy ? "Copy Preset" : "Move Preset",
                        copy ? "copied." : "moved.");
}

DropResult dropDragDescription (const DropTarget& target, const juce::var& description, bool copy)
{
    const auto drag = readDragDescription (description);
    switch (drag.kind)
    {
        case DragDescription::Kind::folder:
            return dropFolder (target, drag.folder, copy);
        case DragDescription::Kind::presets:
            return dropPresets (target, drag.presets, copy);
        case DragDescription::Kind::none:
            break;
    }
    return {};
}

DropResult importOutsideFiles (const DropTarget& target, const juce::StringArray& paths)
{
    if (! acceptsOutsideFiles (target, paths))
        return {};

    juce::Array<juce::File> files;
    for (const auto& path : paths)
        files.add (fileFromPathText (path));
    // Always a copy, so the outside files stay where they were.
    return filesResult (transferEach (files, target.folder, true), "Import Preset", "copied.");
}
} // namespace PresetTreeModel
