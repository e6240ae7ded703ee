#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

// JUCE's own dispatch of queued messages; the test build has no modal loops, so it stays internal.
namespace juce::detail
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace KnobTestSupport
{
// Runs everything posted to the message thread so far (asynchronous calls, async updaters).
inline void dispatchPendingMessages()
{
    while (juce::detail::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

// What a host hears from one parameter, in order: "begin", "value", "end".
class HostView final : private juce::AudioProcessorParameter::Listener
{
public:
    explicit HostView (juce::AudioProcessorParameter& p)
        : parameter (p)
    {
        parameter.addListener (this);
    }
    ~HostView() override { parameter.removeListener (this); }

    std::vector<std::string> events;

    // True when the events are exactly one gesture holding at least one value change.
    bool isOneGesture() const
    {
        if (events.size() < 3 || events.front() != "begin" || events.back() != "end")
            return false;
        for (size_t i = 1; i + 1 < events.size(); ++i)
            if (events[i] != "value")
                return false;
        return true;
    }

    std::string describe() const
    {
        std::string text;
        for (const auto& e : events)
            text += (text.empty() ? "" : ",") + e;
        return "[" + text + "]";
    }

private:
    void parameterValueChanged (int, float) override { events.push_back ("value"); }
    void parameterGestureChanged (int, bool starting) override { events.push_back (starting ? "begin" : "end"); }

    juce::AudioProcessorParameter& parameter;
};

// Mouse events handed straight to one component, as its peer would deliver them.
class SimulatedMouse
{
public:
    explicit SimulatedMouse (juce::Component& c)
        : target (c)
    {
    }

    void press (juce::Point<float> at, juce::ModifierKeys buttonsAndKeys)
    {
        mods = buttonsAndKeys;
        downAt = last = at;
        downTime = nextTime();
        dragged = false;
        target.mouseDown (make (at, 1));
    }

    void dragTo (juce::Point<float> at)
    {
        last = at;
        dragged = true;
        target.mouseDrag (make (at, 1));
    }

    // Pointer movement with no button held.
    void move (juce::Point<float> at)
    {
        mods = {};
        last = at;
        target.mouseMove (make (at, 0));
    }

    void enter (juce::Point<float> at)
    {
        mods = {};
        last = at;
        target.mouseEnter (make (at, 0));
    }

    void exit()
    {
        mods = {};
        target.mouseExit (make (last, 0));
    }

    void release()
    {
        target.mouseUp (make (last, 1));
        mods = mods.withoutMouseButtons();
    }

    void doubleClick (juce::Point<float> at)
    {
        mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
        downAt = last = at;
        downTime = nextTime();
        dragged = false;
        target.mouseDoubleClick (make (at, 2));
    }

    void exit (juce::Point<float> at)
    {
        last = at;
        exit();
    }

    void wheel (juce::Point<float> at, float deltaY)
    {
        mods = {};
        downAt = last = at;
        downTime = nextTime();
        juce::MouseWheelDetails details {};
        details.deltaY = deltaY;
        target.mouseWheelMove (make (at, 0), details);
    }

private:
    // One clock for every simulated mouse: a slider ignores a wheel event stamped like the last one.
    static juce::Time nextTime()
    {
        static juce::int64 milliseconds = 1'000'000;
        return juce::Time (milliseconds += 100);
    }

    juce::MouseEvent make (juce::Point<float> at, int clicks)
    {
        return { juce::Desktop::getInstance().getMainMouseSource(),
                 at,
                 mods,
                 juce::MouseInputSource::defaultPressure,
                 0.0f,
                 0.0f,
                 0.0f,
                 0.0f,
                 &target,
                 &target,
                 nextTime(),
                 downAt,
                 downTime,
                 clicks,
                 dragged };
    }

    juce::Component& target;
    juce::ModifierKeys mods;
    juce::Point<float> downAt, last;
    juce::Time downTime;
    bool dragged = false;
};

// A mouse event as `component` itself sends it, for handlers called directly (enter, exit, and
// presses that a parent receives as a mouse listener of its child).
inline juce::MouseEvent eventOn (juce::Component& component, juce::Point<float> at = {}, int clicks = 0,
                                 juce::ModifierKeys mods = {})
{
    return { juce::Desktop::getInstance().getMainMouseSource(),
             at,
             mods,
             juce::MouseInputSource::defaultPressure,
             0.0f,
             0.0f,
             0.0f,
             0.0f,
             &component,
             &component,
             juce::Time(),
             at,
             juce::Time(),
             clicks,
             false };
}

// The component and its children painted into an image at the given scale.
inline juce::Image render (juce::Component& component, float scale = 1.0f)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, scale);
}

// Anti-aliased edges: a pixel counts as drawn in a colour when each channel is within a few steps.
inline ::testing::AssertionResult looksLike (juce::Colour pixel, juce::Colour expected, int tolerance = 3)
{
    const auto near = [tolerance] (int a, int b) { return std::abs (a - b) <= tolerance; };
    if (near (pixel.getRed(), expected.getRed()) && near (pixel.getGreen(), expected.getGreen()) &&
        near (pixel.getBlue(), expected.getBlue()))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel " << pixel.toString() << " is not " << expected.toString();
}

// Where the tests leave images for a person to look at.
inline juce::File snapshotFolder()
{
    return juce::File (Q58_COMPONENT_SNAPSHOT_DIR);
}

inline void saveSnapshot (const juce::Image& image, const juce::String& name)
{
    const auto folder = snapshotFolder();
    folder.createDirectory();
    const auto file = folder.getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}
} // namespace KnobTestSupport
