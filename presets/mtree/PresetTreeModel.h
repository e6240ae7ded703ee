#pragma once

#include <juce_core/juce_core.h>

// What the preset tree's items decide and do without a component: the folder order, which
// sub-folders a folder shows, the drag descriptions, which drops are taken and the drops on disk.
// Every path a drop writes to, or moves from, lies inside the presets root.
namespace PresetTreeModel
{
//==================================================================================================
// Natural order of folder names: digit runs compare by value (leading zeros ignored, any length),
// other characters ignoring case; a name that is a prefix of another comes first.
int naturalNameCompare (juce::String a, juce::String b);

// Tree order: existing folders before missing ones, then natural order of their names.
bool folderSortsBefore (const juce::File& a, const juce::File& b);

// Sorts into tree order, keeping folders whose names compare equal in the order given.
void sortFolders (juce::Array<juce::File>& folders);

//==================================================================================================
// The folders directly inside a folder that the tree lists, in listing order: no names beginning
// with '.', and no links, so a link back to an ancestor cannot make the tree endless.
juce::Array<juce::File> visibleSubFolders (const juce::File& folder);
bool hasVisibleSubFolder (const juce::File& folder);

//==================================================================================================
// A folder item's drag description, or a void var when the item gives none (the presets root, or
// a folder that is not there).
juce::var folderDragDescription (const juce::File& folder, bool isPresetsRoot);

// The preset list's drag description of the dragged preset files.
juce::var presetsDragDescription (const juce::Array<juce::File>& presets);

struct DragDescription
{
    enum class Kind
    {
        none,
        folder,
        presets
    };

    Kind kind = Kind::none;
    juce::File folder;               // Kind::folder
    juce::Array<juce::File> presets; // Kind::presets, never empty
};

// A path that does not start at the top of the file system names no file: it would otherwise
// resolve against the working folder or, beginning with "~", a home folder.
DragDescription readDragDescription (const juce::var& description);

//==================================================================================================
// The item a drop lands on.
struct DropTarget
{
    juce::File folder; // the item's folder; empty for the super root
    juce::File presetsRoot;
    bool takesFolders = true; // false for the super root and the favourites node
};

// A folder is never taken into itself or its own descendant, in either mode.
bool acceptsFolder (const DropTarget& target, const juce::File& folder);
// Preset files, never the Default preset; all or none are taken. Only files of the presets root
// may be moved, since a move takes them out of their folder.
bool acceptsPresets (const DropTarget& target, const juce::Array<juce::File>& presets, bool copy);
bool acceptsDragDescription (const DropTarget& target, const juce::var& description, bool copy);

// Files dropped from outside the program, tested as presets to copy; an empty list is accepted.
bool acceptsOutsideFiles (const DropTarget& target, const juce::StringArray& paths);

//==================================================================================================
// What a drop did. A refused drop leaves every flag false and no warning.
struct DropResult
{
    bool succeeded = false;  // everything asked for was done
    bool failed = false;     // something asked for was not done; the warning says what
    bool refreshDue = false; // the tree is re-read and the target folder reported
    juce::String warningTitle;
    juce::String warningText;

    bool hasWarning() const { return warningText.isNotEmpty(); }
};

// Each drop first runs its acceptance test again, with the Shift state of the drop.
DropResult dropFolder (const DropTarget& target, const juce::File& folder, bool copy);
DropResult dropPresets (const DropTarget& target, const juce::Array<juce::File>& presets, bool copy);
DropResult dropDragDescription (const DropTarget& target, const juce::var& description, bool copy);
DropResult importOutsideFiles (const DropTarget& target, const juce::StringArray& paths);
} // namespace PresetTreeModel
