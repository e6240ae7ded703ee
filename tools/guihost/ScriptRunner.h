#pragma once

#include "GuiHostSession.h"
#include "GuiScript.h"
#include "RealInput.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <map>
#include <optional>

// Runs a GUI test script on a thread of its own while the message thread stays free to run the
// host and the module. Input steps start xdotool; host steps are carried out on the message thread
// and waited for; every expectation is polled until it holds or its time runs out, so no step
// depends on a guessed delay. The first failed step ends the run.
class ScriptRunner final : private juce::Thread
{
public:
    struct Settings
    {
        juce::String scriptName;
        juce::File screenshotFolder;
        juce::File scriptFolder; // where a played file's relative path starts
        int timeoutMs = 10000;
        pid_t messageThreadId = 0;
        // After each screenshot, have the module repaint its whole window and report how many
        // pixels then differ from the screenshot: what its partial repaints left otherwise.
        bool repaintCheck = false;
    };

    ScriptRunner (GuiHostSession& session, std::vector<GuiStep> steps, Settings settings,
                  std::function<void (int exitCode)> onFinished);
    ~ScriptRunner() override;

    // The first step whose command or arguments cannot be run, as a report line; empty when all can.
    static juce::String check (const std::vector<GuiStep>& steps);

    void start() { startThread(); }

private:
    void run() override;
    juce::String execute (const GuiStep& step);

    // Runs `function` on the message thread and waits for it.
    juce::String onMessageThread (std::function<juce::String()> function);
    // Calls `attempt` on the message thread until it returns an empty text or the time runs out.
    juce::String poll (std::function<juce::String()> attempt, int timeoutMs = -1);

    // The editor's area on the screen, read on the message thread.
    juce::Rectangle<int> editorBounds();
    juce::String waitForModuleView();
    juce::String settleBeforeClosingEditor();
    juce::String pressAndWaitForFocus (juce::Point<int> position, RealInput::Button button,
                                       const juce::StringArray& heldKeys);
    // The screen point of a script position: rounded for the pointer, or the pixel that contains it
    // when `containingPixel` is set.
    juce::String screenPoint (const juce::String& x, const juce::String& y, juce::Point<int>& result,
                              bool containingPixel = false);
    // The editor's area, or the whole screen (menus and dialogs the module opens lie outside it).
    juce::String screenshot (const juce::String& name, bool wholeScreen = false);
    juce::String expectWindow (const GuiStep& step, bool present);
    juce::String writeFile (const GuiStep& step);
    juce::String expectFileLine (const GuiStep& step);
    // Grabs the screen area until `check` accepts it (an empty text) or the time runs out.
    juce::String pollScreen (juce::Rectangle<int> screenArea, const std::function<juce::String (const juce::Image&)>& check);
    juce::String expectPixel (const GuiStep& step);
    juce::String expectParameter (const GuiStep& step);
    juce::String expectGestures (const GuiStep& step);
    juce::String reportCpu();
    // The editor's region now against the same region of an earlier screenshot.
    juce::String expectRegion (const GuiStep& step, bool alike);
    juce::String playSignal (const GuiStep& step);
    juce::String expectOutputPeak (const GuiStep& step);
    // write-preset and expect-extra: the module's own state blob.
    juce::String moduleStateStep (const GuiStep& step);
    // expect-file, expect-file-contains and expect-file-lacks.
    juce::String expectFile (const GuiStep& step);
    juce::String expectEntry (const GuiStep& step, bool folder);
    juce::String expectTrashed (const GuiStep& step);

    GuiHostSession& session;
    const std::vector<GuiStep> steps;
    const Settings settings;
    // How long the expectations are polled; `timeout-ms` changes it for the steps that follow.
    int expectationTimeoutMs = settings.timeoutMs;
    std::function<void (int)> onFinished;
    RealInput input;

    bool designUnits = true;
    int screenshotCount = 0, expectationsMet = 0;
    std::map<juce::String, juce::Image> screenshots;
    std::optional<double> cpuStartMessage, cpuStartAudio;
    double cpuStartWall = 0.0;
    long long cpuStartBlocks = 0;
};
