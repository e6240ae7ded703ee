/*
 * Checks the strip by painting it into an image in memory and reading pixels back. paintStrip
 * takes the strip's current size for the picture, so a test that draws calls setSize first, and
 * inkColumns reduces the picture to the span of columns the text covers. The theme is declared
 * before the strip built on it, so it is destroyed after it.
 */
#include "editor/TooltipStrip.h"

#include <gtest/gtest.h>

namespace
{
juce::Image paintStrip (TooltipStrip& strip)
{
    juce::Image image (juce::Image::ARGB, strip.getWidth(), strip.getHeight(), true);
    juce::Graphics g (image);
    strip.paintEntireComponent (g, false);
    return image;
}

// The columns in which anything but the top rule was drawn.
juce::Range<int> inkColumns (const juce::Image& image)
{
    // -1 stands for no ink yet, and one drawn pixel settles a column. The end is exclusive: ink in
    // columns 8 to 11 gives the range 8 to 12, and a blank image gives an empty range.
    int first = -1, last = -1;
    for (int x = 0; x < image.getWidth(); ++x)
        for (int y = 1; y < image.getHeight(); ++y)
            if (image.getPixelAt (x, y).getAlpha() > 0)
            {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return first < 0 ? juce::Range<int>() : juce::Range<int> (first, last + 1);
}
} // namespace

TEST (TooltipStrip, EmptyTextShowsTheDefaultLine)
{
    PhosphorTheme theme;
    TooltipStrip strip (theme);
    const auto defaultLine = juce::String::fromUTF8 ("Q58 Dravo \xe2\x80\x94 master-bus stabilization limiter");
    EXPECT_EQ (strip.getText(), defaultLine);
    strip.setText ("Final true-peak output limit");
    EXPECT_EQ (strip.getText(), "Final true-peak output limit");
    strip.setText ({});
    EXPECT_EQ (strip.getText(), defaultLine);
}

TEST (TooltipStrip, RuleAlongTheTopAndFaintTextFromEightUnitsIn)
{
    PhosphorTheme theme;
    TooltipStrip strip (theme);
    strip.setSize (760, 22);
    const auto image = paintStrip (strip);

    for (int x = 0; x < 760; x += 37)
        EXPECT_EQ (image.getPixelAt (x, 0), theme.getColour (0.18f)) << x;

    const auto ink = inkColumns (image);
    ASSERT_FALSE (ink.isEmpty());
    EXPECT_GE (ink.getStart(), 8);
    EXPECT_LT (ink.getEnd(), 400) << "the default line is short";

    // Text pixels are the faint colour (anti-aliased edges carry it at lower alpha).
    int textPixels = 0;
    for (int x = ink.getStart(); x < ink.getEnd(); ++x)
        for (int y = 1; y < 22; ++y)
            if (image.getPixelAt (x, y).getAlpha() == 255)
            {
                EXPECT_EQ (image.getPixelAt (x, y), theme.getColour (0.3f));
                ++textPixels;
            }
    // Guards the loop above, which would pass without comparing anything if no pixel were fully
    // opaque.
    EXPECT_GT (textPixels, 20);

    // The same strip is painted again, so a colour kept from before the switch would fail here.
    theme.setThemeType (PhosphorThemeType::green);
    EXPECT_EQ (paintStrip (strip).getPixelAt (100, 0), theme.getColour (0.18f));
}

TEST (TooltipStrip, LongTextStopsInsideTheStrip)
{
    PhosphorTheme theme;
    TooltipStrip strip (theme);
    strip.setSize (200, 22);
    // 41 characters six times over make 246, far more than fit in 200 pixels.
    strip.setText (juce::String::repeatedString ("How tightly the limiter holds onto peaks ", 6));
    const auto ink = inkColumns (paintStrip (strip));
    ASSERT_FALSE (ink.isEmpty());
    EXPECT_GE (ink.getStart(), 8);
    EXPECT_LE (ink.getEnd(), 200);
    EXPECT_GT (ink.getEnd(), 180) << "the line runs to the end, ending in an ellipsis";
}
