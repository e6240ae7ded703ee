// q58_tree_window: the preset folder tree of $HOME's presets root alone in a top-level X window at
// a fixed screen position, for tests that drive it with real X input (tests/gui/run-tree-window-test.sh).
// It writes what the tree reports, one line at a time, to standard output and runs until it is
// sent SIGTERM or SIGINT.
//   q58_tree_window [--position X Y]

#include "TreeWindow.h"

#include "presets/mtree/MTreeViewItem.h"
#include "tools/guihost/XDisplayConnection.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <csignal>
#include <iostream>
#include <unistd.h>

namespace
{
// A signal only writes a byte; the message thread reads it and quits, so the window and its tree
// go down in order.
int quitPipe[2] = { -1, -1 };
XDisplayConnection* xDisplay = nullptr;

void requestQuit (int)
{
    const char byte = 'q';
    [[maybe_unused]] const auto written = ::write (quitPipe[1], &byte, 1);
}

void writeLine (const juce::String& line)
{
    std::cout << line << std::endl;
}

class TreeWindowApplication final : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "q58_tree_window"; }
    const juce::String getApplicationVersion() override { return "1.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}
    void systemRequestedQuit() override { quit(); }

    void initialise (const juce::String&) override
    {
        juce::Point<int> position { 20, 20 };
        const auto args = getCommandLineParameterArray();
        if (args.size() == 3 && args[0] == "--position")
            position = { args[1].getIntValue(), args[2].getIntValue() };
        else if (!args.isEmpty())
        {
            std::cerr << "usage: q58_tree_window [--position X Y]" << std::endl;
            setApplicationReturnValue (2);
            return quit();
        }

        // Warnings are written instead of shown: a test reads them, nobody clicks them away.
        MTreeViewItem::showWarning = [] (const juce::String& title, const juce::String& text)
        { writeLine ("warning " + title + ": " + text.replace ("\n", " / ")); };

        juce::LinuxEventLoop::registerFdCallback (quitPipe[0], [this] (int) { quit(); });
        window = std::make_unique<TreeWindow> (*xDisplay, position, writeLine);
    }

    void shutdown() override
    {
        window.reset();
        juce::LinuxEventLoop::unregisterFdCallback (quitPipe[0]);
        writeLine ("quit");
    }

private:
    std::unique_ptr<TreeWindow> window;
};

juce::JUCEApplicationBase* createApplication()
{
    return new TreeWindowApplication();
}
} // namespace

int main (int argc, char* argv[])
{
    // Opened before JUCE opens its own connection, and kept until the end (see XDisplayConnection).
    XDisplayConnection display;
    if (!display.isOpen())
    {
        std::cerr << "q58_tree_window: cannot open the X display" << std::endl;
        return 2;
    }
    xDisplay = &display;
    if (::pipe (quitPipe) != 0)
        return 2;
    std::signal (SIGTERM, requestQuit);
    std::signal (SIGINT, requestQuit);
    juce::JUCEApplicationBase::createInstance = &createApplication;
    return juce::JUCEApplicationBase::main (argc, (const char**)argv);
}
