#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class PhosphorTheme;

// The preset list: see-through, framed on its left, top and bottom, and without key bindings of
// its own (every key goes to keyHook and is consumed).
class MListBox : public juce::ListBox
{
public:
    explicit MListBox (const juce::String& name = {}, juce::ListBoxModel* listModel = nullptr);

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;

    // Every key pressed while the list has the focus comes here; its answer is not used.
    std::function<bool (const juce::KeyPress&)> keyHook;
    PhosphorTheme* theme = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE (MListBox)
};
