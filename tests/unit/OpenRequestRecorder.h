#pragma once

#include "platform/PlatformOpen.h"

#include <vector>

// Catches every open request the plug-in makes for the lifetime of one test; nothing is started.
class OpenRequestRecorder
{
public:
    OpenRequestRecorder()
        : previous (Platform::setOpenCommandHandler (
              [this] (const juce::StringArray& command)
              {
                  commands.push_back (command);
                  return true;
              }))
    {
    }

    ~OpenRequestRecorder() { Platform::setOpenCommandHandler (previous); }

    // The targets opened, in order (the argument after "xdg-open").
    juce::StringArray targets() const
    {
        juce::StringArray result;
        for (const auto& command : commands)
            result.add (command[1]);
        return result;
    }

    std::vector<juce::StringArray> commands;

private:
    Platform::OpenCommandHandler previous;

    JUCE_DECLARE_NON_COPYABLE (OpenRequestRecorder)
};
