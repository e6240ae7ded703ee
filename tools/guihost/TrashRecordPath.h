#pragma once

#include <juce_core/juce_core.h>

// A path as the freedesktop.org trash's info/*.trashinfo records hold it after "Path=": every
// byte of its UTF-8 encoding but the unreserved characters and '/' escaped as %XX (upper-case hex).
inline juce::String trashRecordPath (const juce::String& path)
{
    juce::String escaped;
    for (const auto byte : path.toStdString())
    {
        const auto c = (unsigned char)byte;
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~' || c == '/')
            escaped << (char)c;
        else
            escaped << "%" << juce::String::toHexString ((int)c).paddedLeft ('0', 2).toUpperCase();
    }
    return escaped;
}
