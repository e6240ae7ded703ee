#include "platform/PlatformTrash.h"

#include "platform/PlatformFiles.h"

#include <gio/gio.h>

namespace Platform
{
TrashOutcome moveToTrash (const juce::File& path)
{
    if (!isOccupied (path))
        return TrashOutcome::failed;

    GFile* file = g_file_new_for_path (path.getFullPathName().toRawUTF8());
    GError* error = nullptr;
    auto outcome = TrashOutcome::trashed;
    if (!g_file_trash (file, nullptr, &error))
        // GIO says "not supported" for every reason the trash itself cannot be used (no trash
        // folder can be made, a system mount, another file system); anything else is this file's.
        outcome = g_error_matches (error, G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED) ? TrashOutcome::unavailable
                                                                                : TrashOutcome::failed;
    if (error != nullptr)
        g_error_free (error);
    g_object_unref (file);
    return outcome;
}
} // namespace Platform
