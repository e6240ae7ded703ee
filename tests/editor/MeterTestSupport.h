#pragma once

#include "KnobTestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>

namespace MeterTestSupport
{
inline int brightness (juce::Colour c)
{
    return c.getRed() + c.getGreen() + c.getBlue();
}

// A left click, as the peer hands it over.
inline void clickAt (juce::Component& target, juce::Point<float> at)
{
    KnobTestSupport::SimulatedMouse (target).press (at, juce::ModifierKeys::leftButtonModifier);
}

// The brightest pixel of an area: for text and lines that is their most covered pixel, which
// carries their colour.
inline juce::Colour brightestIn (const juce::Image& image, juce::Rectangle<int> area)
{
    juce::Colour best = image.getPixelAt (area.getX(), area.getY());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (brightness (image.getPixelAt (x, y)) > brightness (best))
                best = image.getPixelAt (x, y);
    return best;
}

// The colour that text or a thin line in the area is drawn in: rendered four times as large, its
// strokes cover whole pixels. Amber intensities lie close together, so callers check in green.
inline juce::Colour inkColour (juce::Component& component, juce::Rectangle<int> area)
{
    const auto image = KnobTestSupport::render (component, 4.0f);
    return brightestIn (image, area * 4);
}

// How many pixels of an area stand clearly off the background.
inline int litPixels (const juce::Image& image, juce::Rectangle<int> area, juce::Colour background)
{
    int lit = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            const auto difference = std::max ({ std::abs (p.getRed() - background.getRed()),
                                                std::abs (p.getGreen() - background.getGreen()),
                                                std::abs (p.getBlue() - background.getBlue()) });
            lit += difference > 32 ? 1 : 0;
        }
    return lit;
}
} // namespace MeterTestSupport
