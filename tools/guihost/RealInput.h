#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

// Real X input (XTEST events) sent by xdotool, started as a child process with an argument list.
// Coordinates are screen pixels. Every call returns an error text, empty on success.
class RealInput
{
public:
    enum class Button
    {
        left = 1,
        middle = 2,
        right = 3
    };

    juce::String moveTo (juce::Point<int> position);

    // Moves there, holds `heldKeys` (xdotool key names such as "ctrl") down and presses the button.
    juce::String press (juce::Point<int> position, Button button, const juce::StringArray& heldKeys = {});
    // Releases the button, then the held keys.
    juce::String release (Button button, const juce::StringArray& heldKeys = {});
    // With the button pressed at `from`: moves to `to` in small steps a few milliseconds apart, as a
    // hand does, then releases the button and the held keys.
    juce::String dragTo (juce::Point<int> from, juce::Point<int> to, Button button, const juce::StringArray& heldKeys);

    // Two clicks 80 ms apart: well inside a double-click interval, and two distinct presses.
    juce::String doubleClick (juce::Point<int> position, Button button);

    // Wheel notches at a position: X buttons 4 (up) and 5 (down).
    juce::String scroll (juce::Point<int> position, bool up, int notches);

    // Key combinations in xdotool's names ("Tab", "shift+Tab", "Return"), one after the other.
    juce::String keys (const juce::StringArray& combinations);
    juce::String type (const juce::String& text);

private:
    static juce::String run (const juce::StringArray& arguments);
};
