/*
 * Turns an intensity into a colour and a nominal height into a font for the current theme mode.
 * The mode selects two palette colours, a background and a typeface; the intensity offset then
 * shifts the level at which getColour() mixes the palette. Both setters store their new state
 * before calling the listeners, which can therefore read the new colours straight away, and
 * neither calls them when nothing changed.
 */
#include "editor/PhosphorTheme.h"

#include "Q58Fonts.h"

#include <algorithm>
#include <cmath>

namespace
{
juce::Typeface::Ptr embeddedTypeface (const char* data, int size)
{
    return juce::Typeface::createSystemTypefaceFor (data, static_cast<size_t> (size));
}

// Below this brightness a colour would vanish into the background.
constexpr float minimumChannel = 0.06f;
} // namespace

PhosphorTheme::PhosphorTheme()
    : amberTypeface (embeddedTypeface (Q58Fonts::VT323_400Regular_ttf, Q58Fonts::VT323_400Regular_ttfSize))
    , greenTypeface (
          embeddedTypeface (Q58Fonts::ShareTechMono_400Regular_ttf, Q58Fonts::ShareTechMono_400Regular_ttfSize))
{
    updatePalette();
}

void PhosphorTheme::setThemeType (PhosphorThemeType newMode)
{
    if (newMode == mode)
        return;

    mode = newMode;
    // Must come before the listeners are called, since getColour() mixes from the stored palette.
    updatePalette();
    listeners.call ([] (Listener& l) { l.themeChanged(); });
}

float PhosphorTheme::limitIntensityOffset (float offset) noexcept
{
    // jlimit lets NaN through, and every colour would follow it.
    return std::isfinite (offset) ? juce::jlimit (-1.0f, 1.0f, offset) : 0.0f;
}

void PhosphorTheme::setIntensityOffset (float newOffset)
{
    // Limited before the comparison, so asking for 3 while the offset is already 1 notifies
    // nobody.
    newOffset = limitIntensityOffset (newOffset);
    if (juce::exactlyEqual (newOffset, intensityOffset))
        return;

    intensityOffset = newOffset;
    listeners.call ([] (Listener& l) { l.themeChanged(); });
}

juce::Colour PhosphorTheme::getColour (float intensity) const
{
    const bool green = mode == PhosphorThemeType::green;

    // The highlight is a fixed colour per mode and ignores the intensity offset.
    if (juce::approximatelyEqual (intensity, highlightIntensity))
        return juce::Colour (green ? 0xFFDFFFE0 : 0xFFFFE0A0);

    // The amber offset spans -1 … 0.6: amber is brighter than green at the same level.
    auto offset = intensityOffset;
    // An offset of 0 becomes -0.2, and 1 becomes 0.6.
    if (!green)
        offset = (offset + 1.0f) * 0.8f - 1.0f;

    const auto level = intensity + offset;

    // Levels outside 0 … 1 extrapolate along the line through the two palette colours.
    const auto mix = [level] (juce::uint8 low, juce::uint8 high)
    {
        const auto a = static_cast<float> (low) / 255.0f;
        const auto b = static_cast<float> (high) / 255.0f;
        // Green mode at level 0.7 mixes its green channel from 159 and 255 to about 226. Amber's
        // red is 255 at both ends, so there the level moves only green and blue.
        return juce::jlimit (0.0f, 1.0f, a + (b - a) * level);
    };

    auto r = mix (lowColour.getRed(), highColour.getRed());
    auto g = mix (lowColour.getGreen(), highColour.getGreen());
    auto b = mix (lowColour.getBlue(), highColour.getBlue());

    const auto brightest = std::max ({ r, g, b });
    if (brightest > 0.0f && brightest < minimumChannel)
    {
        // One factor for all three channels lifts the brightness and keeps the hue: a brightest
        // channel of 0.03 doubles each of them.
        const auto scale = minimumChannel / brightest;
        r *= scale;
        g *= scale;
        b *= scale;
    }
    else if (brightest <= 0.0f)
    {
        // Pure black has no hue left to scale, so the tint comes from the low colour at 6%.
        r = lowColour.getFloatRed() * minimumChannel;
        g = lowColour.getFloatGreen() * minimumChannel;
        b = lowColour.getFloatBlue() * minimumChannel;
        if (r <= 0.0f && g <= 0.0f && b <= 0.0f)
            r = g = b = minimumChannel;
    }

    return juce::Colour::fromFloatRGBA (r, g, b, 1.0f);
}

juce::Font PhosphorTheme::getFont (float height) const
{
    // VT323 draws small for its height; widgets ask for nominal heights in either mode.
    const auto scaled = mode == PhosphorThemeType::green ? height * 1.15f : height * 1.15f * 1.18f;
    // A nominal 12 becomes 13.8 in green and about 16.3 in amber. The font names its typeface, so
    // it does not depend on the look-and-feel's default.
    return juce::Font (juce::FontOptions (getTypeface()).withHeight (scaled));
}

juce::Typeface::Ptr PhosphorTheme::getTypeface() const
{
    return mode == PhosphorThemeType::green ? greenTypeface : amberTypeface;
}

// The low colour is what getColour() returns at level 0 and the high colour at level 1. The
// background is not part of that mix.
void PhosphorTheme::updatePalette()
{
    if (mode == PhosphorThemeType::green)
    {
        lowColour = juce::Colour (0xFF1F9F1F);
        highColour = juce::Colour (0xFF33FF33);
        backgroundColour = juce::Colour (0xFF020802);
    }
    else
    {
        lowColour = juce::Colour (0xFFFFA500);
        highColour = juce::Colour (0xFFFFC247);
        backgroundColour = juce::Colour (0xFF0A0500);
    }
}
