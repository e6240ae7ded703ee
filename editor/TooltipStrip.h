#pragma once

#include "editor/PhosphorTheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The one-line hover help along the bottom of the window; an empty text brings back the
// product's one-line description.
class TooltipStrip : public juce::Component, public PhosphorTheme::Listener
{
public:
    explicit TooltipStrip (PhosphorTheme& themeToUse);
    ~TooltipStrip() override;

    void setText (const juce::String& text);
    const juce::String& getText() const noexcept { return currentText; }
    const juce::String& getDefaultText() const noexcept { return defaultText; }

    void paint (juce::Graphics& g) override;
    void themeChanged() override;

private:
    PhosphorTheme& theme;
    const juce::String defaultText;
    juce::String currentText;

    JUCE_DECLARE_NON_COPYABLE (TooltipStrip)
};
