/*
 * Lets the user type a name and hands it on through callbacks. Return and the confirm button both
 * lead to submit, Escape and the cancel button to cancel. Submitting does not close the panel;
 * hiding it is left to the onSave handler. Hiding by whatever route ends in visibilityChanged,
 * which reports it through onHidden.
 */
#include "presets/SaveAsInlinePanel.h"

#include "presets/DefaultTypefaceFont.h"
#include "presets/InlinePanelParts.h"

SaveAsInlinePanel::SaveAsInlinePanel()
{
    addAndMakeVisible (nameEditor);
    InlinePanelParts::addConfirmButton (*this, confirmButton, confirmLookAndFeel);
    InlinePanelParts::addCancelButton (*this, cancelButton, cancelLookAndFeel);

    nameEditor.setSelectAllWhenFocused (true);
    nameEditor.setTextToShowWhenEmpty ("Preset name", juce::Colour (0xFF808080));
    nameEditor.onReturnKey = [this] { submit(); };
    confirmButton.onClick = [this] { submit(); };
    nameEditor.onEscapeKey = [this] { cancel(); };
    cancelButton.onClick = [this] { cancel(); };

    setVisible (false);
}

void SaveAsInlinePanel::showWithText (const juce::String& text)
{
    // The theme may have changed the default typeface since the editor last took its font.
    applyEditorFont();
    nameEditor.setText (text, false);
    nameEditor.selectAll();
    setVisible (true);
    grabKeyboardFocus();
    nameEditor.grabKeyboardFocus();
}

void SaveAsInlinePanel::submit()
{
    // The text goes out exactly as typed, so the receiver has to clean and check it.
    if (onSave)
        onSave (nameEditor.getText());
}

void SaveAsInlinePanel::cancel()
{
    // A cancel handler takes over closing the panel; only without one does the panel hide itself.
    if (onCancel)
        onCancel();
    else
        setVisible (false);
}

void SaveAsInlinePanel::paint (juce::Graphics& g)
{
    InlinePanelParts::paintBackdrop (g, getLocalBounds());
}

// The font is 15 percent of the panel's height in whole pixels: a height of 210 gives 31. Below 7
// the result is 0 and the old font stays.
void SaveAsInlinePanel::applyEditorFont()
{
    // Before the first layout there is no height to take a font size from.
    if (const auto height = (float)(int)(0.15f * (float)getHeight()); height > 0.0f)
        nameEditor.applyFontToAllText (defaultTypefaceFont (height));
}

void SaveAsInlinePanel::resized()
{
    const auto w = (float)getWidth();
    const auto h = (float)getHeight();

    applyEditorFont();
    nameEditor.setBounds ((int)(0.2f * w), (int)(0.2f * h), (int)(0.6f * w), (int)(0.2f * h));
    InlinePanelParts::placeButton (cancelButton, cancelLookAndFeel, 0.3f, getWidth(), getHeight());
    InlinePanelParts::placeButton (confirmButton, confirmLookAndFeel, 0.5f, getWidth(), getHeight());
}

void SaveAsInlinePanel::visibilityChanged()
{
    // This also runs when the panel is shown, hence the check.
    if (!isVisible() && onHidden)
        onHidden();
}
