#pragma once

#include <juce_core/juce_core.h>

// The one way preset files are written: the bytes go into a hidden temporary file beside the
// target, which replaces the target only once every byte is known to be on disk. A failed write
// leaves the target exactly as it was and no temporary file behind.
class PresetFileWriter
{
public:
    // False, with nothing changed on disk, when the target is no path, is a folder, has no
    // existing parent folder, the data is empty, or any step of the write fails.
    static bool write (const juce::File& target, const void* data, size_t numBytes);
    static bool write (const juce::File& target, const juce::MemoryBlock& bytes);
};
