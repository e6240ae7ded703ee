#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The look of the preset browser's name editors: a dark, see-through field over the panel.
class TreeEditorLAF : public juce::LookAndFeel_V4
{
public:
    TreeEditorLAF() = default;

    void fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;

private:
    JUCE_DECLARE_NON_COPYABLE (TreeEditorLAF)
};
