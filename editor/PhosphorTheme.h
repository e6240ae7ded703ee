#pragma once

#include "editor/PhosphorThemeType.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The colours and fonts of the phosphor display. Widgets ask for a colour by intensity (0 faint …
// 1 full) and a font by nominal height, and repaint when told the theme changed.
class PhosphorTheme
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void themeChanged() = 0;
    };

    PhosphorTheme();

    PhosphorThemeType getThemeType() const noexcept { return mode; }
    void setThemeType (PhosphorThemeType newMode);

    float getIntensityOffset() const noexcept { return intensityOffset; }
    // An offset as the theme takes it: within -1..1, and 0 for a value that is no number.
    static float limitIntensityOffset (float offset) noexcept;

    void setIntensityOffset (float newOffset);

    juce::Colour getColour (float intensity) const;
    juce::Font getFont (float height) const;
    juce::Typeface::Ptr getTypeface() const;
    juce::Colour getBackgroundColour() const noexcept { return backgroundColour; }

    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    // The fixed highlight, drawn for intensity 0.95 whatever the brightness offset.
    static constexpr float highlightIntensity = 0.95f;

private:
    void updatePalette();

    PhosphorThemeType mode = PhosphorThemeType::amber;
    float intensityOffset = 0.0f;
    juce::Colour lowColour;
    juce::Colour highColour;
    juce::Colour backgroundColour;
    juce::Typeface::Ptr amberTypeface;
    juce::Typeface::Ptr greenTypeface;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE (PhosphorTheme)
};
