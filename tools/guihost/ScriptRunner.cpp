/*
 * Runs a script of GUI steps against a hosted module on a thread of its own: mouse and key input,
 * host actions, screenshots and expectations. check() tests command names and argument counts, and
 * execute() relies on those counts when it reads the words of a step. Steps report by text: an
 * empty string is success, other text is the reason for failure, and run() stops at the first one.
 * The session's editor and module are handled through onMessageThread(), while poll() and
 * pollScreen() repeat an expectation until it holds or its time is up. Units, timeout, screenshots
 * and CPU start values carry over from step to step.
 */
#include "ScriptRunner.h"

#include "ScreenGrabber.h"
#include "ThreadCpuClock.h"
#include "TrashRecordPath.h"

#include <iostream>
#include <map>
#include <optional>

namespace
{
// The editor's design width: script coordinates are given in this space and scaled with the window.
constexpr double designWidth = 780.0;
// Between two attempts of a polled expectation.
constexpr int pollIntervalMs = 20;

// Both bounds are inclusive and count the words after the command: { 2, 3 } lets click take X Y or
// X Y BUTTON.
struct Arity
{
    int least, most;
};

// A command needs an entry here to pass check() and a branch in execute() to do its work.
// execute() reads the required words without testing for them, so lowering a minimum here calls
// for a size test there. The table is built at the first call and only read afterwards.
const std::map<juce::String, Arity>& commands()
{
    static const std::map<juce::String, Arity> table {
        { "wait-ms", { 1, 1 } },
        { "timeout-ms", { 1, 1 } },
        { "units", { 1, 1 } },
        { "mousemove", { 2, 2 } },
        { "click", { 2, 3 } },
        { "double-click", { 2, 3 } },
        { "mousedown", { 2, 3 } },
        { "mouseup", { 0, 1 } },
        { "drag", { 4, 8 } },
        { "scroll", { 3, 4 } },
        { "key", { 1, 16 } },
        { "type", { 1, 1 } },
        { "resize", { 2, 2 } },
        { "expect-size", { 2, 2 } },
        { "screenshot", { 1, 1 } },
        { "screenshot-screen", { 1, 1 } },
        { "expect-window", { 1, 1 } },
        { "expect-no-window", { 1, 1 } },
        { "write-file", { 1, 2 } },
        { "expect-file-line", { 2, 2 } },
        { "expect-pixel", { 3, 4 } },
        { "expect-param", { 2, 3 } },
        { "expect-gestures", { 1, 2 } },
        { "set-param", { 2, 2 } },
        { "save-state", { 1, 1 } },
        { "load-state", { 1, 1 } },
        { "close-editor", { 0, 0 } },
        { "open-editor", { 0, 0 } },
        { "new-instance", { 0, 1 } },
        { "cpu-begin", { 0, 0 } },
        { "cpu-report", { 0, 0 } },
        { "print-param", { 1, 1 } },
        { "layout", { 1, 1 } },
        { "play", { 1, 3 } },
        { "expect-output-peak", { 2, 3 } },
        { "expect-region-like", { 5, 5 } },
        { "expect-region-unlike", { 5, 5 } },
        { "write-preset", { 1, 1 } },
        { "expect-extra", { 2, 2 } },
        { "expect-file", { 1, 1 } },
        { "expect-file-contains", { 2, 2 } },
        { "expect-file-lacks", { 2, 2 } },
        { "expect-folder", { 1, 1 } },
        { "expect-no-file", { 1, 1 } },
        { "expect-trashed", { 1, 1 } },
    };
    return table;
}

bool isNumber (const juce::String& text)
{
    // This looks at which characters occur, not at their order: "-3.5" and "1e3" pass, "abc" and a
    // lone "-" do not. expectParameter() also uses it to choose between comparing numbers and
    // comparing text.
    return text.isNotEmpty() && text.containsOnly ("0123456789.-+eE") && text.containsAnyOf ("0123456789");
}

// An unknown name gives no value instead of a default, which lets the drag command tell a button
// from the name of a held key.
std::optional<RealInput::Button> buttonNamed (const juce::String& name)
{
    if (name == "left")
        return RealInput::Button::left;
    if (name == "middle")
        return RealInput::Button::middle;
    if (name == "right")
        return RealInput::Button::right;
    return std::nullopt;
}

std::optional<juce::Colour> colourFromHex (juce::String text)
{
    text = text.trimCharactersAtStart ("#");
    if (text.length() != 6 || !text.containsOnly ("0123456789abcdefABCDEF"))
        return std::nullopt;
    // The alpha byte is filled in as opaque: "#FF8000" and "FF8000" both become 0xffff8000.
    return juce::Colour ((juce::uint32) (0xff000000u | (juce::uint32)text.getHexValue32()));
}

// The largest of the three channel differences, not their sum; alpha is left out. Colours 10,20,30
// and 12,15,30 differ by 5, so a tolerance applies to each channel by itself.
int channelDifference (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()));
}

juce::String hex (juce::Colour c)
{
    // Without alpha the text has the RRGGBB form that colourFromHex() reads, so a colour from a
    // failure message can be copied into a script.
    return c.toDisplayString (false);
}

juce::String sizeText (juce::Rectangle<int> r)
{
    return juce::String (r.getWidth()) + "x" + juce::String (r.getHeight());
}

juce::String boundsText (juce::Rectangle<int> r)
{
    return sizeText (r) + "+" + juce::String (r.getX()) + "+" + juce::String (r.getY());
}

// Each numbered screenshot name keeps its order in the folder listing.
juce::String numbered (int n, const juce::String& name)
{
    // 3 and "menu" give "03-menu.png"; the padding covers numbers up to 99.
    return juce::String (n).paddedLeft ('0', 2) + "-" + name + ".png";
}
} // namespace

ScriptRunner::ScriptRunner (GuiHostSession& sessionToDrive, std::vector<GuiStep> stepsToRun, Settings settingsToUse,
                            std::function<void (int)> onFinishedToCall)
    : juce::Thread ("q58_gui_host script")
    , session (sessionToDrive)
    , steps (std::move (stepsToRun))
    , settings (std::move (settingsToUse))
    , onFinished (std::move (onFinishedToCall))
{
}

ScriptRunner::~ScriptRunner()
{
    // The thread uses this object's members and has to end first. run() looks at the exit flag
    // before each step and poll() after each failed attempt, so a stop takes effect at one of
    // those points and not in the middle of a fixed wait.
    stopThread (60000);
}

juce::String ScriptRunner::check (const std::vector<GuiStep>& stepsToCheck)
{
    // Needs nothing but the steps themselves, so a script can be refused before any of it has run.
    // The first bad step is the one reported.
    for (const auto& step : stepsToCheck)
    {
        const auto found = commands().find (step.words[0]);
        const auto where = "line " + juce::String (step.line) + " (" + step.text + "): ";
        if (found == commands().end())
            return where + "unknown command";
        // The command word does not count: "click 10 20 right" has four words and three arguments.
        const int count = step.words.size() - 1;
        if (count < found->second.least || count > found->second.most)
            return where + "wrong number of arguments";
    }
    return {};
}

//==================================================================================================
juce::String ScriptRunner::onMessageThread (std::function<juce::String()> function)
{
    // The call record is shared: the queued lambda holds its own reference, so the function, the
    // result and the event stay alive until both threads are done with them. This method must run
    // on the script thread; on the message thread it would block the very loop that has to deliver
    // the call.
    struct Call
    {
        std::function<juce::String()> function;
        juce::String result;
        juce::WaitableEvent done;
    };
    auto call = std::make_shared<Call>();
    call->function = std::move (function);
    juce::MessageManager::callAsync (
        [call]
        {
            call->result = call->function();
            call->done.signal();
        });
    // A message thread that does not answer for a minute is hung: nothing can be closed cleanly then.
    if (!call->done.wait (60000))
    {
        std::cerr << "q58_gui_host: FAIL: " << settings.scriptName << ": the message thread did not answer for 60 s"
                  << std::endl;
        // Returning with an error is no way out here. The queued function could still run later
        // and write to locals of the caller, many of which are captured by reference. _Exit also
        // skips destructors and exit handlers, which might wait for the hung thread.
        std::_Exit (1);
    }
    return call->result;
}

juce::String ScriptRunner::poll (std::function<juce::String()> attempt, int timeoutMs)
{
    // A negative value stands for the current expectation timeout, which a timeout-ms step can
    // change during the script.
    if (timeoutMs < 0)
        timeoutMs = expectationTimeoutMs;
    const auto start = juce::Time::getMillisecondCounterHiRes();
    for (;;)
    {
        // The attempt runs on the message thread, but the sleep between attempts is on this one,
        // so the message loop is free to handle events and draw in the meantime. Because the
        // attempt comes before the look at the clock, even a timeout of 0 tests the condition
        // once.
        const auto reason = onMessageThread (
            [this, &attempt]
            {
                auto result = attempt();
                // Whatever the module is to react to may sit unread in its X connection's buffer.
                if (result.isNotEmpty())
                    session.nudgeModuleView();
                return result;
            });
        if (reason.isEmpty())
            return {};
        const auto waited = juce::Time::getMillisecondCounterHiRes() - start;
        // A runner that is being stopped gives up after the current attempt and reports the
        // condition as unmet, whatever time is left.
        if (waited > timeoutMs || threadShouldExit())
            return reason + " (still so after " + juce::String (juce::roundToInt (waited)) + " ms)";
        juce::Thread::sleep (pollIntervalMs);
    }
}

juce::Rectangle<int> ScriptRunner::editorBounds()
{
    juce::Rectangle<int> bounds;
    onMessageThread (
        [this, &bounds]
        {
            bounds = session.editorScreenBounds();
            return juce::String();
        });
    return bounds;
}

juce::String ScriptRunner::waitForModuleView()
{
    // Input and screenshots need the module's own window mapped where the host placed the editor.
    return poll (
        [this]() -> juce::String
        {
            if (!session.editorIsOpen())
                return "the editor is not open";
            const auto editor = session.editorScreenBounds();
            const auto view = session.moduleViewBounds();
            if (!view)
                return "the module's view is not mapped";
            // Position counts as well as size. screenPoint() works from the editor's bounds, so
            // input for a view that is still on its way to its place would land on the wrong spot.
            if (*view != editor)
                return "the module's view is at " + boundsText (*view) + ", the editor at " + boundsText (editor);
            return {};
        });
}

juce::String ScriptRunner::settleBeforeClosingEditor()
{
    // JUCE's XEmbed host answers a configure event of the embedded window with an asynchronous call
    // on the embedding component; an editor destroyed before that call is delivered leaves it to run
    // on freed memory. So the editor goes only after two rounds in a row in which the host had every
    // X event handled and the module's window had not moved: no such call can then be underway.
    int quietRounds = 0;
    // It starts empty, so a mapped view always counts as moved in the first round. The earliest
    // success is then the third round: the first stores the bounds, the next two find them
    // unchanged and no event pending.
    std::optional<juce::Rectangle<int>> lastView;
    return poll (
        [&, this]() -> juce::String
        {
            // With the editor already gone there is nothing to settle, and the caller goes on at
            // once.
            if (!session.editorIsOpen())
                return {};
            const auto pending = session.pendingHostEvents();
            const auto view = session.moduleViewBounds();
            if (pending > 0 || view != lastView)
            {
                quietRounds = 0;
                lastView = view;
                return "the host still has X events to handle";
            }
            return ++quietRounds >= 2 ? juce::String() : juce::String ("the host is settling");
        });
}

juce::String ScriptRunner::pressAndWaitForFocus (juce::Point<int> position, RealInput::Button button,
                                                 const juce::StringArray& heldKeys)
{
    if (const auto error = input.press (position, button, heldKeys); error.isNotEmpty())
        return error;
    // A press makes the module take the X focus. Its focus-in event must reach the module before the
    // release, as it does for a hand's click: a focus-in handled after the release of a click that
    // opened a text editor hands the keyboard focus to the window's default component instead. A
    // press that opens a menu or a dialog of the module's own gives the focus to that window.
    const auto focused = poll (
        [this]() -> juce::String {
            return session.moduleViewHasFocus() || session.moduleWindowHasFocus()
                       ? juce::String()
                       : juce::String ("the module's view did not take the focus");
        });
    // The button is already down at this point; without the release it would stay down after the
    // failed step.
    if (focused.isNotEmpty())
        input.release (button, heldKeys);
    // On success the button is still held. The caller ends the press: click releases it, drag
    // hands it on to dragTo(), and mousedown leaves it for a later mouseup step.
    return focused;
}

juce::String ScriptRunner::screenPoint (const juce::String& x, const juce::String& y, juce::Point<int>& result,
                                        bool containingPixel)
{
    if (!isNumber (x) || !isNumber (y))
        return "coordinates must be numbers";
    // The bounds read below are of use only once the module's view lies where the editor is.
    if (const auto error = waitForModuleView(); error.isNotEmpty())
        return error;
    return onMessageThread (
        [&, this]() -> juce::String
        {
            const auto bounds = session.editorScreenBounds();
            // One factor, taken from the width, serves both axes. In an editor 1170 pixels wide it
            // is 1.5, so the design point 100,40 lies 150,60 pixels from the editor's corner.
            const double scale = designUnits ? bounds.getWidth() / designWidth : 1.0;
            const juce::Point<double> scaled (x.getDoubleValue() * scale, y.getDoubleValue() * scale);
            // Reading a pixel needs the one that contains the point, while input goes to the
            // nearest whole position. At a scale of 1.25, x = 7 becomes 8.75: pixel 8 is read, but
            // a click goes to 9.
            result = bounds.getPosition() +
                     (containingPixel ? juce::Point<int> ((int)std::floor (scaled.x), (int)std::floor (scaled.y))
                                      : scaled.roundToInt());
            // The right and bottom edges do not belong to the rectangle: in pixel units and an
            // editor 780 wide, x = 779 is accepted and x = 780 refused.
            if (!bounds.contains (result))
                return "the point lies outside the editor (" + boundsText (bounds) + ")";
            return {};
        });
}

//==================================================================================================
juce::String ScriptRunner::screenshot (const juce::String& name, bool wholeScreen)
{
    if (const auto error = waitForModuleView(); error.isNotEmpty())
        return error;
    juce::Rectangle<int> area;
    bool playing = false;
    onMessageThread (
        [this, &area, &playing, wholeScreen]
        {
            // Without a primary display, a picture of the whole screen falls back to the editor's
            // area.
            const auto* screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
            area = wholeScreen && screen != nullptr ? screen->totalArea : session.editorScreenBounds();
            playing = session.audio() != nullptr;
            session.nudgeModuleView();
            return juce::String();
        });
    juce::TemporaryFile scratch (".png");

    // Two equal pictures in a row: the module has drawn what it is going to draw. While audio plays
    // the meters never stand still, so a short wait has to do.
    const int settleLimitMs = playing ? 1000 : settings.timeoutMs;
    // Both variables are shared with the lambda below and set anew by each of its calls. After the
    // repaint check, "settled" therefore speaks of the second picture and no longer of the first.
    juce::String error;
    bool settled = false;
    const auto settledPicture = [&]
    {
        auto previous = ScreenGrabber::grab (area, scratch.getFile(), error);
        const auto start = juce::Time::getMillisecondCounterHiRes();
        settled = false;
        // Running out of time is no failure: the last picture is returned with "settled" false,
        // and the output line says that it was still changing. A failed grab ends the loop through
        // the error text, as its invalid image does not compare equal.
        while (error.isEmpty() && juce::Time::getMillisecondCounterHiRes() - start < settleLimitMs)
        {
            juce::Thread::sleep (50);
            auto next = ScreenGrabber::grab (area, scratch.getFile(), error);
            settled = ScreenGrabber::samePixels (previous, next);
            previous = next;
            if (settled)
                break;
        }
        return previous;
    };
    const auto previous = settledPicture();
    if (error.isNotEmpty())
        return error;

    // The number goes up before the file is written, so a step that fails here has used it up and
    // the picture of the failure gets the next one.
    const auto file = settings.screenshotFolder.getChildFile (numbered (++screenshotCount, name));
    settings.screenshotFolder.createDirectory();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    if (!out.openedOk() || !png.writeImageToStream (previous, out))
        return "cannot write " + file.getFullPathName();
    std::cout << "  screenshot " << file.getFullPathName() << " (" << sizeText (area)
              << (settled ? ")" : ", still changing)") << std::endl;
    // Kept under the bare name, without the number, for expect-region-like and
    // expect-region-unlike. A later screenshot of the same name takes its place.
    screenshots[name] = previous;

    // The window is made to repaint as a whole and is photographed again. Pixels that change by
    // this showed something other than what a full repaint draws, such as remains of an earlier
    // partial one.
    if (settings.repaintCheck)
    {
        onMessageThread (
            [this]
            {
                session.exposeModuleView();
                return juce::String();
            });
        // The repaint needs time to begin. Without the pause, two equal pictures taken before it
        // would already count as settled, and the check would compare the old picture with itself.
        juce::Thread::sleep (100);
        const auto repainted = settledPicture();
        if (error.isNotEmpty())
            return error;
        const auto differing = ScreenGrabber::differingPixels (previous, repainted);
        std::cout << "  repaint check " << name << ": " << differing << " pixels differ after a repaint of the whole window"
                  << (settled ? "" : " (still changing)") << std::endl;
        // Differences are reported and the second picture is stored beside the first, but the step
        // does not fail for them. A count of -1, for pictures of unequal size, comes here too.
        if (differing != 0)
        {
            juce::FileOutputStream repaintedOut (file.getSiblingFile (file.getFileNameWithoutExtension() + "-repainted.png"));
            if (!repaintedOut.openedOk() || !png.writeImageToStream (repainted, repaintedOut))
                return "cannot write the repainted picture beside " + file.getFullPathName();
        }
    }
    return {};
}

// A path in the test's home ("~/...") or an absolute one; nothing else, so a script cannot reach
// into the source tree by accident.
static std::optional<juce::File> scriptPath (const juce::String& text)
{
    if (text.startsWith ("~/") || juce::File::isAbsolutePath (text))
        return juce::File (text);
    return std::nullopt;
}

juce::String ScriptRunner::expectWindow (const GuiStep& step, bool present)
{
    const auto& title = step.words[1];
    return poll (
        [this, title, present]() -> juce::String
        {
            const auto titles = session.topLevelWindowTitles();
            // One comparison serves both commands: the title must be in the list for expect-window
            // and absent for expect-no-window. A title has to match as a whole, so "Open" does not
            // find "Open preset".
            if (titles.contains (title) == present)
                return {};
            return (present ? "no window titled \"" : "a window is titled \"") + title + "\" (windows: " +
                   titles.joinIntoString (", ") + ")";
        });
}

juce::String ScriptRunner::writeFile (const GuiStep& step)
{
    const auto file = scriptPath (step.words[1]);
    if (!file)
        return "paths start with ~/ or /";
    // Missing parent folders are made first, and a folder that exists already counts as success.
    // Without a text argument the file is created empty, and an existing file is replaced, not
    // extended.
    if (!file->getParentDirectory().createDirectory() ||
        !file->replaceWithText (step.words.size() > 2 ? step.words[2] : juce::String(), false, false, "\n"))
        return "cannot write " + file->getFullPathName();
    return {};
}

juce::String ScriptRunner::expectFileLine (const GuiStep& step)
{
    const auto file = scriptPath (step.words[1]);
    if (!file)
        return "paths start with ~/ or /";
    // "~/" in the text stands for the test's home, as in the path: the home is a new folder each run.
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName();
    // The replacement reaches every "~/" in the text, not just a leading one: with a home of
    // /tmp/home, "source=~/a.wav" becomes "source=/tmp/home/a.wav".
    const auto line = step.words[2].replace ("~/", home + "/");
    return poll (
        [file, line]() -> juce::String
        {
            // The file is read again at each attempt. One that does not exist yet reads as empty
            // text, so the step keeps waiting for it. The line must match from end to end; part of
            // a line is not enough.
            juce::StringArray lines;
            lines.addLines (file->loadFileAsString());
            if (lines.contains (line))
                return {};
            return file->getFullPathName() + " has no line \"" + line + "\" (it holds: " +
                   lines.joinIntoString (" | ") + ")";
        });
}

juce::String ScriptRunner::expectRegion (const GuiStep& step, bool alike)
{
    const auto found = screenshots.find (step.words[1]);
    if (found == screenshots.end())
        return "no screenshot named " + step.words[1];
    // Words 2 to 5 are X, Y, width and height. They are tested up front because getDoubleValue()
    // would turn other text into 0 without complaint.
    for (int i = 2; i < 6; ++i)
        if (!isNumber (step.words[i]))
            return "the region must be given as numbers";
    if (const auto error = waitForModuleView(); error.isNotEmpty())
        return error;

    const auto editor = editorBounds();
    const auto& earlier = found->second;
    // Pixels are compared one to one, so a screenshot from another editor size has no matching
    // positions. This also refuses a picture of the whole screen, unless the editor is just as
    // large.
    if (earlier.getWidth() != editor.getWidth() || earlier.getHeight() != editor.getHeight())
        return "the screenshot " + step.words[1] + " was taken at another editor size";
    const double scale = designUnits ? editor.getWidth() / designWidth : 1.0;
    // The region grows outwards to whole pixels and is then cut to the editor. At a scale of 1.25,
    // "10 10 21 21" covers 12.5 to 38.75 on each axis, so pixels 12 to 38 are compared, 27 in each
    // direction.
    const auto region =
        juce::Rectangle<double> (step.words[2].getDoubleValue(), step.words[3].getDoubleValue(),
                                 step.words[4].getDoubleValue(), step.words[5].getDoubleValue())
            .operator* (scale)
            .getSmallestIntegerContainer()
            .getIntersection (editor.withZeroOrigin());
    if (region.isEmpty())
        return "the region lies outside the editor";

    // Alike: no channel of any pixel differs by more than a little (anti-aliasing of a redrawn
    // text); unlike: some pixel differs plainly.
    constexpr int alikeTolerance = 16, unlikeThreshold = 64;
    // The region is relative to the editor, as the stored screenshot is, and the screen area adds
    // the editor's position. That is why the new picture is read from 0,0 and the earlier one from
    // the region's corner.
    return pollScreen (region + editor.getPosition(),
                       [&] (const juce::Image& now) -> juce::String
                       {
                           int largest = 0;
                           for (int y = 0; y < region.getHeight(); ++y)
                               for (int x = 0; x < region.getWidth(); ++x)
                                   largest = juce::jmax (largest, channelDifference (now.getPixelAt (x, y),
                                                                                     earlier.getPixelAt (region.getX() + x,
                                                                                                         region.getY() + y)));
                           // The two commands are not opposites. A largest difference of 40 is too
                           // much for alike and too little for unlike, so either command keeps
                           // polling and fails in the end.
                           if (alike ? largest <= alikeTolerance : largest >= unlikeThreshold)
                               return {};
                           return "the region " + boundsText (region) + " differs from the screenshot " +
                                  step.words[1] + " by at most " + juce::String (largest) + " per channel";
                       });
}

juce::String ScriptRunner::pollScreen (juce::Rectangle<int> screenArea,
                                       const std::function<juce::String (const juce::Image&)>& check)
{
    juce::TemporaryFile scratch (".png");
    const auto start = juce::Time::getMillisecondCounterHiRes();
    for (;;)
    {
        // Unlike in poll(), the capture runs on the script thread, so the message thread can go on
        // drawing while import works. The check runs here too and must therefore keep to the
        // picture and not touch the session.
        juce::String error;
        const auto image = ScreenGrabber::grab (screenArea, scratch.getFile(), error);
        // A capture that fails ends the step at once; only an unmet check is tried again.
        if (error.isNotEmpty())
            return error;
        const auto reason = check (image);
        if (reason.isEmpty())
            return {};
        const auto waited = juce::Time::getMillisecondCounterHiRes() - start;
        if (waited > expectationTimeoutMs)
            return reason + " (still so after " + juce::String (juce::roundToInt (waited)) + " ms)";
        onMessageThread (
            [this]
            {
                session.nudgeModuleView();
                return juce::String();
            });
        juce::Thread::sleep (pollIntervalMs);
    }
}

juce::String ScriptRunner::playSignal (const GuiStep& step)
{
    const auto& w = step.words;
    RealTimeAudio::Signal signal;
    // Each form is matched with its exact number of words, so "silence 3" or "tone 440" falls
    // through to the usage text instead of playing with a part of the words ignored.
    if (w[1] == "programme" && w.size() == 2)
        signal.kind = RealTimeAudio::Signal::Kind::programme;
    else if (w[1] == "silence" && w.size() == 2)
        signal.kind = RealTimeAudio::Signal::Kind::silence;
    else if (w[1] == "tone" && w.size() == 4 && isNumber (w[2]) && isNumber (w[3]))
    {
        signal.kind = RealTimeAudio::Signal::Kind::tone;
        signal.frequencyHz = w[2].getDoubleValue();
        signal.levelDbfs = w[3].getDoubleValue();
    }
    else if (w[1] == "file" && w.size() == 3)
    {
        // A path of its own ("/…", "~/…"), or one from the script's folder.
        const auto file = w[2].startsWith ("~/") || juce::File::isAbsolutePath (w[2])
                              ? juce::File (w[2])
                              : settings.scriptFolder.getChildFile (w[2]);
        // The recording is read on the script thread, so a long file does not hold up the message
        // thread. The session's sample rate goes along because a file at another rate is refused.
        if (const auto error = RealTimeAudio::loadRecording (file, session.sampleRate(), signal);
            error.isNotEmpty())
            return error;
    }
    else
        return "play programme, silence, tone HZ DBFS or file PATH";
    // The signal is moved, not copied, since it can hold a minute of samples. Capturing it by
    // reference works because onMessageThread() returns only after the call has run.
    return onMessageThread ([this, &signal] { return session.play (std::move (signal)); });
}

juce::String ScriptRunner::expectOutputPeak (const GuiStep& step)
{
    const auto& w = step.words;
    if (!isNumber (w[1]) || !isNumber (w[2]) || (w.size() > 3 && !isNumber (w[3])))
        return "expect-output-peak takes MIN MAX [SECONDS] as numbers";
    const double least = w[1].getDoubleValue(), most = w[2].getDoubleValue();
    const double seconds = w.size() > 3 ? w[3].getDoubleValue() : 0.5;
    return poll (
        [this, least, most, seconds]() -> juce::String
        {
            // Each attempt reads the peak anew over the latest stretch, 0.5 s unless the script
            // says otherwise. A loud moment from before the step thus drops out as the polling
            // goes on, provided the timeout is longer than that stretch.
            const auto peak = session.recentOutputPeakDb (seconds);
            if (!peak)
                return "no audio is playing";
            if (*peak >= least && *peak <= most)
                return {};
            return "the output peaks at " + juce::String (*peak, 2) + " dBFS over the last " + juce::String (seconds) +
                   " s, not within " + juce::String (least) + " .. " + juce::String (most);
        });
}

juce::String ScriptRunner::expectPixel (const GuiStep& step)
{
    const auto wanted = colourFromHex (step.words[3]);
    if (!wanted)
        return "the colour must be written RRGGBB";
    // Without a tolerance the colour has to match exactly. For 808080 with a tolerance of 2,
    // 827F80 is accepted and 838080 is not.
    const int tolerance = step.words.size() > 4 ? step.words[4].getIntValue() : 0;
    juce::Point<int> screen;
    // The place on the screen is worked out once, before the polling, so the editor is expected to
    // stay where it is during the step.
    if (const auto error = screenPoint (step.words[1], step.words[2], screen, true); error.isNotEmpty())
        return error;

    return pollScreen ({ screen.x, screen.y, 1, 1 },
                       [&] (const juce::Image& image) -> juce::String
                       {
                           const auto seen = image.getPixelAt (0, 0);
                           if (channelDifference (seen, *wanted) <= tolerance)
                               return {};
                           return "the pixel at screen " + juce::String (screen.x) + "," + juce::String (screen.y) +
                                  " is " + hex (seen) + ", not " + hex (*wanted) + " within " + juce::String (tolerance);
                       });
}

juce::String ScriptRunner::expectParameter (const GuiStep& step)
{
    const auto id = step.words[1];
    const auto wanted = step.words[2];
    const double tolerance = step.words.size() > 3 ? step.words[3].getDoubleValue() : 0.0;
    return poll (
        [this, id, wanted, tolerance]() -> juce::String
        {
            auto* p = session.parameter (id);
            if (p == nullptr)
                return "the host sees no parameter " + id;
            // The module's own text for the value the host holds: the plain value in its unit.
            const auto text = p->getCurrentValueAsText();
            // The form of the expected word picks the comparison. A number is held against the
            // leading number of the parameter's text, so "-12" matches "-12.0 dB". Other text has
            // to match exactly, and the tolerance then plays no part.
            if (isNumber (wanted))
            {
                const double seen = text.getDoubleValue();
                if (std::abs (seen - wanted.getDoubleValue()) <= tolerance)
                    return {};
                return id + " reads \"" + text + "\", not " + wanted + " within " + juce::String (tolerance);
            }
            if (text == wanted)
                return {};
            return id + " reads \"" + text + "\", not \"" + wanted + "\"";
        });
}

juce::String ScriptRunner::expectGestures (const GuiStep& step)
{
    const auto id = step.words[1];
    // A number of gestures, or "some": at least one, as many begins as ends.
    const bool some = step.words.size() > 2 && step.words[2] == "some";
    if (step.words.size() > 2 && !some && !step.words[2].containsOnly ("0123456789"))
        return "expect-gestures takes a count or \"some\"";
    // A missing count means one gesture, and "some" uses 1 as the number to wait for. With 0 the
    // wait below is skipped and the numbers are tested at once.
    const int count = some ? 1 : step.words.size() > 2 ? step.words[2].getIntValue() : 1;
    int index = -1;
    // The parameter's index is looked up first, since the gesture counts are kept by index and not
    // by id. The calls below rely on the session having a gesture record, which is tested here as
    // well.
    const auto found = onMessageThread (
        [&, this]() -> juce::String
        {
            auto* p = session.parameter (id);
            if (p == nullptr || session.gestures() == nullptr)
                return "the host sees no parameter " + id;
            index = p->getParameterIndex();
            return {};
        });
    if (found.isNotEmpty())
        return found;

    // The end of a gesture comes with the release of the mouse or key; wait for it, then the
    // numbers must be exact.
    if (count > 0)
        if (const auto waited = poll (
                [&, this]() -> juce::String
                {
                    // The wait goes by gesture ends alone and accepts more than asked for. Whether
                    // there were too many is decided by the exact test afterwards.
                    const auto c = session.gestures()->peek (index);
                    return c.ends >= count ? juce::String()
                                           : "the host has seen " + juce::String (c.ends) + " gesture ends";
                });
            waited.isNotEmpty())
            return waited;

    return onMessageThread (
        [&, this]() -> juce::String
        {
            const auto c = session.gestures()->take (index);
            // For a count of 2, both numbers must be 2, and three complete gestures fail. For
            // "some" it is enough that they are equal, as the wait above has already seen at least
            // one end.
            if (some ? c.begins == c.ends : c.begins == count && c.ends == count)
                return {};
            return "the host saw " + juce::String (c.begins) + " gesture begins and " + juce::String (c.ends) +
                   " ends on " + id + ", not " + (some ? juce::String ("as many") : juce::String (count) + " of each");
        });
}

juce::String ScriptRunner::reportCpu()
{
    // The start values are not cleared by a report, so several cpu-report steps can follow one
    // cpu-begin, each covering the whole time since then.
    if (!cpuStartMessage)
        return "cpu-report without cpu-begin";
    juce::String line;
    const auto error = onMessageThread (
        [&, this]() -> juce::String
        {
            const auto wall = juce::Time::getMillisecondCounterHiRes() / 1000.0 - cpuStartWall;
            const auto message = ThreadCpuClock::secondsUsed (settings.messageThreadId);
            if (!message || wall <= 0.0)
                return "cannot read the message thread's CPU time";
            // CPU seconds used since cpu-begin, divided by the wall time: 0.5 s of work within 10
            // s prints as 5.00 %.
            line << "message thread: " << juce::String (100.0 * (*message - *cpuStartMessage) / wall, 2)
                 << " % of one core over " << juce::String (wall, 1) << " s, editor "
                 << sizeText (session.editorScreenBounds());
            // The audio part is an extra: if no audio plays now, no start value was taken or the
            // thread's clock cannot be read, the line holds the message thread's share alone and
            // the step still succeeds.
            if (const auto* audio = session.audio(); audio != nullptr && cpuStartAudio)
                if (const auto audioSeconds = ThreadCpuClock::secondsUsed (audio->threadId()))
                    line << "; audio thread: " << juce::String (100.0 * (*audioSeconds - *cpuStartAudio) / wall, 2)
                         << " %, " << juce::String (audio->blocksPlayed() - cpuStartBlocks) << " blocks played";
            return {};
        });
    if (error.isEmpty())
        std::cout << "  " << line << std::endl;
    return error;
}

//==================================================================================================
juce::String ScriptRunner::execute (const GuiStep& step)
{
    // The number of words has been settled by check(), so the branches read required words
    // directly and test the size only for optional ones.
    const auto& w = step.words;
    const auto& command = w[0];

    if (command == "wait-ms")
    {
        juce::Thread::sleep (w[1].getIntValue());
        return {};
    }
    // The value stays in force until the next timeout-ms step. pollScreen() reads it, and so does
    // poll() when it gets no timeout of its own, which includes waits inside input steps.
    if (command == "timeout-ms")
    {
        // For what must show at once rather than eventually; "default" returns to --timeout-ms.
        if (w[1] == "default")
            expectationTimeoutMs = settings.timeoutMs;
        else if (isNumber (w[1]) && w[1].getIntValue() >= 0)
            expectationTimeoutMs = w[1].getIntValue();
        else
            return "timeout-ms takes milliseconds or default";
        return {};
    }
    if (command == "units")
    {
        if (w[1] != "design" && w[1] != "pixels")
            return "units are design or pixels";
        // This changes how screenPoint() and expectRegion() read their numbers. The sizes given to
        // resize and expect-size are passed on unscaled in either case.
        designUnits = w[1] == "design";
        return {};
    }

    // A missing word means the left button, while a word that names no button gives no value. So
    // "click 10 20" works, but "click 10 20 up" is an error and does not turn into a left click.
    const auto button = [&w] (int index)
    { return w.size() > index ? buttonNamed (w[index]) : std::optional<RealInput::Button> (RealInput::Button::left); };
    juce::Point<int> p;
    if (command == "mousemove" || command == "click" || command == "double-click" || command == "mousedown")
    {
        const auto b = button (3);
        if (!b)
            return "buttons are left, middle or right";
        if (const auto error = screenPoint (w[1], w[2], p); error.isNotEmpty())
            return error;
        if (command == "mousemove")
            return input.moveTo (p);
        if (command == "double-click")
            return input.doubleClick (p, *b);
        // mousedown leaves here in both cases: with the error, or with the empty text of a
        // successful press and the button still down. A click goes on to the release.
        if (const auto error = pressAndWaitForFocus (p, *b, {}); error.isNotEmpty() || command == "mousedown")
            return error;
        return input.release (*b);
    }
    if (command == "mouseup")
    {
        const auto b = button (1);
        return b ? input.release (*b) : "buttons are left, middle or right";
    }
    if (command == "drag")
    {
        juce::Point<int> to;
        // Both ends are worked out before the button goes down, so a bad end point fails the step
        // without leaving a button pressed.
        if (const auto error = screenPoint (w[1], w[2], p); error.isNotEmpty())
            return error;
        if (const auto error = screenPoint (w[3], w[4], to); error.isNotEmpty())
            return error;
        int next = 5;
        // The word after the coordinates is a button only if it names one; otherwise it is the
        // first held key. "drag 1 2 3 4 shift" drags with the left button and shift, "drag 1 2 3 4
        // right shift" with the right button and shift.
        auto b = std::optional<RealInput::Button> (RealInput::Button::left);
        if (w.size() > next && buttonNamed (w[next]))
            b = buttonNamed (w[next++]);
        juce::StringArray held;
        for (int i = next; i < w.size(); ++i)
            held.add (w[i]);
        if (const auto error = pressAndWaitForFocus (p, *b, held); error.isNotEmpty())
            return error;
        return input.dragTo (p, to, *b, held);
    }
    if (command == "scroll")
    {
        if (w[3] != "up" && w[3] != "down")
            return "scroll up or down";
        if (const auto error = screenPoint (w[1], w[2], p); error.isNotEmpty())
            return error;
        // At least one notch is sent: a count of 0, a negative one or a word that is no number is
        // taken as 1.
        return input.scroll (p, w[3] == "up", w.size() > 4 ? juce::jmax (1, w[4].getIntValue()) : 1);
    }
    if (command == "key" || command == "type")
    {
        // This waits for the view to be in place but makes no click, so having the right control
        // focused is up to the steps before.
        if (const auto error = waitForModuleView(); error.isNotEmpty())
            return error;
        if (command == "type")
            return input.type (w[1]);
        // The words after the command are passed on together as one list, so one key step can send
        // up to 16 combinations.
        juce::StringArray combinations (w);
        combinations.remove (0);
        return input.keys (combinations);
    }

    if (command == "resize")
    {
        // This asks for the size and does not wait for the window to take it; expect-size is the
        // step that does.
        const int width = w[1].getIntValue(), height = w[2].getIntValue();
        return onMessageThread ([this, width, height] { return session.requestEditorSize (width, height); });
    }
    if (command == "expect-size")
    {
        const int width = w[1].getIntValue(), height = w[2].getIntValue();
        // The host's editor and the module's own window must both have taken the size.
        return poll (
            [this, width, height]() -> juce::String
            {
                const auto editor = session.editorScreenBounds();
                if (editor.getWidth() != width || editor.getHeight() != height)
                    return "the editor is " + sizeText (editor);
                // The bounds are compared whole, so a view of the right size in the wrong place
                // does not pass.
                const auto view = session.moduleViewBounds();
                if (!view || *view != editor)
                    return "the module's view is " + (view ? boundsText (*view) : juce::String ("not mapped")) +
                           ", the editor " + boundsText (editor);
                return {};
            });
    }
    if (command == "screenshot" || command == "screenshot-screen")
        return screenshot (w[1], command == "screenshot-screen");
    if (command == "expect-window" || command == "expect-no-window")
        return expectWindow (step, command == "expect-window");
    if (command == "write-file")
        return writeFile (step);
    if (command == "expect-file-line")
        return expectFileLine (step);
    if (command == "expect-pixel")
        return expectPixel (step);
    if (command == "expect-param")
        return expectParameter (step);
    if (command == "expect-gestures")
        return expectGestures (step);
    if (command == "set-param")
    {
        const auto id = w[1];
        const float value = w[2].getFloatValue();
        // getFloatValue() turns a word such as "abc" into 0, which lies within the range, so the
        // test for a number is needed besides the limits.
        if (!isNumber (w[2]) || value < 0.0f || value > 1.0f)
            return "set-param takes a normalised value from 0 to 1";
        // Host automation: the value goes to the module's controller and into the next block.
        return onMessageThread (
            [this, id, value]() -> juce::String
            {
                auto* parameter = session.parameter (id);
                if (parameter == nullptr)
                    return "the host sees no parameter " + id;
                parameter->setValue (value);
                return {};
            });
    }
    if (command == "print-param")
        return onMessageThread (
            [this, id = w[1]]() -> juce::String
            {
                auto* parameter = session.parameter (id);
                if (parameter == nullptr)
                    return "the host sees no parameter " + id;
                std::cout << "  " << id << " = \"" << parameter->getCurrentValueAsText() << "\" ("
                          << parameter->getValue() << " normalised)" << std::endl;
                return {};
            });
    if (command == "save-state")
        return onMessageThread ([this, name = w[1]] { return session.saveState (name); });
    if (command == "load-state")
        return onMessageThread ([this, name = w[1]] { return session.loadState (name); });
    if (command == "close-editor")
    {
        // Settling has to be polled from this thread, because the message loop must run between
        // the rounds to handle the events. Only then does the closing go over as a call of its
        // own.
        if (const auto error = settleBeforeClosingEditor(); error.isNotEmpty())
            return error;
        return onMessageThread ([this] { return session.closeEditor(); });
    }
    if (command == "open-editor")
    {
        if (const auto error = onMessageThread ([this] { return session.openEditor(); }); error.isNotEmpty())
            return error;
        // The step ends once the view is mapped and in place, so the next step can use it at once.
        return waitForModuleView();
    }
    if (command == "new-instance")
    {
        const auto state = w.size() > 1 ? w[1] : juce::String();
        // The step is handled like close-editor followed by open-editor: settle before the
        // exchange, wait for the new view after it. Without a state argument the session gets an
        // empty name.
        if (const auto error = settleBeforeClosingEditor(); error.isNotEmpty())
            return error;
        if (const auto error = onMessageThread ([this, state] { return session.replaceInstance (state); });
            error.isNotEmpty())
            return error;
        return waitForModuleView();
    }
    if (command == "cpu-begin")
        return onMessageThread (
            [this]() -> juce::String
            {
                // The wall clock is read before the CPU time, in the same order as in reportCpu(),
                // so both differences cover nearly the same stretch of time.
                cpuStartWall = juce::Time::getMillisecondCounterHiRes() / 1000.0;
                cpuStartMessage = ThreadCpuClock::secondsUsed (settings.messageThreadId);
                if (const auto* audio = session.audio())
                {
                    cpuStartAudio = ThreadCpuClock::secondsUsed (audio->threadId());
                    cpuStartBlocks = audio->blocksPlayed();
                }
                return cpuStartMessage ? juce::String() : juce::String ("cannot read the message thread's CPU time");
            });
    if (command == "cpu-report")
        return reportCpu();
    if (command == "layout")
    {
        // A disabled channel set marks a name that is not known.
        const auto layout = GuiHostSession::layoutNamed (w[1]);
        if (layout.isDisabled())
            return "layouts are mono, stereo, 5.1 or 7.1.4";
        return onMessageThread ([this, layout] { return session.changeLayout (layout); });
    }
    if (command == "play")
        return playSignal (step);
    if (command == "expect-output-peak")
        return expectOutputPeak (step);
    if (command == "expect-region-like" || command == "expect-region-unlike")
        return expectRegion (step, command == "expect-region-like");
    if (command == "write-preset" || command == "expect-extra")
        return moduleStateStep (step);
    // These three share one method, which tells them apart by the command word.
    if (command == "expect-file" || command == "expect-file-contains" || command == "expect-file-lacks")
        return expectFile (step);
    if (command == "expect-folder" || command == "expect-no-file")
        return expectEntry (step, command == "expect-folder");
    if (command == "expect-trashed")
        return expectTrashed (step);

    // A command that is in the table but has no branch above ends here.
    return "unknown command";
}

juce::String ScriptRunner::moduleStateStep (const GuiStep& step)
{
    const auto& w = step.words;
    if (w[0] == "write-preset")
    {
        const auto file = scriptPath (w[1]);
        if (!file)
            return "paths start with ~/ or /";
        return onMessageThread (
            [this, target = *file]() -> juce::String
            {
                // The preset file receives the bytes of the module's state just as the session
                // hands them over, with nothing added.
                juce::MemoryBlock blob;
                if (const auto error = session.moduleState (blob); error.isNotEmpty())
                    return error;
                if (!target.getParentDirectory().createDirectory() ||
                    !target.replaceWithData (blob.getData(), blob.getSize()))
                    return "cannot write " + target.getFullPathName();
                return {};
            });
    }

    // expect-extra KEY VALUE: the module's state holds the entry with that value as text.
    return poll (
        [this, key = w[1], expected = w[2]]() -> juce::String
        {
            // The state is fetched anew at each attempt, so a change that reaches the module late
            // is still found. A failure to get the state is tried again like an unmet expectation.
            juce::MemoryBlock blob;
            if (const auto error = session.moduleState (blob); error.isNotEmpty())
                return error;
            // The parser expects the binary form that JUCE's copyXmlToBinary() writes and returns
            // null for other data.
            const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int)blob.getSize());
            if (xml == nullptr)
                return "the module's state is no XML";
            // Only direct children of the root are looked at, and the first EXTRA with the wanted
            // id decides; a later one with the same id is not reached. An entry with id "theme"
            // and value "dark" satisfies "expect-extra theme dark".
            for (const auto* entry : xml->getChildWithTagNameIterator ("EXTRA"))
                if (entry->getStringAttribute ("id") == key)
                {
                    const auto value = entry->getStringAttribute ("value");
                    return value == expected ? juce::String() : key + " is \"" + value + "\"";
                }
            return "the module's state has no " + key;
        });
}

juce::String ScriptRunner::expectFile (const GuiStep& step)
{
    const auto& w = step.words;
    const auto file = scriptPath (w[1]);
    if (!file)
        return "paths start with ~/ or /";

    // Polled like every expectation: another process may still be about to write the file.
    return poll (
        [target = *file, &w]() -> juce::String
        {
            // The file has to exist for all three commands. Without this, expect-file-lacks would
            // pass on a missing file, whose text reads as empty.
            if (!target.existsAsFile())
                return target.getFullPathName() + " does not exist";
            if (w[0] == "expect-file")
                return {};
            const bool contains = target.loadFileAsString().contains (w[2]);
            if (w[0] == "expect-file-contains" && !contains)
                return target.getFullPathName() + " does not contain \"" + w[2] + "\"";
            // The step succeeds at the first attempt that finds the text absent; it does not go on
            // watching whether the text turns up later.
            if (w[0] == "expect-file-lacks" && contains)
                return target.getFullPathName() + " contains \"" + w[2] + "\"";
            return {};
        });
}

juce::String ScriptRunner::expectEntry (const GuiStep& step, bool folder)
{
    const auto path = scriptPath (step.words[1]);
    if (!path)
        return "paths start with ~/ or /";
    return poll (
        [target = *path, folder]() -> juce::String
        {
            if (folder)
                return target.isDirectory() ? juce::String() : target.getFullPathName() + " is no folder";
            // exists() follows links, so a link whose target is gone reads as absent. The second
            // test catches it, because the name is still taken.
            const bool occupied = target.exists() || target.isSymbolicLink();
            return occupied ? target.getFullPathName() + " exists" : juce::String();
        });
}

juce::String ScriptRunner::expectTrashed (const GuiStep& step)
{
    const auto path = scriptPath (step.words[1]);
    if (!path)
        return "paths start with ~/ or /";

    // The home trash of the freedesktop.org trash standard, in the test's data folder.
    const auto dataHome =
        juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", juce::File ("~/.local/share").getFullPathName());
    const auto trash = juce::File (dataHome).getChildFile ("Trash");
    return poll (
        [original = *path, trash]() -> juce::String
        {
            // The original must be gone, link or not, before the records are searched: a copy in
            // the trash alone does not fulfil the step.
            if (original.exists() || original.isSymbolicLink())
                return original.getFullPathName() + " is still there";
            // The search goes by the recorded path and not by the file's name, because an entry
            // may get another name when the trash already holds one like it.
            const auto wanted = "Path=" + trashRecordPath (original.getFullPathName());
            for (const auto& info :
                 trash.getChildFile ("info").findChildFiles (juce::File::findFiles, false, "*.trashinfo"))
            {
                juce::StringArray lines;
                lines.addLines (info.loadFileAsString());
                // A record counts only with the group header as its first line and the path as a
                // line of its own. One that is still empty or half written is passed over and read
                // again at the next attempt.
                if (lines[0] != "[Trash Info]" || !lines.contains (wanted))
                    continue;
                // Record and entry share their name: "a.txt.trashinfo" in the info folder belongs
                // to "a.txt" in the files folder, as only the last extension is cut off.
                const auto entry = trash.getChildFile ("files").getChildFile (info.getFileNameWithoutExtension());
                // The first record of the path decides. If its entry is missing, the attempt fails
                // without a look at further records, and polling repeats the whole search.
                if (!entry.exists())
                    return info.getFullPathName() + " names " + original.getFullPathName() + " but " +
                           entry.getFullPathName() + " is missing";
                return {};
            }
            return "no record in " + trash.getChildFile ("info").getFullPathName() + " holds \"" + wanted + "\"";
        });
}

void ScriptRunner::run()
{
    // Scripts do not begin with open-editor: the editor is expected to be on its way already, and
    // the first step waits until its view is in place.
    if (const auto error = waitForModuleView(); error.isNotEmpty())
    {
        std::cerr << "q58_gui_host: FAIL: " << settings.scriptName << ": the editor did not open: " << error
                  << std::endl;
        onFinished (1);
        return;
    }

    for (const auto& step : steps)
    {
        // A stopped run ends without calling onFinished, so whoever stops the runner gets no
        // result from it.
        if (threadShouldExit())
            return;
        // The step is printed and flushed before it runs, so the last line of a hung run names the
        // step it hangs in.
        std::cout << settings.scriptName << ":" << step.line << ": " << step.text << std::endl;
        const auto error = execute (step);
        if (error.isNotEmpty())
        {
            std::cerr << "q58_gui_host: FAIL: " << settings.scriptName << ":" << step.line << ": " << step.text << ": "
                      << error << std::endl;
            // What the window showed when the step failed, for the person reading the report.
            const auto area = editorBounds();
            if (!area.isEmpty())
            {
                // One direct capture, without waiting for the picture to settle, shows the window
                // close to the moment of failure. If it fails, nothing is printed about it, and
                // the step's own error stays the result.
                const auto file = settings.screenshotFolder.getChildFile (numbered (++screenshotCount, "failed"));
                if (ScreenGrabber::capture (area, file).isEmpty())
                    std::cerr << "  screenshot " << file.getFullPathName() << std::endl;
            }
            onFinished (1);
            return;
        }
        // This point is reached by successful steps alone, so counting by the command's prefix
        // gives the expectations met, the negative ones such as expect-no-file included.
        if (step.words[0].startsWith ("expect-"))
            ++expectationsMet;
    }
    std::cout << "q58_gui_host: PASS: " << settings.scriptName << ": " << steps.size() << " steps, " << expectationsMet
              << " expectations met, " << screenshotCount << " screenshots in "
              << settings.screenshotFolder.getFullPathName() << std::endl;
    // The callback runs on the script thread, with 0 for a pass and 1 for a failure.
    onFinished (0);
}
