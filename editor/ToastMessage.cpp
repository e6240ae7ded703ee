/*
 * Runs a notice through fade-in, hold and fade-out as a chain of timers, each stopping itself and
 * starting the next. The timer steps change the opacity, and painting reads it and records the box
 * that the next step repaints.
 */
#include "editor/ToastMessage.h"

#include <limits>

ToastMessage::ToastMessage()
{
    setInterceptsMouseClicks (false, true);
    setOpaque (false);
}

void ToastMessage::timerCallback (int timerID)
{
    switch (timerID)
    {
        case fadeInTimer:
            // Five steps of 0.2 go from 0 to 1; the value is then pinned, so the hold starts at
            // exactly full opacity.
            opacity += 0.2f;
            if (opacity >= 1.0f)
            {
                stopTimer (fadeInTimer);
                startTimer (holdTimer, 1000);
                opacity = 1.0f;
            }
            break;

        case holdTimer:
            stopTimer (holdTimer);
            startTimer (fadeOutTimer, 25);
            break;

        case fadeOutTimer:
            opacity -= 0.2f;
            // The limit is above zero because repeated float subtraction may leave a small
            // remainder. From 1.0 the fifth step ends the fade, about 125 ms after it starts.
            if (opacity <= 0.1f)
            {
                stopTimer (fadeOutTimer);
                showing = false;
                message.clear();
                opacity = 0.0f;
            }
            break;

        default:
            return;
    }

    repaint (toastBounds);
}

void ToastMessage::paintOverChildren (juce::Graphics& g)
{
    if (!showing)
        return;

    juce::TextLayout layout;
    // The unlimited width prevents wrapping, so getWidth() is that of the unbroken text.
    layout.createLayout (juce::AttributedString (message), std::numeric_limits<float>::max());
    const auto tw = layout.getWidth();

    // Twice as wide as the text, centred in the owner's area.
    toastBounds = { (int)((float)(getWidth() / 2) - tw), (int)((float)(getHeight() / 2) - 12.5f), (int)(2.0f * tw),
                    25 };

    // The box takes the context's current colour, black in a fresh paint.
    g.setOpacity (0.8f * opacity);
    g.fillRoundedRectangle (toastBounds.toFloat(), 5.0f);

    g.setColour (juce::Colours::white.withAlpha (opacity));
    g.setFont (juce::Font (juce::FontOptions (17.5f)));
    g.drawText (message, toastBounds, juce::Justification::centred, true);
}
