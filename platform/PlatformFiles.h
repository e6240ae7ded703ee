#pragma once

#include <juce_core/juce_core.h>

// File-system questions and the one copy the plug-in makes, with the semantics its callers expect.
namespace Platform
{
// The entry of that name directly inside the folder, built without reading the name as a path:
// juce::File::getChildFile takes "~", "~user/x" and "/x" as paths of their own. No file when the
// folder is none or the name is no single entry name ("", ".", "..", or holding a separator).
juce::File childOf (const juce::File& folder, const juce::String& name);

// The first free child: stem + suffix, else stem + "(2)" + suffix and on, counting on from a
// bracketed number the stem already ends with. Checked as childOf; no file when it gives none.
juce::File freeChildOf (const juce::File& folder, const juce::String& stem, const juce::String& suffix);

// A free hidden name in the folder for a file that is written or moved through it: short, so a
// target name that fits the file system leaves room for it, and never a preset's extension.
juce::File freeTemporaryChildOf (const juce::File& folder);

// Whether a file or folder of that path exists (an empty path never does).
bool exists (const juce::File& path);

// Whether the path names an existing folder.
bool isDirectory (const juce::File& path);

// Copies an existing file to a path where nothing exists yet. Never replaces or deletes whatever
// is at the target (a file, a folder or a dangling link), and never leaves a part of the file
// there; false when nothing was copied.
bool copyFileNoOverwrite (const juce::File& source, const juce::File& target);

// Writes everything the stream holds into the file from its start and checks that all of it
// reached the disk.
bool writeWholeFile (const juce::File& file, juce::InputStream& source);

// Whether two paths name one and the same file or folder (two spellings on a case-insensitive
// disk, or a path and a hard link); false when either is missing.
bool isSameFile (const juce::File& a, const juce::File& b);

// Whether anything, a dangling link included, sits at the path.
bool isOccupied (const juce::File& path);

// Gives a file or folder a new path without ever replacing what is there: false when the target
// is taken by anything but the source itself. A target that is the same file under another
// spelling (a case-insensitive disk) is reached through a free temporary name, because a direct
// move there would delete the source as "the old target".
bool renameWithoutReplacing (const juce::File& source, const juce::File& target);
} // namespace Platform
