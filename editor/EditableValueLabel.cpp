/*
 * Opens a text editor over a juce::Label, fits it to a chosen box and lets Tab leave it. When
 * editing starts, juce::Label calls createEditorComponent for the styled editor, sizes it through
 * resized and then calls editorShown, which may swap in another text. Tab does not close the
 * editor directly: TabAwareEditor posts a message that closes it through the label and then runs a
 * hook. Callbacks can delete the label on the way, so it is watched through a SafePointer.
 */
#include "editor/EditableValueLabel.h"

EditableValueLabel::EditableValueLabel()
    : juce::Label ({}, {})
{
}

EditableValueLabel::~EditableValueLabel()
{
    // The open editor uses noOutlineLookAndFeel, which goes before juce::Label deletes the editor:
    // close it here, dropping the unfinished text.
    hideEditor (true);
}

juce::TextEditor* EditableValueLabel::createEditorComponent()
{
    // The caller, juce::Label, takes ownership of the returned editor.
    auto* textEditor = new TabAwareEditor (*this);
    textEditor->setMultiLine (false);
    textEditor->setJustification (getJustificationType());
    // Left and right as the label's own text; no space above or below, so the line fits the box.
    const auto labelBorder = getBorderSize();
    textEditor->setBorder ({ 0, labelBorder.getLeft(), 0, labelBorder.getRight() });
    textEditor->setIndents (textEditor->getLeftIndent(), 0);
    const auto boxHeight = (float)getEditorArea().getHeight();
    const auto labelFont = getFont();
    // A font taller than the box is shrunk to it: height 20 in a box of 14 becomes 14. A box
    // without height leaves the font alone.
    textEditor->applyFontToAllText (
        labelFont.getHeight() > boxHeight && boxHeight > 0.0f ? labelFont.withHeight (boxHeight) : labelFont);
    // Copied first, so that the colours set below win over the label's own.
    copyAllExplicitColoursTo (*textEditor);
    textEditor->setLookAndFeel (&noOutlineLookAndFeel);

    const auto text = findColour (textWhenEditingColourId);
    const auto background = findColour (backgroundWhenEditingColourId);
    textEditor->setColour (juce::TextEditor::textColourId, text);
    textEditor->setColour (juce::TextEditor::backgroundColourId, background);
    textEditor->setColour (juce::TextEditor::highlightedTextColourId, text);
    textEditor->setColour (juce::TextEditor::highlightColourId, text.withAlpha (0.3f));
    textEditor->setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    textEditor->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    textEditor->setColour (juce::CaretComponent::caretColourId, text);
    textEditor->applyColourToAllText (text);
    return textEditor;
}

void EditableValueLabel::setEditorArea (juce::Rectangle<int> areaInLabel)
{
    // An open editor moves at once, but keeps the font height picked when it was created.
    editorArea = areaInLabel;
    resized();
}

juce::Rectangle<int> EditableValueLabel::getEditorArea() const
{
    // An area reaching past the label is cut: x 60, width 60 in a label 100 wide leaves width 40.
    return editorArea.isEmpty() ? getLocalBounds() : editorArea.getIntersection (getLocalBounds());
}

void EditableValueLabel::resized()
{
    if (auto* textEditor = getCurrentTextEditor())
        textEditor->setBounds (getEditorArea());
}

void EditableValueLabel::editorShown (juce::TextEditor* textEditor)
{
    // The base call runs callbacks that may delete the label or close the editor, so both are
    // checked again before the text is replaced.
    const juce::Component::SafePointer<EditableValueLabel> self (this);
    juce::Label::editorShown (textEditor);

    if (self == nullptr || textEditor == nullptr || getCurrentTextEditor() != textEditor || !getEditableText)
        return;

    textEditor->setText (getEditableText(), false);
    textEditor->selectAll();
}

//==================================================================================================
EditableValueLabel::TabAwareEditor::TabAwareEditor (EditableValueLabel& ownerLabel)
    : owner (&ownerLabel)
{
}

bool EditableValueLabel::TabAwareEditor::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() != juce::KeyPress::tabKey)
        return juce::TextEditor::keyPressed (key);

    // Later, not now: closing the editor deletes this object.
    const bool backwards = key.getModifiers().isShiftDown();
    juce::MessageManager::callAsync (
        [label = juce::Component::SafePointer<EditableValueLabel> (owner), backwards]
        {
            if (label == nullptr)
                return;

            // Commits the text, which can run callbacks that delete the label; hence the second
            // check.
            label->hideEditor (false);

            if (label == nullptr)
                return;

            // A copy, so the function stays alive while it runs even if it deletes the label or
            // replaces the hook.
            const auto hook = backwards ? label->onShiftTab : label->onTab;
            if (hook)
                hook();
        });
    return true;
}
