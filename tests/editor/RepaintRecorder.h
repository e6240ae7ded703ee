#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Collects the areas a component asks to have repainted, as the window's peer would, and paints
// the component as usual. The component owns it.
class RepaintRecorder final : public juce::CachedComponentImage
{
public:
    explicit RepaintRecorder (juce::Component& c)
        : component (c)
    {
    }

    void paint (juce::Graphics& g) override { component.paintEntireComponent (g, false); }
    bool invalidateAll() override
    {
        areas.add (component.getLocalBounds());
        return true;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.add (area.getIntersection (component.getLocalBounds()));
        return true;
    }
    void releaseResources() override {}

    juce::Component& component;
    juce::RectangleList<int> areas;
};

// Areas in a component's units as the window's peer repaints them: scaled to device pixels and
// widened to whole ones. The peer clips to them before the component's scale applies.
inline juce::RectangleList<int> inDevicePixels (const juce::RectangleList<int>& areas, float scale)
{
    juce::RectangleList<int> device;
    for (const auto& area : areas)
        device.add (area.toFloat().transformedBy (juce::AffineTransform::scale (scale)).getSmallestIntegerContainer());
    return device;
}
