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
