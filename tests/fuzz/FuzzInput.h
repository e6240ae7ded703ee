#pragma once

#include "engine/StateBlob.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

// Reads a fuzz input front to back; past its end every read returns zeros, so each input
// decodes to exactly one sequence of actions.
class FuzzInput
{
public:
    FuzzInput (const std::uint8_t* data, std::size_t size) noexcept : bytes (data), remaining (size) {}

    bool isEmpty() const noexcept { return remaining == 0; }

    std::uint8_t takeByte() noexcept
    {
        if (remaining == 0)
            return 0;
        --remaining;
        return *bytes++;
    }

    // A length byte, then up to that many bytes as text.
    juce::String takeShortText()
    {
        return takeText (std::min<std::size_t> (takeByte(), remaining));
    }

    juce::String takeRestAsText() { return takeText (remaining); }

    // UTF-8 when the bytes are valid UTF-8, else one character per byte: text reaches the
    // plug-in as a juce::String, never as malformed bytes.
    static juce::String textOf (const std::uint8_t* data, std::size_t size)
    {
        const auto* chars = reinterpret_cast<const char*> (data);
        if (StateBlob::isValidUtf8 (chars, size))
            return juce::String::fromUTF8 (chars, (int) size);

        juce::String text;
        text.preallocateBytes (size * 2);
        for (std::size_t i = 0; i < size; ++i)
            if (data[i] != 0)
                text += juce::String::charToString ((juce::juce_wchar) data[i]);
        return text;
    }

private:
    juce::String takeText (std::size_t length)
    {
        const auto text = textOf (bytes, length);
        bytes += length;
        remaining -= length;
        return text;
    }

    const std::uint8_t* bytes;
    std::size_t remaining;
};
