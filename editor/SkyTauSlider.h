#pragma once

#include "editor/PhosphorTheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A vertical control for the sky reference's smoothing time in seconds, with its caption, the
// ends of its scale and its value. The value is brighter the further it is from the default.
class SkyTauSlider : public juce::Component, public PhosphorTheme::Listener
{
public:
    SkyTauSlider (PhosphorTheme& theme, float defaultValue);
    ~SkyTauSlider() override;

    // Sets the slider without telling anyone; the slider keeps it within its range.
    void setValue (float newValue);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void themeChanged() override;

    std::function<void (float)> onChange;
    std::function<void (const juce::String&)> onHoverText;

private:
    void applyColours();

    PhosphorTheme& theme;

public:
    juce::Slider slider;

private:
    const float defaultValue;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SkyTauSlider)
};
