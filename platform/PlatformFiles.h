#pragma once

#include <juce_core/juce_core.h>

// File-system questions and the one copy the plug-in makes, with the semantics its callers expect.
namespace Platform
{
// Whether a file or folder of that path exists (an empty path never does).
bool exists (const juce::File& path);

// Whether the path names an existing folder.
bool isDirectory (const juce::File& path);

// Copies an existing file to a path where nothing exists yet. Never replaces or deletes whatever
// is at the target (a file, a folder or a dangling link); false when nothing was copied.
bool copyFileNoOverwrite (const juce::File& source, const juce::File& target);
} // namespace Platform
