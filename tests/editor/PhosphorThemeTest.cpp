/*
 * Checks the theme's colours, fonts and listener calls against values worked out by hand and
 * against a second implementation of the colour rule. expectedColour gets its result without
 * touching the theme, and the grid test compares the two at each point. Each test starts from a
 * new PhosphorTheme, expected to be amber at offset 0; mode and offset then carry over from one
 * step of a test to the next.
 */
#include "editor/PhosphorTheme.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace
{
struct Rgb
{
    int r, g, b;
};

// The 8-bit channels are widened to int, so a failed comparison prints plain numbers, not
// characters.
Rgb rgbOf (juce::Colour c)
{
    return { c.getRed(), c.getGreen(), c.getBlue() };
}

// The colour rule written out independently: the line through the two palette colours in single
// precision, the amber offset remapped, channels clipped, a floor of 0.06 on the brightest one.
juce::Colour expectedColour (PhosphorThemeType mode, float offset, float intensity)
{
    const bool green = mode == PhosphorThemeType::green;
    // The highlight is a fixed colour that ignores the offset, so it has to return before the
    // level is worked out.
    if (juce::approximatelyEqual (intensity, 0.95f))
        return juce::Colour (green ? 0xFFDFFFE0u : 0xFFFFE0A0u);

    const juce::uint32 low = green ? 0xFF1F9F1Fu : 0xFFFFA500u;
    const juce::uint32 high = green ? 0xFF33FF33u : 0xFFFFC247u;
    // Amber squeezes the offset range -1 to 1 into -1 to 0.6: offset 0 becomes -0.2, so intensity
    // 0.7 gives level 0.5.
    const float o = green ? offset : (offset + 1.0f) * 0.8f - 1.0f;
    const float level = intensity + o;

    std::array<float, 3> v {};
    std::array<float, 3> lowChannels {};
    for (int i = 0; i < 3; ++i)
    {
        const int shift = 16 - 8 * i;
        const float a = (float)((low >> shift) & 0xFF) / 255.0f;
        const float b = (float)((high >> shift) & 0xFF) / 255.0f;
        lowChannels[(size_t)i] = a;
        // A level outside 0 to 1 extends the line past its ends, so the clip is needed. Amber at
        // level -0.02 gives blue 71 * -0.02 = -1.42, which becomes 0, while green is 165 - 0.58,
        // rounded to 164.
        v[(size_t)i] = std::clamp (a + (b - a) * level, 0.0f, 1.0f);
    }

    const float m = std::max ({ v[0], v[1], v[2] });
    // One factor for the three channels keeps the hue. Green at level -1.5 has a brightest channel
    // of 159 - 144 = 15, or 0.0588, and is raised to 0.06.
    if (m > 0.0f && m < 0.06f)
        for (auto& c : v)
            c *= 0.06f / m;
    else if (m == 0.0f)
    {
        // Scaling cannot lift pure black, so the colour is taken afresh from the low palette
        // entry.
        for (int i = 0; i < 3; ++i)
            v[(size_t)i] = lowChannels[(size_t)i] * 0.06f;
        if (std::max ({ v[0], v[1], v[2] }) == 0.0f)
            v = { 0.06f, 0.06f, 0.06f };
    }
    return juce::Colour::fromFloatRGBA (v[0], v[1], v[2], 1.0f);
}

struct CountingListener final : PhosphorTheme::Listener
{
    void themeChanged() override { ++calls; }
    int calls = 0;
};

void expectRgb (juce::Colour actual, Rgb expected, const char* what)
{
    const auto a = rgbOf (actual);
    EXPECT_EQ (a.r, expected.r) << what;
    EXPECT_EQ (a.g, expected.g) << what;
    EXPECT_EQ (a.b, expected.b) << what;
    EXPECT_EQ (actual.getAlpha(), 255) << what;
}
} // namespace

TEST (PhosphorTheme, WorkedColoursOfBothPalettes)
{
    PhosphorTheme theme;
    expectRgb (theme.getColour (0.18f), { 255, 164, 0 }, "amber 0.18");
    expectRgb (theme.getColour (0.7f), { 255, 180, 36 }, "amber 0.7");
    // The amber offset 0 sits at -0.2, so full intensity is not the high palette colour.
    expectRgb (theme.getColour (1.0f), { 255, 188, 57 }, "amber 1.0");
    EXPECT_EQ (theme.getBackgroundColour(), juce::Colour (0xFF0A0500));

    // Green has no remap, so at offset 0 the level is the intensity itself: 0.18 gives 159 + 96 *
    // 0.18 = 176.28 in the green channel, and 0 and 1 land on the palette colours.
    theme.setThemeType (PhosphorThemeType::green);
    expectRgb (theme.getColour (0.18f), { 35, 176, 35 }, "green 0.18");
    expectRgb (theme.getColour (0.7f), { 45, 226, 45 }, "green 0.7");
    EXPECT_EQ (theme.getColour (1.0f), juce::Colour (0xFF33FF33));
    EXPECT_EQ (theme.getColour (0.0f), juce::Colour (0xFF1F9F1F));
    EXPECT_EQ (theme.getBackgroundColour(), juce::Colour (0xFF020802));

    theme.setIntensityOffset (-1.0f);
    expectRgb (theme.getColour (0.18f), { 15, 80, 15 }, "green 0.18 at offset -1");
}

TEST (PhosphorTheme, ColoursFollowTheRuleForEveryModeOffsetAndIntensity)
{
    const float offsets[] = { -1.0f, -0.75f, -0.3f, 0.0f, 0.25f, 0.6f, 1.0f };
    // Values below 0 and above 1 push the level off both ends of the palette line; 0.94 and 0.96
    // stand on either side of the highlight.
    const float intensities[] = { -0.5f, 0.0f,  0.05f, 0.18f, 0.3f, 0.4f, 0.7f,
                                  0.85f, 0.94f, 0.95f, 0.96f, 1.0f, 1.4f, 2.5f };

    for (auto mode : { PhosphorThemeType::amber, PhosphorThemeType::green })
    {
        PhosphorTheme theme;
        theme.setThemeType (mode);
        for (auto offset : offsets)
        {
            theme.setIntensityOffset (offset);
            for (auto intensity : intensities)
                EXPECT_EQ (theme.getColour (intensity).getARGB(), expectedColour (mode, offset, intensity).getARGB())
                    << "mode " << (int)mode << " offset " << offset << " intensity " << intensity;
        }
    }
}

TEST (PhosphorTheme, HighlightIgnoresTheOffsetAndItsNeighbourDoesNot)
{
    for (auto [mode, highlight] :
         { std::pair { PhosphorThemeType::amber, 0xFFFFE0A0u }, std::pair { PhosphorThemeType::green, 0xFFDFFFE0u } })
    {
        PhosphorTheme theme;
        theme.setThemeType (mode);
        // Starts as JUCE's default transparent black, which differs from an opaque colour, so the
        // first comparison passes by itself.
        juce::Colour previous96;
        for (auto offset : { -1.0f, 0.0f, 1.0f })
        {
            theme.setIntensityOffset (offset);
            EXPECT_EQ (theme.getColour (0.95f).getARGB(), highlight);
            const auto at96 = theme.getColour (0.96f);
            EXPECT_NE (at96.getARGB(), highlight);
            EXPECT_NE (at96, previous96) << "0.96 follows the offset";
            previous96 = at96;
        }
    }
}

TEST (PhosphorTheme, DarkLevelsKeepAVisibleFloor)
{
    PhosphorTheme theme;
    theme.setThemeType (PhosphorThemeType::green);
    theme.setIntensityOffset (-1.0f);
    // Level -2.5: every channel clips to 0, so the low palette colour at 0.06 is used.
    const auto floorColour = theme.getColour (-1.5f);
    EXPECT_EQ (floorColour, juce::Colour::fromFloatRGBA (31.0f / 255.0f * 0.06f, 159.0f / 255.0f * 0.06f,
                                                         31.0f / 255.0f * 0.06f, 1.0f));
    // The floor survives rounding to 8 bits: 159 * 0.06 = 9.54 becomes 10.
    EXPECT_GT (floorColour.getGreen(), 0);
}

TEST (PhosphorTheme, FontHeightsPerMode)
{
    PhosphorTheme theme;
    // Amber multiplies the asked height by 1.15 * 1.18, so 10 gives 13.57; green uses 1.15 alone,
    // so 10 gives 11.5.
    EXPECT_NEAR (theme.getFont (10.0f).getHeight(), 13.57f, 1.0e-4f);
    EXPECT_NEAR (theme.getFont (12.0f).getHeight(), 12.0f * 1.15f * 1.18f, 1.0e-4f);
    EXPECT_EQ (theme.getFont (10.0f).getTypefacePtr(), theme.getTypeface());
    EXPECT_EQ (theme.getTypeface()->getName(), "VT323");

    theme.setThemeType (PhosphorThemeType::green);
    EXPECT_NEAR (theme.getFont (10.0f).getHeight(), 11.5f, 1.0e-4f);
    EXPECT_EQ (theme.getFont (10.0f).getTypefacePtr(), theme.getTypeface());
    EXPECT_EQ (theme.getTypeface()->getName(), "Share Tech Mono");
}

TEST (PhosphorTheme, ListenersHearOnlyEffectiveChanges)
{
    PhosphorTheme theme;
    CountingListener listener;
    theme.addListener (&listener);

    // Amber is the starting mode, so this changes nothing and must stay silent.
    theme.setThemeType (PhosphorThemeType::amber);
    EXPECT_EQ (listener.calls, 0);
    theme.setThemeType (PhosphorThemeType::green);
    EXPECT_EQ (listener.calls, 1);
    EXPECT_EQ (theme.getThemeType(), PhosphorThemeType::green);

    theme.setIntensityOffset (2.0f);
    EXPECT_EQ (listener.calls, 2);
    EXPECT_FLOAT_EQ (theme.getIntensityOffset(), 1.0f);
    theme.setIntensityOffset (1.7f); // clamps to the stored 1
    EXPECT_EQ (listener.calls, 2);
    theme.setIntensityOffset (-5.0f);
    EXPECT_EQ (listener.calls, 3);
    EXPECT_FLOAT_EQ (theme.getIntensityOffset(), -1.0f);
    theme.setIntensityOffset (-1.0f);
    EXPECT_EQ (listener.calls, 3);

    theme.removeListener (&listener);
    theme.setThemeType (PhosphorThemeType::amber);
    EXPECT_EQ (listener.calls, 3);
}

// One listener removes itself inside its own callback, while the theme is still notifying. The
// other shows that nobody misses a call through this: it hears both changes, the leaver just the
// first.
TEST (PhosphorTheme, AListenerMayLeaveDuringANotification)
{
    PhosphorTheme theme;
    struct Leaving final : PhosphorTheme::Listener
    {
        explicit Leaving (PhosphorTheme& t)
            : owner (t)
        {
        }
        void themeChanged() override
        {
            ++calls;
            owner.removeListener (this);
        }
        PhosphorTheme& owner;
        int calls = 0;
    } leaving (theme);
    CountingListener staying;
    theme.addListener (&leaving);
    theme.addListener (&staying);

    theme.setThemeType (PhosphorThemeType::green);
    theme.setThemeType (PhosphorThemeType::amber);
    EXPECT_EQ (leaving.calls, 1);
    EXPECT_EQ (staying.calls, 2);
    // The listener is declared after the theme and destroyed before it, so it has to leave the
    // list while still alive.
    theme.removeListener (&staying);
}
