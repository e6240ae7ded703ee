#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A short notice that fades in, holds for a second and fades out over whatever lies under it.
// It lets every click through. Nothing in the plug-in starts one yet: a toast stays hidden.
class ToastMessage : public juce::Component, public juce::MultiTimer
{
public:
    ToastMessage();

    void timerCallback (int timerID) override;
    void paintOverChildren (juce::Graphics& g) override;

    bool isShowing() const noexcept { return showing; }
    float getOpacity() const noexcept { return opacity; }
    const juce::String& getMessage() const noexcept { return message; }
    juce::Rectangle<int> getToastBounds() const noexcept { return toastBounds; }

    static constexpr int fadeInTimer = 6;
    static constexpr int fadeOutTimer = 7;
    static constexpr int holdTimer = 8;

private:
    friend struct ToastMessageTestAccess;

    bool showing = false;
    float opacity = 0.0f;
    juce::String message;
    juce::Rectangle<int> toastBounds; // the last box drawn, and what the timers repaint

    JUCE_DECLARE_NON_COPYABLE (ToastMessage)
};
