#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A value readout edited in place. Its editor reports Tab and Shift-Tab through hooks, so the
// editor window can move the typing on to the next readout, and it can open with a text of its
// own (the number without its unit).
class EditableValueLabel : public juce::Label
{
public:
    EditableValueLabel();
    ~EditableValueLabel() override;

    // Called after Tab / Shift-Tab in the editor has closed it and committed the text.
    std::function<void()> onTab;
    std::function<void()> onShiftTab;

    // Supplies the text the editor opens with, all of it selected; the label's text when unset.
    std::function<juce::String()> getEditableText;

    // Where the editor box sits in the label (the whole label when empty). The typed text is
    // centred in it and drawn no taller than the box, so none of it is cut off.
    void setEditorArea (juce::Rectangle<int> areaInLabel);
    juce::Rectangle<int> getEditorArea() const;

    void resized() override;

    class TabAwareEditor : public juce::TextEditor
    {
    public:
        explicit TabAwareEditor (EditableValueLabel& ownerLabel);

        bool keyPressed (const juce::KeyPress& key) override;

    private:
        EditableValueLabel* owner;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TabAwareEditor)
    };

protected:
    juce::TextEditor* createEditorComponent() override;
    void editorShown (juce::TextEditor* editor) override;

private:
    // The stock editor look without the window's theme, so no outline is drawn around the text.
    class NoOutlineEditorLookAndFeel : public juce::LookAndFeel_V4
    {
    };

    NoOutlineEditorLookAndFeel noOutlineLookAndFeel;
    juce::Rectangle<int> editorArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditableValueLabel)
};
