#pragma once

#include <juce_graphics/juce_graphics.h>
#include <juce_gui_basics/juce_gui_basics.h>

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

// The bounds of every pixel that counts.
template <typename Predicate>
juce::Rectangle<int> areaWhere (const juce::Image& image, juce::Rectangle<int> within, Predicate&& counts)
{
    juce::Rectangle<int> area;
    for (int y = within.getY(); y < within.getBottom(); ++y)
        for (int x = within.getX(); x < within.getRight(); ++x)
            if (counts (image.getPixelAt (x, y)))
                area = area.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : area.getUnion ({ x, y, 1, 1 });
    return area;
}

// The bounds of every pixel drawn at all.
inline juce::Rectangle<int> drawnArea (const juce::Image& image, juce::Rectangle<int> within)
{
    return areaWhere (image, within, [] (juce::Colour c) { return c.getAlpha() > 0; });
}

// The ink of a line of text drawn in that font, found by drawing it as the widgets draw theirs, so
// both go through the same typeface resolution and glyph cache.
inline juce::Rectangle<int> renderedInk (const juce::String& text, const juce::Font& font)
{
    const auto height = font.getHeight();
    const auto width = juce::GlyphArrangement::getStringWidth (font, text);
    juce::Image image (juce::Image::ARGB, (int)(width + 2.0f * height) + 4, (int)(3.0f * height) + 4, true);
    {
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        g.setFont (font);
        g.drawSingleLineText (text, (int)height, (int)(2.0f * height));
    }
    return drawnArea (image, image.getBounds());
}

// Sets the typeface that fonts naming no typeface resolve to, as the editor does for its theme, and
// puts the one found before back afterwards.
class ScopedDefaultTypeface
{
public:
    explicit ScopedDefaultTypeface (juce::Typeface::Ptr typeface)
        : previous (defaultLook().getTypefaceForFont (juce::Font (juce::FontOptions {})))
    {
        defaultLook().setDefaultSansSerifTypeface (typeface);
    }

    ~ScopedDefaultTypeface() { defaultLook().setDefaultSansSerifTypeface (previous); }

private:
    static juce::LookAndFeel& defaultLook() { return juce::LookAndFeel::getDefaultLookAndFeel(); }

    juce::Typeface::Ptr previous;
};
} // namespace PixelCountSupport
