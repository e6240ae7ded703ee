/*
 * Gives the inline panels of the preset browser a common look. Both buttons are set up by one
 * helper, and their placement is worked out from the panel size passed in, so it has to be
 * repeated when that size changes.
 */
#include "presets/InlinePanelParts.h"

namespace InlinePanelParts
{
namespace
{
void addButton (juce::Component& panel, juce::ToggleButton& button, LAFs::ButtonLAF& lookAndFeel,
                const juce::String& text, const juce::String& tooltip)
{
    button.setLookAndFeel (&lookAndFeel);
    button.setButtonText (text);
    button.setTooltip (tooltip);
    panel.addAndMakeVisible (button);
}
} // namespace

juce::String confirmText()
{
    return juce::String (juce::CharPointer_UTF8 ("\xe2\x9c\x94"));
}

juce::String cancelText()
{
    return juce::String (juce::CharPointer_UTF8 ("\xe2\x9c\x98"));
}

void addConfirmButton (juce::Component& panel, juce::ToggleButton& button, LAFs::ButtonLAF& lookAndFeel)
{
    addButton (panel, button, lookAndFeel, confirmText(), "Save");
}

void addCancelButton (juce::Component& panel, juce::ToggleButton& button, LAFs::ButtonLAF& lookAndFeel)
{
    addButton (panel, button, lookAndFeel, cancelText(), "Cancel");
}

void placeButton (juce::ToggleButton& button, LAFs::ButtonLAF& lookAndFeel, float xFraction, int panelWidth,
                  int panelHeight)
{
    const auto w = (float)panelWidth;
    const auto h = (float)panelHeight;
    // A 600 × 100 panel with xFraction 0.25 puts the button at (150, 70), sized 120 × 25;
    // fractions are cut off.
    button.setBounds ((int)(xFraction * w), (int)(0.7f * h), (int)(0.2f * w), (int)(0.25f * h));
    // Read back after setBounds, so the look gets the truncated height.
    lookAndFeel.setButtonHeight ((float)button.getHeight());
}

void paintBackdrop (juce::Graphics& g, juce::Rectangle<int> bounds)
{
    g.fillAll (juce::Colours::black);
    // Blended over the opaque black, this leaves a very dark grey.
    g.fillAll (juce::Colour (0xFF555555).withAlpha (0.3f));
    g.setColour (juce::Colour (0xFFD3D3D3));
    g.drawRect (bounds, 1);
}
} // namespace InlinePanelParts
