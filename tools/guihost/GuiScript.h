#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// One step of a GUI test script: a line of words, the first naming the command.
struct GuiStep
{
    int line = 0;
    juce::String text; // the line as written, for reports
    juce::StringArray words;
};

// Scripts hold one step a line; words are split at blanks, "a quoted text" is one word and # starts a
// comment outside quotes.
namespace GuiScript
{
std::vector<GuiStep> parse (const juce::String& script, juce::String& error);
} // namespace GuiScript
