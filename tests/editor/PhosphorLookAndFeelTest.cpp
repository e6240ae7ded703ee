#include "KnobTestSupport.h"

#include "editor/PhosphorLookAndFeel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using KnobTestSupport::looksLike;

namespace
{
juce::Image paintSlider (juce::Slider& slider, int width, int height)
{
    slider.setSize (width, height);
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    slider.paintEntireComponent (g, false);
    return image;
}

// A rotary slider without text box, drawn over the whole area.
void makeKnob (juce::Slider& knob, double value)
{
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    knob.setRotaryParameters (juce::MathConstants<float>::pi * 7.0f / 6.0f,
                              juce::MathConstants<float>::pi * 17.0f / 6.0f, true);
    knob.setRange (0.0, 1.0);
    knob.setValue (value, juce::dontSendNotification);
}

// The colour of a point of the given angle (JUCE's: 0 up, clockwise) and radius from the centre.
juce::Colour colourAt (const juce::Image& image, float cx, float cy, float angle, float radius)
{
    return image.getPixelAt (juce::roundToInt (cx + radius * std::sin (angle)),
                             juce::roundToInt (cy - radius * std::cos (angle)));
}

float degrees (float d)
{
    return juce::degreesToRadians (d);
}

} // namespace

TEST (PhosphorLookAndFeel, ColourTableFollowsTheThemeOnlyWhenApplied)
{
    PhosphorTheme theme;
    PhosphorLookAndFeel lookAndFeel (theme);
    EXPECT_EQ (lookAndFeel.findColour (juce::ResizableWindow::backgroundColourId), juce::Colour (0xFF0A0500));
    EXPECT_EQ (lookAndFeel.findColour (juce::Label::textColourId), theme.getColour (0.7f));
    EXPECT_EQ (lookAndFeel.findColour (juce::Label::backgroundColourId), juce::Colours::transparentBlack);
    EXPECT_EQ (lookAndFeel.findColour (juce::TextButton::textColourOnId), theme.getColour (0.85f));
    EXPECT_EQ (lookAndFeel.findColour (juce::Slider::textBoxOutlineColourId), theme.getColour (0.3f));
    const auto amberText = theme.getColour (0.7f);

    theme.setThemeType (PhosphorThemeType::green);
    EXPECT_EQ (lookAndFeel.findColour (juce::Label::textColourId), amberText);

    lookAndFeel.applyTheme();
    EXPECT_EQ (lookAndFeel.findColour (juce::ResizableWindow::backgroundColourId), juce::Colour (0xFF020802));
    EXPECT_EQ (lookAndFeel.findColour (juce::TextButton::buttonColourId), juce::Colour (0xFF020802));
    EXPECT_EQ (lookAndFeel.findColour (juce::DocumentWindow::textColourId), theme.getColour (0.7f));
    EXPECT_EQ (lookAndFeel.findColour (juce::Slider::textBoxTextColourId), theme.getColour (0.7f));
    EXPECT_EQ (lookAndFeel.findColour (juce::Slider::textBoxBackgroundColourId), juce::Colour (0xFF020802));
}

// Fonts that name no typeface are looked up through JUCE's default look-and-feel, so menus, alerts
// and dialogs must find the theme's typeface there, in either mode.
TEST (PhosphorLookAndFeel, FontsWithoutATypefaceUseTheCurrentPhosphorFontEverywhere)
{
    PhosphorTheme theme;
    PhosphorLookAndFeel lookAndFeel (theme);
    EXPECT_EQ (juce::Font (juce::FontOptions (14.0f)).getTypefacePtr()->getName(), "VT323");

    theme.setThemeType (PhosphorThemeType::green);
    lookAndFeel.applyTheme();
    EXPECT_EQ (juce::Font (juce::FontOptions (14.0f)).getTypefacePtr()->getName(), "Share Tech Mono");
    EXPECT_EQ (lookAndFeel.getPopupMenuFont().getTypefacePtr()->getName(), "Share Tech Mono");
    EXPECT_EQ (lookAndFeel.getAlertWindowMessageFont().getTypefacePtr()->getName(), "Share Tech Mono");

    juce::TextButton button ("x");
    EXPECT_EQ (lookAndFeel.getTextButtonFont (button, 40).getTypefacePtr()->getName(), "Share Tech Mono");
    EXPECT_NEAR (lookAndFeel.getTextButtonFont (button, 40).getHeight(), 12.0f * 1.15f, 1.0e-4f);

    theme.setThemeType (PhosphorThemeType::amber);
    lookAndFeel.applyTheme();
    EXPECT_EQ (juce::Font (juce::FontOptions (14.0f)).getTypefacePtr()->getName(), "VT323");
}

TEST (PhosphorLookAndFeel, KnobRingTrackAndValueArc)
{
    // Green: its intensities lie further apart than amber's.
    PhosphorTheme theme;
    theme.setThemeType (PhosphorThemeType::green);
    PhosphorLookAndFeel lookAndFeel (theme);
    juce::Slider knob;
    knob.setLookAndFeel (&lookAndFeel);

    // 40 × 40: ring and arcs at radius 16 around (20, 20).
    makeKnob (knob, 0.5);
    auto image = paintSlider (knob, 40, 40);
    const auto ring = theme.getColour (0.18f);
    const auto track = theme.getColour (0.3f);
    const auto value = theme.getColour (0.7f);
    // Straight down lies in the gap of the 210° … 510° sweep: only the ring is there.
    EXPECT_TRUE (looksLike (colourAt (image, 20.0f, 20.0f, degrees (180.0f), 16.0f), ring));
    // Half way the value arc covers 210° … 360° and the track the rest.
    EXPECT_TRUE (looksLike (colourAt (image, 20.0f, 20.0f, degrees (270.0f), 16.0f), value));
    EXPECT_TRUE (looksLike (colourAt (image, 20.0f, 20.0f, degrees (90.0f), 16.0f), track));
    EXPECT_TRUE (looksLike (image.getPixelAt (20, 20), theme.getColour (0.85f))) << "hub";
    EXPECT_TRUE (looksLike (image.getPixelAt (20, 9), theme.getColour (0.85f))) << "pointer straight up";
    EXPECT_EQ (image.getPixelAt (1, 20).getAlpha(), 0) << "nothing outside the ring";

    makeKnob (knob, 1.0);
    image = paintSlider (knob, 40, 40);
    EXPECT_TRUE (looksLike (colourAt (image, 20.0f, 20.0f, degrees (90.0f), 16.0f), value));
    knob.setLookAndFeel (nullptr);
}

TEST (PhosphorLookAndFeel, HubRadiusGrowsToFourUnits)
{
    PhosphorTheme theme;
    PhosphorLookAndFeel lookAndFeel (theme);
    juce::Slider knob;
    knob.setLookAndFeel (&lookAndFeel);
    makeKnob (knob, 0.5);
    const auto hub = theme.getColour (0.85f);

    // 40 × 40: radius 2.4, so 3.5 units left of the centre is background (the pointer points up).
    auto image = paintSlider (knob, 40, 40);
    EXPECT_TRUE (looksLike (image.getPixelAt (18, 20), hub));
    EXPECT_EQ (image.getPixelAt (16, 20).getAlpha(), 0);

    // 100 × 100: 6 would be the proportional radius, the hub stops at 4.
    image = paintSlider (knob, 100, 100);
    EXPECT_TRUE (looksLike (image.getPixelAt (47, 50), hub));
    EXPECT_EQ (image.getPixelAt (44, 50).getAlpha(), 0);
    knob.setLookAndFeel (nullptr);
}

TEST (PhosphorLookAndFeel, HorizontalSliderIsBipolarAndOthersAreStock)
{
    PhosphorTheme theme;
    theme.setThemeType (PhosphorThemeType::green);
    PhosphorLookAndFeel lookAndFeel (theme);
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider.setLookAndFeel (&lookAndFeel);
    slider.setRange (-1.0, 1.0);

    // 21 high: the track runs along the middle of pixel row 10, so that row is fully covered.
    slider.setValue (0.0, juce::dontSendNotification);
    auto image = paintSlider (slider, 201, 21);
    const int row = 10;
    // At the centre there is no bar: the track to the right is faint.
    EXPECT_TRUE (looksLike (image.getPixelAt (150, row), theme.getColour (0.3f)));

    slider.setValue (1.0, juce::dontSendNotification);
    image = paintSlider (slider, 201, 21);
    EXPECT_TRUE (looksLike (image.getPixelAt (150, row), theme.getColour (0.7f))) << "bar from the centre to the thumb";
    EXPECT_TRUE (looksLike (image.getPixelAt (50, row), theme.getColour (0.3f))) << "left half stays track";

    // The centre tick stands 2.5 above and below the track, in the middle of the slider.
    std::vector<int> tickColumns;
    for (int x = 0; x < image.getWidth(); ++x)
        if (looksLike (image.getPixelAt (x, row - 2), theme.getColour (0.4f)))
            tickColumns.push_back (x);
    ASSERT_FALSE (tickColumns.empty());
    EXPECT_LE (std::abs (tickColumns.front() - 100), 1);
    EXPECT_LE (std::abs (tickColumns.back() - 100), 1);

    // Any other style looks exactly like JUCE's V4 drawing.
    juce::LookAndFeel_V4 stock;
    juce::Slider vertical (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
    vertical.setRange (0.0, 1.0);
    vertical.setValue (0.3, juce::dontSendNotification);
    vertical.setLookAndFeel (&lookAndFeel);
    const auto ours = paintSlider (vertical, 20, 120);
    vertical.setLookAndFeel (&stock);
    const auto theirs = paintSlider (vertical, 20, 120);
    int differing = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 20; ++x)
            differing += ours.getPixelAt (x, y) != theirs.getPixelAt (x, y) ? 1 : 0;
    EXPECT_EQ (differing, 0);
    int drawn = 0;
    for (int y = 0; y < 120; ++y)
        drawn += ours.getPixelAt (10, y).getAlpha() > 0 ? 1 : 0;
    EXPECT_GT (drawn, 60) << "the stock track and thumb were drawn";

    vertical.setLookAndFeel (nullptr);
    slider.setLookAndFeel (nullptr);
}
