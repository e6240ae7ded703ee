#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

struct _XDisplay;

// The host's own connection to the X server, open for the whole run.
//
// On a bare virtual display no window manager has created the window-manager atoms, and JUCE's
// windowing (the host's and the module's) sets properties named by atoms that do not exist. Under
// Xlib's default error handler the BadAtom that follows ends the process; under the one JUCE
// installs for a standalone application (this host) the properties are silently missing. Interning
// the atoms here first, before JUCE opens its own connections, and keeping this connection open
// until the process ends keeps them alive (the X server drops atoms only when it resets, after its
// last client has gone), so the windows get the properties they would get on a desktop.
//
// The connection also answers where the module's view window is and whether it holds the input
// focus, so tests wait for those instead of guessing a delay.
class XDisplayConnection
{
public:
    XDisplayConnection();
    ~XDisplayConnection();

    bool isOpen() const { return display != nullptr; }

    // The screen bounds of the deepest viewable window below `topLevel` (the module's own window,
    // which it embeds into the host's window), or nothing while none is viewable.
    std::optional<juce::Rectangle<int>> deepestViewableWindow (unsigned long topLevel) const;

    // Whether the X input focus lies in that window or below it: the module has taken the focus.
    bool focusIsInDeepestViewableWindow (unsigned long topLevel) const;

    // Whether the X input focus lies in that window or below it.
    bool focusIsInWindow (unsigned long window) const;

    // Sends that window a client message of a type nobody knows, which its owner reads and ignores.
    // The module's windowing reads its X connection only when the connection's socket has data; an
    // event that Xlib had already buffered during one of the module's own round trips waits there
    // until the next event arrives. On a desktop the next mouse motion comes soon; here the host
    // sends this instead while it waits for the module to react.
    void nudgeDeepestViewableWindow (unsigned long topLevel) const;

    // Tells that window that all of it was exposed, as a desktop does when a window over it goes
    // away: its owner repaints the whole window.
    void exposeDeepestViewableWindow (unsigned long topLevel) const;

    // The events that the host's own JUCE connection has received and not yet handled, after a round
    // trip that brings in everything the server has sent it; when there are some, the host's
    // top-level window is sent a message so that JUCE reads its connection again.
    int pendingHostEvents (unsigned long hostTopLevel) const;

    // The events that JUCE's connection has already read from its socket and not yet handled, with
    // no round trip of its own; they wait until more data arrives, so when there are some the
    // host's top-level window is sent a message that makes JUCE read them.
    int nudgeBufferedHostEvents (unsigned long hostTopLevel) const;

    // Whether the X input focus lies in a viewable top-level window other than `hostTopLevel`, or
    // below one: a menu or dialog the module opened has taken it.
    bool focusIsInAnotherTopLevel (unsigned long hostTopLevel) const;

    // The titles of the viewable top-level windows (dialogs and the host's own window among them).
    juce::StringArray viewableTopLevelTitles() const;

private:
    void sendIgnoredMessage (unsigned long window) const;

    _XDisplay* display = nullptr;
    unsigned long nudgeAtom = 0;

    JUCE_DECLARE_NON_COPYABLE (XDisplayConnection)
};
