#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>

// Counting over the pixels of a painted area, for looks whose exact anti-aliasing is not the point.
namespace PixelCountSupport
{
template <typename Predicate>
int countPixels (const juce::Image& image, juce::Rectangle<int> within, Predicate&& counts)
{
    int count = 0;
    for (int y = within.getY(); y < within.getBottom(); ++y)
        for (int x = within.getX(); x < within.getRight(); ++x)
            count += counts (image.getPixelAt (x, y)) ? 1 : 0;
    return count;
}

inline int highestAlpha (const juce::Image& image, juce::Rectangle<int> within)
{
    int highest = 0;
    for (int y = within.getY(); y < within.getBottom(); ++y)
        for (int x = within.getX(); x < within.getRight(); ++x)
            highest = std::max (highest, (int)image.getPixelAt (x, y).getAlpha());
    return highest;
}

// The bounds of every pixel drawn at all.
inline juce::Rectangle<int> drawnArea (const juce::Image& image, juce::Rectangle<int> within)
{
    juce::Rectangle<int> area;
    for (int y = within.getY(); y < within.getBottom(); ++y)
        for (int x = within.getX(); x < within.getRight(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0)
                area = area.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : area.getUnion ({ x, y, 1, 1 });
    return area;
}
} // namespace PixelCountSupport
