#pragma once

#include "presets/ButtonLAF.h"

#include <juce_gui_basics/juce_gui_basics.h>

// What the preset browser's inline panels share: their confirm and cancel buttons, where those
// sit, and the dark framed backdrop.
namespace InlinePanelParts
{
// "✔" and "✘".
juce::String confirmText();
juce::String cancelText();

// A visible child of the panel drawn by its own look-and-feel, with its glyph and tooltip.
void addConfirmButton (juce::Component& panel, juce::ToggleButton& button, LAFs::ButtonLAF& lookAndFeel);
void addCancelButton (juce::Component& panel, juce::ToggleButton& button, LAFs::ButtonLAF& lookAndFeel);

// A button 0.2 w × 0.25 h at (xFraction × w, 0.7 h) of the panel, its look told its height.
void placeButton (juce::ToggleButton& button, LAFs::ButtonLAF& lookAndFeel, float xFraction, int panelWidth,
                  int panelHeight);

void paintBackdrop (juce::Graphics& g, juce::Rectangle<int> bounds);
} // namespace InlinePanelParts
