#pragma once

#include "presets/ButtonLAF.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The preset browser's name entry, floated over the browser for "save as" and rename: a name
// editor with confirm and cancel. MPresetManager nests it as MPresetManager::SaveAsInlinePanel.
class SaveAsInlinePanel : public juce::Component, public juce::TextEditor::Listener
{
public:
    SaveAsInlinePanel();

    // Puts the text into the editor (no change notification), selects it all, shows the panel and
    // gives the editor the keyboard focus.
    void showWithText (const juce::String& text);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void visibilityChanged() override;

    juce::TextEditor nameEditor;
    LAFs::ButtonLAF confirmLookAndFeel { LAFs::ButtonLAF::textStyle };
    LAFs::ButtonLAF cancelLookAndFeel { LAFs::ButtonLAF::textStyle };
    juce::ToggleButton confirmButton;
    juce::ToggleButton cancelButton;
    std::function<void (juce::String)> onSave;
    std::function<void()> onCancel;
    // Called whenever the panel is hidden, by its own buttons or by anything else: what it asked
    // about is then no longer asked.
    std::function<void()> onHidden;

private:
    void applyEditorFont();
    void submit();
    void cancel();

    JUCE_DECLARE_NON_COPYABLE (SaveAsInlinePanel)
};
