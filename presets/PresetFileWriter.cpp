#include "presets/PresetFileWriter.h"

#include "platform/PlatformFiles.h"

bool PresetFileWriter::write (const juce::File& target, const juce::MemoryBlock& bytes)
{
    return write (target, bytes.getData(), bytes.getSize());
}

bool PresetFileWriter::write (const juce::File& target, const void* data, size_t numBytes)
{
    // An empty preset is never a valid one, and writing it would only destroy the old content.
    if (target == juce::File() || data == nullptr || numBytes == 0)
        return false;
    if (target.isDirectory() || ! target.getParentDirectory().isDirectory())
        return false;

    // A short name of its own: one built from the target's name would not fit where the target
    // just does.
    const auto temporaryPath = Platform::freeTemporaryChildOf (target.getParentDirectory());
    if (temporaryPath == juce::File())
        return false;
    const juce::TemporaryFile temporary (target, temporaryPath); // deletes what is left of it

    juce::MemoryInputStream bytes (data, numBytes, false);
    if (!Platform::writeWholeFile (temporary.getFile(), bytes))
        return false;

    return temporary.overwriteTargetFileWithTemporary();
}
