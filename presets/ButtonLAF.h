#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

class PhosphorTheme;

namespace LAFs
{
// The look of every preset-browser button: a rounded phosphor outline that fills while lit, with a
// text or an arrow glyph. After a click that turned the button on, it stays lit for a moment and
// then turns itself off again, so toggle buttons behave like flashing push buttons.
//
// It is a Component only so that it can watch the button it draws: the button may be destroyed
// while a flash is pending or before another button is drawn, and is then never touched again.
class ButtonLAF : public juce::Component,
                  public juce::LookAndFeel_V4,
                  public juce::MultiTimer,
                  public juce::Button::Listener
{
public:
    static constexpr int textStyle = 33;
    static constexpr int previousArrowStyle = 21;
    static constexpr int nextArrowStyle = 22;
    static constexpr int flashTimerId = 3;

    explicit ButtonLAF (int styleToUse);
    ~ButtonLAF() override;

    // The owner's layout passes the button's height; corners and text size follow it.
    void setButtonHeight (float newHeight) noexcept { buttonHeight = newHeight; }
    float getButtonHeight() const noexcept { return buttonHeight; }

    int getStyle() const noexcept { return style; }
    int getFlashMillis() const noexcept { return flashMillis; }

    // The button drawn last, or null once that button has been destroyed.
    juce::Button* getAttachedButton() const noexcept { return attachedButton.getComponent(); }

    // What one state of a button looks like: colours only, so they can be checked without pixels.
    struct Appearance
    {
        bool lit = false;
        std::optional<juce::Colour> fill;
        juce::Colour outline;
        juce::Colour content;
    };

    // on: the toggle state, or with momentary set whether a mouse button is held on the button.
    static Appearance getAppearance (const PhosphorTheme* theme, bool on, bool down, bool highlighted, bool enabled);

    // The frame drawn inside a button of the given size.
    static juce::Rectangle<float> getFrame (int width, int height);

    // The open chevron of the arrow styles, centred in the frame, and its stroke thickness.
    static juce::Path getArrowPath (int arrowStyle, juce::Rectangle<float> frame);
    static float getArrowThickness (juce::Rectangle<float> frame);

    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;
    void timerCallback (int timerId) override;
    void buttonClicked (juce::Button* button) override;

    // Arrows are lit while a mouse button is held on them instead of by their toggle state.
    bool momentary = false;
    PhosphorTheme* theme = nullptr;

private:
    void attachTo (juce::Button& button);
    void drawText (juce::Graphics& g, const juce::Button& button, juce::Rectangle<float> frame, juce::Colour colour);

    const int style;
    juce::Component::SafePointer<juce::Button> attachedButton;
    float buttonHeight = 90.0f;
    int flashMillis = 100;

    JUCE_DECLARE_NON_COPYABLE (ButtonLAF)
};
} // namespace LAFs
