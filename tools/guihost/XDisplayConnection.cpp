// JUCE's own X connection is reached here, through its windowing class and with Xlib's headers,
// whose macros (None, Bool, KeyPress...) the other files of the host keep away from JUCE's names.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "XDisplayConnection.h"

#include <algorithm>
#include <vector>

namespace
{
// The atoms a window manager creates that JUCE's windowing names in properties it sets.
constexpr const char* windowManagerAtoms[] = {
    "WM_PROTOCOLS", "WM_TAKE_FOCUS",       "WM_DELETE_WINDOW",           "WM_CHANGE_STATE", "WM_STATE",
    "_NET_WM_PING", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_STATE",   "_NET_WM_STATE_HIDDEN",
};

// Best candidate so far in the search below the top-level window, with its bounds in root window
// coordinates.
struct Found
{
    // Starts below every real depth, so a value still negative after the search means that no
    // viewable descendant was found.
    int depth = -1;
    Window window = 0;
    juce::Rectangle<int> bounds;
};

// Walks the window tree depth first and keeps the viewable descendant with the most levels above
// it. `depth` is the level of `window` itself, which is never a candidate; only its children are.
// With children A and B under the top-level (depth 1) and A1 inside A (depth 2), A1 ends up in
// `found`.
void findDeepestViewable (Display* display, Window window, int depth, Found& found)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
        return;
    for (unsigned int i = 0; i < count; ++i)
    {
        // A window is viewable only if all its ancestors are mapped, so skipping an unmapped child
        // also rightly skips everything below it.
        XWindowAttributes attributes {};
        if (XGetWindowAttributes (display, children[i], &attributes) == 0 || attributes.map_state != IsViewable)
            continue;
        // The strict comparison keeps the first window met at a given depth. XQueryTree lists
        // siblings from the bottom of the stack to the top, so on a tie the lower branch wins.
        if (depth + 1 > found.depth)
        {
            int x = 0, y = 0;
            Window child = 0;
            // The attributes give a position relative to the parent; translating the child's own
            // origin (0, 0) to the root gives the screen position. If that fails, the child is not
            // recorded, but its descendants are still searched.
            if (XTranslateCoordinates (display, children[i], root, 0, 0, &x, &y, &child) != 0)
            {
                found.depth = depth + 1;
                found.window = children[i];
                found.bounds = { x, y, attributes.width, attributes.height };
            }
        }
        findDeepestViewable (display, children[i], depth + 1, found);
    }
    // Xlib allocates the list and leaves it null for a window without children.
    if (children != nullptr)
        XFree (children);
}
// Empty when there is no display, when the top-level is 0 or not viewable, or when it has no
// viewable child. The top-level is never returned as its own deepest window.
std::optional<Found> deepestViewable (Display* display, unsigned long topLevel)
{
    if (display == nullptr || topLevel == 0)
        return std::nullopt;
    XWindowAttributes attributes {};
    if (XGetWindowAttributes (display, (Window)topLevel, &attributes) == 0 || attributes.map_state != IsViewable)
        return std::nullopt;
    Found found;
    findDeepestViewable (display, (Window)topLevel, 0, found);
    if (found.depth < 0)
        return std::nullopt;
    return found;
}

// The focus window and its ancestors up to the child of the root, in that order; empty when the
// focus lies on the root or nowhere.
std::vector<Window> focusChain (Display* display)
{
    std::vector<Window> chain;
    Window focus = 0;
    int revertTo = 0;
    XGetInputFocus (display, &focus, &revertTo);
    // The focus can be None (0) or PointerRoot instead of a real window; neither may be passed to
    // XQueryTree.
    while (focus != 0 && focus != PointerRoot)
    {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        // A failed query drops the part already collected, since callers rely on the last entry
        // being a child of the root.
        if (XQueryTree (display, focus, &root, &parent, &children, &count) == 0)
            return {};
        if (children != nullptr)
            XFree (children);
        if (focus == root)
            break;
        chain.push_back (focus);
        focus = parent;
    }
    return chain;
}

// The window's title as a desktop shows it: _NET_WM_NAME in UTF-8, else WM_NAME in any encoding.
juce::String titleOf (Display* display, Window window)
{
    // True looks the atom up without creating it: the result is 0 if no client has ever interned
    // the name, and then no window can carry the property.
    const auto netName = XInternAtom (display, "_NET_WM_NAME", True);
    const auto utf8 = XInternAtom (display, "UTF8_STRING", True);
    if (netName != 0 && utf8 != 0)
    {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        // The length counts 32-bit units, so at most 4096 bytes of the title are read. A property
        // of a type other than UTF8_STRING yields no items, and the empty title leads on to
        // WM_NAME.
        if (XGetWindowProperty (display, window, netName, 0, 1024, False, utf8, &type, &format, &count, &remaining,
                                &data) == Success &&
            data != nullptr)
        {
            const auto title = juce::String::fromUTF8 ((const char*)data, (int)count);
            XFree (data);
            if (title.isNotEmpty())
                return title;
        }
    }
    // JUCE writes WM_NAME as UTF8_STRING, which XFetchName does not return.
    XTextProperty property {};
    if (XGetWMName (display, window, &property) == 0 || property.value == nullptr)
        return {};
    juce::String title;
    char** list = nullptr;
    int count = 0;
    // Negative results are errors; a positive one counts characters that could not be converted,
    // and the list is still usable then.
    if (Xutf8TextPropertyToTextList (display, &property, &list, &count) >= Success && list != nullptr)
    {
        if (count > 0)
            title = juce::String::fromUTF8 (list[0]);
        XFreeStringList (list);
    }
    XFree (property.value);
    return title;
}
} // namespace

XDisplayConnection::XDisplayConnection()
{
    // Before any other Xlib call of the process: JUCE's windowing and the module use Xlib from more
    // than one thread.
    XInitThreads();
    display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return;
    // False creates each atom that is missing. Atoms belong to the server, not to this connection,
    // so other connections then find them even with no window manager running.
    for (const auto* name : windowManagerAtoms)
        XInternAtom (display, name, False);
    nudgeAtom = XInternAtom (display, "Q58_GUI_HOST_NUDGE", False);
    XSync (display, False);
}

XDisplayConnection::~XDisplayConnection()
{
    if (display != nullptr)
        XCloseDisplay (display);
}

std::optional<juce::Rectangle<int>> XDisplayConnection::deepestViewableWindow (unsigned long topLevel) const
{
    if (const auto found = deepestViewable (display, topLevel))
        return found->bounds;
    return std::nullopt;
}

bool XDisplayConnection::focusIsInDeepestViewableWindow (unsigned long topLevel) const
{
    const auto found = deepestViewable (display, topLevel);
    return found && focusIsInWindow (found->window);
}

// False for window 0, and also when the focus is on the root or nowhere, because the chain is then
// empty.
bool XDisplayConnection::focusIsInWindow (unsigned long window) const
{
    if (display == nullptr || window == 0)
        return false;
    // The window or one of its descendants has it.
    const auto chain = focusChain (display);
    return std::find (chain.begin(), chain.end(), (Window)window) != chain.end();
}

void XDisplayConnection::sendIgnoredMessage (unsigned long window) const
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = (Window)window;
    event.xclient.message_type = (Atom)nudgeAtom;
    event.xclient.format = 32;
    // No event mask: the message goes to the client that created the window.
    XSendEvent (display, (Window)window, False, NoEventMask, &event);
    // This connection runs no event loop that would flush its output buffer, so the message has to
    // be pushed out here.
    XFlush (display);
}

void XDisplayConnection::nudgeDeepestViewableWindow (unsigned long topLevel) const
{
    if (const auto found = deepestViewable (display, topLevel))
        sendIgnoredMessage (found->window);
}

void XDisplayConnection::exposeDeepestViewableWindow (unsigned long topLevel) const
{
    if (const auto found = deepestViewable (display, topLevel))
    {
        // A width and height of 0 reach the window's edges; True sends the Expose events.
        XClearArea (display, found->window, 0, 0, 0, 0, True);
        XFlush (display);
    }
}

// Counts the events waiting on JUCE's connection, not on this one, and wakes the host's loop if
// there are some. The nudge is sent after the count and is not part of the returned number.
int XDisplayConnection::pendingHostEvents (unsigned long hostTopLevel) const
{
    auto* hostDisplay = juce::XWindowSystem::getInstance()->getDisplay();
    if (hostDisplay == nullptr || display == nullptr)
        return 0;
    // The lock spans both calls, so no other thread can take events from the queue between the
    // sync and the count.
    XLockDisplay (hostDisplay);
    // The round trip moves events the server has already sent into Xlib's queue. The socket may
    // then have nothing left to read, so a loop waiting on it would not notice them; the nudge
    // makes it readable again.
    XSync (hostDisplay, False);
    const int pending = XEventsQueued (hostDisplay, QueuedAlready);
    XUnlockDisplay (hostDisplay);
    if (pending > 0 && hostTopLevel != 0)
        sendIgnoredMessage (hostTopLevel);
    return pending;
}

// Like pendingHostEvents but without the round trip: it counts only what Xlib has already read,
// and does not wait for the server.
int XDisplayConnection::nudgeBufferedHostEvents (unsigned long hostTopLevel) const
{
    auto* hostDisplay = juce::XWindowSystem::getInstance()->getDisplay();
    if (hostDisplay == nullptr || display == nullptr)
        return 0;
    XLockDisplay (hostDisplay);
    const int buffered = XEventsQueued (hostDisplay, QueuedAlready);
    XUnlockDisplay (hostDisplay);
    if (buffered > 0 && hostTopLevel != 0)
        sendIgnoredMessage (hostTopLevel);
    return buffered;
}

// Titles of the root's viewable children, from the bottom of the stack to the top. Untitled
// windows are left out and equal titles are kept.
juce::StringArray XDisplayConnection::viewableTopLevelTitles() const
{
    juce::StringArray titles;
    if (display == nullptr)
        return titles;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count) == 0)
        return titles;
    for (unsigned int i = 0; i < count; ++i)
    {
        XWindowAttributes attributes {};
        if (XGetWindowAttributes (display, children[i], &attributes) != 0 && attributes.map_state == IsViewable)
            if (const auto title = titleOf (display, children[i]); title.isNotEmpty())
                titles.add (title);
    }
    if (children != nullptr)
        XFree (children);
    return titles;
}

bool XDisplayConnection::focusIsInAnotherTopLevel (unsigned long hostTopLevel) const
{
    if (display == nullptr)
        return false;
    const auto chain = focusChain (display);
    // The last entry is the focus window's ancestor directly below the root, so it is compared
    // with the host's top-level. An empty chain means no window has the focus, which does not
    // count as another one having it.
    if (chain.empty() || chain.back() == (Window)hostTopLevel)
        return false;
    XWindowAttributes attributes {};
    return XGetWindowAttributes (display, chain.back(), &attributes) != 0 && attributes.map_state == IsViewable;
}
