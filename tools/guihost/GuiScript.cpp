/*
 * Turns a script's text into steps by scanning each line character by character, with two flags:
 * one for being inside quotes, one for having begun a word. Blank and comment-only lines yield no
 * step. An open quote at a line's end discards all steps and sets the error, which is otherwise
 * left untouched.
 */
#include "GuiScript.h"

namespace GuiScript
{
std::vector<GuiStep> parse (const juce::String& script, juce::String& error)
{
    std::vector<GuiStep> steps;
    const auto lines = juce::StringArray::fromLines (script);
    for (int i = 0; i < lines.size(); ++i)
    {
        GuiStep step;
        // Counted from 1 over all lines, including skipped ones, so it matches an editor's
        // numbering.
        step.line = i + 1;
        step.text = lines[i].trim();

        juce::String word;
        bool inWord = false, quoted = false;
        for (auto p = lines[i].getCharPointer(); !p.isEmpty(); ++p)
        {
            const auto c = *p;
            if (quoted)
            {
                if (c == '"')
                    quoted = false;
                else
                    word += juce::String::charToString (c);
                continue;
            }
            if (c == '#')
                break;
            if (c == '"')
            {
                // Opening a quote already begins a word, so "" gives an empty word. Quotes also
                // join with their neighbours: a"b c"d is the one word ab cd.
                quoted = inWord = true;
                continue;
            }
            if (juce::CharacterFunctions::isWhitespace (c))
            {
                if (inWord)
                    step.words.add (word);
                word.clear();
                inWord = false;
                continue;
            }
            word += juce::String::charToString (c);
            inWord = true;
        }
        if (quoted)
        {
            error = "line " + juce::String (step.line) + ": unterminated quote";
            return {};
        }
        // The last word has no blank after it to end it.
        if (inWord)
            step.words.add (word);
        if (!step.words.isEmpty())
            steps.push_back (std::move (step));
    }
    return steps;
}
} // namespace GuiScript
