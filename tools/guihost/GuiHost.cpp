// q58_gui_host: loads a built VST3 bundle through JUCE's hosting, opens the module's editor in a
// top-level X window as a DAW does, and runs a test script against it with real X input (xdotool),
// screenshots (ImageMagick's import) and the host's own view of the parameters, gestures and state.
// It exits non-zero with the reason on the first step that fails.
//
// --measure-cpu reports the message thread's share of one core while the editor is open and the
// host's own audio thread plays a programme through the module in real time.

#include "GuiScript.h"
#include "ScriptRunner.h"
#include "ThreadCpuClock.h"
#include "XDisplayConnection.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
// The defaults stand for options not given: a measureSeconds of 0 means a script run, and a width
// or height of 0 leaves the editor's size alone.
struct Options
{
    juce::String pluginPath;
    juce::File script;
    juce::File screenshots;
    int timeoutMs = 10000;
    bool audio = false;
    bool silence = false;
    bool repaintCheck = false;
    juce::File audioFile;
    juce::String layout = "stereo";
    double measureSeconds = 0.0;
    int width = 0, height = 0;
    std::optional<juce::Point<int>> windowPosition;
};

void printUsage()
{
    std::cerr << "usage: q58_gui_host --plugin BUNDLE --script FILE [--screenshots DIR] [--timeout-ms N] [--audio]\n"
                 "                    [--audio-silence] [--audio-file FILE] [--layout NAME] [--window-position X Y]\n"
                 "                    [--repaint-check]\n"
                 "       q58_gui_host --plugin BUNDLE --measure-cpu SECONDS [--size W H] [--audio-file FILE] [--layout NAME]\n"
                 "  --script FILE        the steps to run (tests/gui/README.md lists the commands)\n"
                 "  --screenshots DIR    where screenshots go, as NN-name.png (default: screenshots/<script>)\n"
                 "  --timeout-ms N       how long an expectation may take to come true (default 10000)\n"
                 "  --audio              play a programme through the module in real time meanwhile\n"
                 "  --audio-silence      play silence instead: the audio thread runs, the meters stay still\n"
                 "  --audio-file FILE    play this recording instead, looped (at the host's 48 kHz)\n"
                 "  --layout NAME        the module's channel layout: mono, stereo (default), 5.1 or 7.1.4\n"
                 "  --window-position X Y  where the editor's window goes on the screen (default 20 20)\n"
                 "  --repaint-check      after each screenshot, print how many pixels differ once the\n"
                 "                       module has repainted its whole window\n"
                 "  --measure-cpu S      with the editor open and audio playing, print the message thread's\n"
                 "                       share of one core over S seconds\n"
                 "  --size W H           ask for this editor size before measuring\n";
}

// Returns nothing for an unknown option or an invalid combination, which the caller answers with
// the usage text.
std::optional<Options> parse (const juce::StringArray& args)
{
    Options o;
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& a = args[i];
        // Moves the index past the value it takes, so the loop does not read it as an option. At
        // the end of the list it gives an empty string, so a trailing --timeout-ms becomes 0 and
        // is refused below.
        auto next = [&]() -> juce::String { return i + 1 < args.size() ? args[++i] : juce::String(); };
        if (a == "--plugin")
            o.pluginPath = next();
        else if (a == "--script")
            o.script = juce::File::getCurrentWorkingDirectory().getChildFile (next());
        else if (a == "--screenshots")
            o.screenshots = juce::File::getCurrentWorkingDirectory().getChildFile (next());
        else if (a == "--timeout-ms")
            o.timeoutMs = next().getIntValue();
        else if (a == "--audio")
            o.audio = true;
        else if (a == "--repaint-check")
            o.repaintCheck = true;
        else if (a == "--audio-silence")
            o.audio = o.silence = true;
        else if (a == "--audio-file")
        {
            o.audioFile = juce::File::getCurrentWorkingDirectory().getChildFile (next());
            o.audio = true;
        }
        else if (a == "--layout")
            o.layout = next();
        else if (a == "--measure-cpu")
            o.measureSeconds = next().getDoubleValue();
        else if (a == "--window-position")
        {
            // Read in a statement of its own because C++ does not fix the order in which arguments
            // are evaluated; two next() calls in one argument list could swap X and Y.
            const auto x = next().getIntValue();
            o.windowPosition = juce::Point<int> (x, next().getIntValue());
        }
        else if (a == "--size")
        {
            o.width = next().getIntValue();
            o.height = next().getIntValue();
        }
        else
            return std::nullopt;
    }
    const bool scripted = o.script != juce::File();
    // Exactly one of the two modes must be chosen. The comparison is true, and the options are
    // refused, both when a script and a measuring time are given and when neither is.
    if (o.pluginPath.isEmpty() || scripted == (o.measureSeconds > 0.0) || o.timeoutMs <= 0)
        return std::nullopt;
    // Measuring is meant to cover a module that is processing, so it turns audio on without
    // --audio.
    if (o.measureSeconds > 0.0)
        o.audio = true;
    // Filled in after the loop because the default depends on the script's name, wherever --script
    // stood: a script called knobs.txt gets screenshots/knobs.
    if (o.screenshots == juce::File())
        o.screenshots = juce::File::getCurrentWorkingDirectory()
                            .getChildFile ("screenshots")
                            .getChildFile (scripted ? o.script.getFileNameWithoutExtension() : "measure-cpu");
    return o;
}

// The measuring run is a script of its own: settle, then measure over the wall-clock time asked for.
juce::String measuringScript (const Options& o)
{
    juce::String script;
    // Both sizes must be above zero; otherwise no resize step is written.
    if (o.width > 0 && o.height > 0)
        script << "resize " << o.width << " " << o.height << "\nexpect-size " << o.width << " " << o.height << "\n";
    // The screenshot and the two-second wait come before cpu-begin, so they lie outside the
    // measured span. For 2.5 seconds the wait inside it is written as 2500 ms.
    script << "screenshot measured\n"
           << "wait-ms 2000\n"
           << "cpu-begin\n"
           << "wait-ms " << juce::roundToInt (o.measureSeconds * 1000.0) << "\n"
           << "cpu-report\n";
    return script;
}

// Does not own the display. main points it at its local connection before JUCE creates the
// application, because initialise has no parameter to pass it through.
XDisplayConnection* hostDisplay = nullptr;

// Checks everything that can be checked cheaply before loading the module, then hands over to the
// script runner. Exit code 2 means bad options, script or settings, 1 means the module or its
// editor did not open, and after that the runner supplies the code.
class GuiHostApplication final : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "q58_gui_host"; }
    const juce::String getApplicationVersion() override { return "1.0"; }
    // Lets several hosts run side by side; with false, JUCE would pass a second launch to the
    // first and end it.
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}
    void systemRequestedQuit() override { quit(); }

    void initialise (const juce::String&) override
    {
        // JUCE calls initialise on the message thread, so the id has to be taken here for the
        // runner to know which thread to measure.
        const auto messageThread = ThreadCpuClock::currentThreadId();
        const auto options = parse (getCommandLineParameterArray());
        if (!options)
        {
            printUsage();
            return finish (2);
        }

        juce::String error;
        // Both modes become script text and share the same path from here on. JUCE returns an
        // empty string for a file it cannot read, so text without steps is treated as an error
        // below.
        const auto text =
            options->script != juce::File() ? options->script.loadFileAsString() : measuringScript (*options);
        auto steps = GuiScript::parse (text, error);
        if (error.isEmpty() && steps.empty())
            error = "the script has no steps";
        // The steps are checked before the module is loaded, so a bad script ends the run without
        // opening a window.
        if (error.isEmpty())
            error = ScriptRunner::check (steps);
        const auto name = options->script != juce::File() ? options->script.getFileNameWithoutExtension()
                                                          : juce::String ("measure-cpu");
        if (error.isNotEmpty())
        {
            std::cerr << "q58_gui_host: " << name << ": " << error << std::endl;
            return finish (2);
        }

        GuiHostSession::Settings sessionSettings;
        sessionSettings.bundlePath = options->pluginPath;
        sessionSettings.audio = options->audio;
        if (options->silence)
            sessionSettings.signal.kind = RealTimeAudio::Signal::Kind::silence;
        sessionSettings.layout = GuiHostSession::layoutNamed (options->layout);
        if (options->windowPosition)
            sessionSettings.windowPosition = *options->windowPosition;
        // A disabled channel set is how an unknown layout name shows up here.
        if (sessionSettings.layout.isDisabled())
            error = "layouts are mono, stereo, 5.1 or 7.1.4";
        // Skipped after a layout error, so the first reason is the one printed. The recording is
        // loaded for the session's sample rate, which therefore has to be settled before this
        // call.
        if (error.isEmpty() && options->audioFile != juce::File())
            error = RealTimeAudio::loadRecording (options->audioFile, sessionSettings.sampleRate, sessionSettings.signal);
        if (error.isNotEmpty())
        {
            std::cerr << "q58_gui_host: " << name << ": " << error << std::endl;
            return finish (2);
        }
        // The session refers to main's display connection. It is kept as a member because the run
        // goes on after initialise returns.
        session = std::make_unique<GuiHostSession> (*hostDisplay, sessionSettings);
        error = session->load();
        // The editor is opened only once the module has loaded; either failure goes to the FAIL
        // message with exit code 1.
        if (error.isEmpty())
            error = session->openEditor();
        if (error.isNotEmpty())
        {
            std::cerr << "q58_gui_host: FAIL: " << name << ": " << error << std::endl;
            return finish (1);
        }

        ScriptRunner::Settings runnerSettings;
        runnerSettings.scriptName = name;
        runnerSettings.screenshotFolder = options->screenshots;
        runnerSettings.scriptFolder = options->script.getParentDirectory();
        runnerSettings.timeoutMs = options->timeoutMs;
        runnerSettings.repaintCheck = options->repaintCheck;
        runnerSettings.messageThreadId = messageThread;
        // The steps are moved into the runner and must not be used here afterwards. The finish
        // callback is posted to the message thread, so quitting happens in a later message and not
        // inside the runner's own call.
        runner = std::make_unique<ScriptRunner> (
            *session, std::move (steps), runnerSettings,
            [this] (int code) { juce::MessageManager::callAsync ([this, code] { finish (code); }); });
        runner->start();
    }

    void shutdown() override
    {
        // The runner was given a reference to the session, so it goes first. The session may be
        // null, since initialise returns early on bad options or settings.
        runner.reset();
        if (session != nullptr)
            session->shutdown();
        session.reset();
    }

private:
    void finish (int code)
    {
        // The code is set before quitting. quit only asks the message loop to stop, so callers
        // must return straight after this, and shutdown runs later.
        setApplicationReturnValue (code);
        quit();
    }

    std::unique_ptr<GuiHostSession> session;
    std::unique_ptr<ScriptRunner> runner;
};

juce::JUCEApplicationBase* createApplication()
{
    // JUCE takes ownership of the object and deletes it when its main ends.
    return new GuiHostApplication();
}
} // namespace

int main (int argc, char* argv[])
{
    // Opened before JUCE opens its own connection, and kept until the end (see XDisplayConnection).
    XDisplayConnection display;
    // Without a display no window could open, so the run ends here with the code for a bad setup,
    // before any JUCE application exists.
    if (!display.isOpen())
    {
        std::cerr << "q58_gui_host: cannot open the X display (DISPLAY is \""
                  << juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}) << "\")" << std::endl;
        return 2;
    }
    hostDisplay = &display;
    // Both the display pointer and the factory must be set before the call below, which creates
    // the application and runs it to its end. The local display therefore outlives the session
    // that uses it.
    juce::JUCEApplicationBase::createInstance = &createApplication;
    return juce::JUCEApplicationBase::main (argc, (const char**)argv);
}
