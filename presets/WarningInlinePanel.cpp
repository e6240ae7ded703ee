/*
 * Shows a message with one or two buttons and reports the answer through callbacks. The noticeOnly
 * flag decides the layout, which resized carries out. Confirming runs onConfirm and leaves the
 * panel open, while cancelling without a handler hides it.
 */
#include "presets/WarningInlinePanel.h"

#include "presets/DefaultTypefaceFont.h"
#include "presets/InlinePanelParts.h"

WarningInlinePanel::WarningInlinePanel()
{
    InlinePanelParts::addConfirmButton (*this, confirmButton, confirmLookAndFeel);
    InlinePanelParts::addCancelButton (*this, cancelButton, cancelLookAndFeel);

    confirmButton.onClick = [this]
    {
        if (onConfirm)
            onConfirm();
    };
    cancelButton.onClick = [this]
    {
        if (onCancel)
            onCancel();
        else
            setVisible (false);
    };

    setVisible (false);
}

void WarningInlinePanel::setNoticeOnly (bool shouldBeNoticeOnly)
{
    noticeOnly = shouldBeNoticeOnly;
    // The bounds do not change here, so the layout has to be run by hand to show or hide the
    // cancel button and move the confirm button.
    resized();
    repaint();
}

void WarningInlinePanel::setMessage (const juce::String& newMessage)
{
    setVisible (true);
    message = newMessage;
    repaint();
}

void WarningInlinePanel::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = (float)getHeight();

    g.setFont (defaultTypefaceFont (0.18f * h));
    InlinePanelParts::paintBackdrop (g, getLocalBounds());
    g.setColour (juce::Colours::white);
    // With a height of 200 the text gets a band from 60 to 100 and at most two lines.
    g.drawFittedText (message, 0, (int)(0.3f * h), w, (int)(0.2f * h), juce::Justification::centred, 2);
}

void WarningInlinePanel::resized()
{
    cancelButton.setVisible (!noticeOnly);
    if (!noticeOnly)
        InlinePanelParts::placeButton (cancelButton, cancelLookAndFeel, 0.3f, getWidth(), getHeight());
    // A lone confirm button is placed at 0.4, midway between the 0.3 and 0.5 used for the pair.
    InlinePanelParts::placeButton (confirmButton, confirmLookAndFeel, noticeOnly ? 0.4f : 0.5f, getWidth(),
                                   getHeight());
}

void WarningInlinePanel::visibilityChanged()
{
    if (!isVisible() && onHidden)
        onHidden();
}
