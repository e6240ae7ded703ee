#include "presets/PresetFileWriter.h"
#include "unit/ScopedFileSizeLimit.h"
#include "unit/TemporaryHome.h"

#include <gtest/gtest.h>

namespace
{
juce::MemoryBlock bytesOfLength (size_t length, char fill)
{
    juce::MemoryBlock block (length);
    block.fillWith ((juce::uint8) fill);
    return block;
}

juce::MemoryBlock contentOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}

} // namespace

TEST (PresetFileWriter, WritesNewAndReplacesExistingFilesLeavingNothingElse)
{
    TemporaryHome home;
    const auto target = home.home.getChildFile ("Some.Q58Preset");

    // Larger than the stream's buffer as well as smaller.
    for (const size_t length : { (size_t) 1, (size_t) 3000, (size_t) 100000 })
    {
        const auto data = bytesOfLength (length, (char) ('a' + length % 7));
        ASSERT_TRUE (PresetFileWriter::write (target, data)) << length;
        EXPECT_EQ (contentOf (target), data) << length;
        EXPECT_EQ (namesIn (home.home), juce::StringArray ("Some.Q58Preset")) << length;
    }
}

TEST (PresetFileWriter, RefusalsChangeNothing)
{
    TemporaryHome home;
    const auto data = bytesOfLength (100, 'x');

    const auto folder = home.home.getChildFile ("Folder.Q58Preset");
    ASSERT_TRUE (folder.createDirectory());
    const auto existing = home.home.getChildFile ("Existing.Q58Preset");
    ASSERT_TRUE (existing.replaceWithText ("old content"));
    const auto before = namesIn (home.home);

    EXPECT_FALSE (PresetFileWriter::write (folder, data));
    EXPECT_TRUE (folder.isDirectory());
    EXPECT_FALSE (PresetFileWriter::write (home.home.getChildFile ("Missing/Inside.Q58Preset"), data));
    EXPECT_FALSE (PresetFileWriter::write (existing, juce::MemoryBlock()));
    EXPECT_FALSE (PresetFileWriter::write (existing, nullptr, 10));
    EXPECT_FALSE (PresetFileWriter::write (juce::File(), data));

    EXPECT_EQ (existing.loadFileAsString(), "old content");
    EXPECT_EQ (namesIn (home.home), before);
}

// A write that stops short (here: the file-size limit, as a full disk would) must neither
// truncate the old file nor leave the temporary file behind.
TEST (PresetFileWriter, ShortWriteKeepsTheOldFile)
{
    TemporaryHome home;
    const auto target = home.home.getChildFile ("Default.Q58Preset");
    const auto good = bytesOfLength (2000, 'g');
    ASSERT_TRUE (PresetFileWriter::write (target, good));

    for (const size_t length : { (size_t) 3000, (size_t) 100000 })
    {
        bool written = true;
        {
            const ScopedFileSizeLimit limit (1000);
            ASSERT_TRUE (limit.isActive());
            written = PresetFileWriter::write (target, bytesOfLength (length, 'n'));
        }
        EXPECT_FALSE (written) << length;
        EXPECT_EQ (contentOf (target), good) << length;
        EXPECT_EQ (namesIn (home.home), juce::StringArray ("Default.Q58Preset")) << length;
    }
}

// The temporary file has a short name of its own: a target whose name just fits the file system's
// 255 bytes is written as any other.
TEST (PresetFileWriter, ANameThatJustFitsIsWritten)
{
    TemporaryHome home;
    const auto before = namesIn (home.home);
    const auto data = bytesOfLength (100, 'x');
    for (const auto& stem : { juce::String::repeatedString ("a", 245),
                              juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 122) + "a" })
    {
        const auto target = home.home.getChildFile (stem + ".Q58Preset");
        ASSERT_EQ (target.getFileName().getNumBytesAsUTF8(), (size_t)255);
        ASSERT_TRUE (PresetFileWriter::write (target, data));
        EXPECT_EQ (contentOf (target), data);
        // And again over the file now there, through another temporary name.
        ASSERT_TRUE (PresetFileWriter::write (target, bytesOfLength (50, 'y')));
        EXPECT_EQ (contentOf (target), bytesOfLength (50, 'y'));
        EXPECT_TRUE (target.deleteFile());
    }
    // No temporary file is left behind.
    EXPECT_EQ (namesIn (home.home), before);
}
