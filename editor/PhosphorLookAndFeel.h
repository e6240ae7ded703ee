#pragma once

#include "editor/PhosphorTheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's look-and-feel: JUCE's stock controls in the theme's colours, the knob and the
// bipolar horizontal slider drawn as phosphor lines, and the theme's typeface as the default one.
class PhosphorLookAndFeel : public juce::LookAndFeel_V4
{
public:
    explicit PhosphorLookAndFeel (PhosphorTheme& themeToUse);

    // Takes over the theme's current colours and typeface; the theme does not push them itself.
    void applyTheme();

    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;

    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle style, juce::Slider& slider) override;

    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

private:
    PhosphorTheme& theme;

    JUCE_DECLARE_NON_COPYABLE (PhosphorLookAndFeel)
};
