#pragma once

#include <juce_core/juce_core.h>

namespace Platform
{
enum class TrashOutcome
{
    trashed,     // in the desktop's trash, with the record a file manager restores it from
    unavailable, // the trash cannot take it on this system or volume: nothing was moved
    failed       // the trash is there but the move failed (rights, a missing file): nothing moved
};

// Moves a file or folder into the desktop's trash as the freedesktop.org trash standard lays
// it out (GIO): the trash folders are made when missing, an info/*.trashinfo record keeps the
// original path, and a file on another volume goes to that volume's trash instead of being copied.
TrashOutcome moveToTrash (const juce::File& path);
} // namespace Platform
