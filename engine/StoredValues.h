#pragma once

#include <juce_core/juce_core.h>

// A switch read back from the state: after a blob round trip every value is text, and a missing
// EXTRA entry reads "-1", which juce::var would take as true. Only true, 1, "1" and "true" are on.
inline bool isStoredSwitchOn (const juce::var& value)
{
    if (value.isBool())
        return static_cast<bool> (value);
    if (value.isInt() || value.isInt64())
        return static_cast<juce::int64> (value) == 1;
    if (value.isString())
    {
        const auto text = value.toString().trim();
        return text == "1" || text.equalsIgnoreCase ("true");
    }
    return false;
}
