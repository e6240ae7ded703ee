#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// Opening a document, a folder or a web address in the user's default application. The request
// goes to `xdg-open` as an argument list, never through a shell, so a path with quotes, spaces or
// `$` arrives as one argument, and an executable file is opened, not run.
namespace Platform
{
// The command that opens the target: { "xdg-open", target }. Empty for an empty target.
juce::StringArray openCommandFor (const juce::String& pathOrAddress);

// Starts the open command without waiting for it. False when there was nothing to open or the
// command could not be started; what the opened program then does is not looked at.
bool openInDefaultApplication (const juce::String& pathOrAddress);

// Where open commands go instead of being started: tests install a handler that records them.
// An empty handler restores starting the command. Returns the handler that was installed before.
using OpenCommandHandler = std::function<bool (const juce::StringArray& command)>;
OpenCommandHandler setOpenCommandHandler (OpenCommandHandler handler);
} // namespace Platform
