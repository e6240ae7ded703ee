#include "RealInput.h"

namespace
{
juce::String number (int value)
{
    return juce::String (value);
}

juce::String buttonNumber (RealInput::Button button)
{
    return number ((int)button);
}

void addMove (juce::StringArray& arguments, juce::Point<int> position)
{
    arguments.addArray ({ "mousemove", number (position.x), number (position.y) });
}
} // namespace

juce::String RealInput::run (const juce::StringArray& arguments)
{
    juce::StringArray command { "xdotool" };
    command.addArray (arguments);

    // The child's output is not read: JUCE's ChildProcess closes the pipe of a read process twice
    // when it goes, and the second close can hit a file another thread of this process (the
    // module's message thread loading a preset, say) has just opened under the same number.
    juce::ChildProcess process;
    if (!process.start (command, 0))
        return "cannot start xdotool";
    // xdotool returns as soon as the X server has taken the events; a stuck server is a failure.
    if (!process.waitForProcessToFinish (20000))
    {
        process.kill();
        return "xdotool did not finish within 20 s";
    }
    if (const auto code = process.getExitCode(); code != 0)
        return "xdotool " + arguments.joinIntoString (" ") + " failed (exit code " + number ((int)code) + ")";
    return {};
}

juce::String RealInput::moveTo (juce::Point<int> position)
{
    juce::StringArray arguments;
    addMove (arguments, position);
    return run (arguments);
}

juce::String RealInput::press (juce::Point<int> position, Button button, const juce::StringArray& heldKeys)
{
    juce::StringArray arguments;
    for (const auto& k : heldKeys)
        arguments.addArray ({ "keydown", k });
    addMove (arguments, position);
    arguments.addArray ({ "mousedown", buttonNumber (button) });
    return run (arguments);
}

juce::String RealInput::release (Button button, const juce::StringArray& heldKeys)
{
    juce::StringArray arguments { "mouseup", buttonNumber (button) };
    for (const auto& k : heldKeys)
        arguments.addArray ({ "keyup", k });
    return run (arguments);
}

juce::String RealInput::dragTo (juce::Point<int> from, juce::Point<int> to, Button button,
                                const juce::StringArray& heldKeys)
{
    // A few pixels per motion event: velocity-mode drags depend on that granularity.
    juce::StringArray arguments;
    const auto distance = from.getDistanceFrom (to);
    const int steps = juce::jmax (1, (int)std::ceil (distance / 4.0));
    for (int i = 1; i <= steps; ++i)
    {
        const auto t = (float)i / (float)steps;
        const auto p = from.toFloat() + (to - from).toFloat() * t;
        arguments.addArray ({ "sleep", "0.01" });
        addMove (arguments, p.roundToInt());
    }
    arguments.addArray ({ "sleep", "0.01", "mouseup", buttonNumber (button) });
    for (const auto& k : heldKeys)
        arguments.addArray ({ "keyup", k });
    return run (arguments);
}

juce::String RealInput::doubleClick (juce::Point<int> position, Button button)
{
    juce::StringArray arguments;
    addMove (arguments, position);
    arguments.addArray ({ "click", "--repeat", "2", "--delay", "80", buttonNumber (button) });
    return run (arguments);
}

juce::String RealInput::scroll (juce::Point<int> position, bool up, int notches)
{
    juce::StringArray arguments;
    addMove (arguments, position);
    arguments.addArray ({ "click", "--repeat", number (notches), "--delay", "50", up ? "4" : "5" });
    return run (arguments);
}

juce::String RealInput::keys (const juce::StringArray& combinations)
{
    juce::StringArray arguments { "key", "--delay", "30" };
    arguments.addArray (combinations);
    return run (arguments);
}

juce::String RealInput::type (const juce::String& text)
{
    return run ({ "type", "--delay", "30", "--", text });
}
