/*
 * Paints one line of help text below a thin rule, taking colours and font from the shared theme on
 * each paint. New text and theme changes both just request a repaint.
 */
#include "editor/TooltipStrip.h"

TooltipStrip::TooltipStrip (PhosphorTheme& themeToUse)
    : theme (themeToUse)
    , defaultText (juce::String::fromUTF8 ("Q58 Dravo \xe2\x80\x94 master-bus stabilization limiter"))
    , currentText (defaultText)
{
    theme.addListener (this);
}

TooltipStrip::~TooltipStrip()
{
    theme.removeListener (this);
}

void TooltipStrip::setText (const juce::String& text)
{
    currentText = text.isEmpty() ? defaultText : text;
    repaint();
}

void TooltipStrip::paint (juce::Graphics& g)
{
    // No background: the editor's shows through.
    const auto w = getWidth();
    const auto h = getHeight();

    if (w > 0)
    {
        g.setColour (theme.getColour (0.18f));
        g.fillRect (0, 0, w, 1);
    }

    g.setColour (theme.getColour (0.3f));
    g.setFont (theme.getFont (10.0f));
    // Text starts 8 units in and below the rule; the clamps keep a tiny strip from giving negative
    // sizes.
    g.drawText (currentText, juce::Rectangle<int> (8, 1, std::max (0, w - 8), std::max (0, h - 1)),
                juce::Justification::centredLeft, true);
}

void TooltipStrip::themeChanged()
{
    repaint();
}
