/*
 * Tests how knobs are laid out and drawn: the tempo mark on the foresight dial, the caption row
 * with its optional icon, and the two icons. The geometry comes from functions that need no
 * component, so many checks compare plain numbers. One test joins geometry and painting: it takes
 * a point from tempoMarkFor() and looks for it in renders of a real knob inside a controls row.
 * The icon test draws straight into images and samples their pixels.
 */
#include "KnobTestSupport.h"

#include "editor/ControlsRow.h"
#include "editor/KnobIcons.h"
#include "editor/PhosphorLookAndFeel.h"
#include "editor/SpacedText.h"
#include "engine/ParameterIds.h"
#include "unit/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <cmath>

using KnobTestSupport::looksLike;
using KnobTestSupport::render;

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

// Rounds to the nearest pixel, so positions worked out in floating point can be looked up in a
// rendered image.
juce::Colour pixelAt (const juce::Image& image, float x, float y)
{
    return image.getPixelAt (juce::roundToInt (x), juce::roundToInt (y));
}
} // namespace

TEST (ForesightKnob, TempoMapsOntoTheForesightScale)
{
    struct Case
    {
        double bpm;
        float percent;
    };
    // The percentage is 5772 / bpm, capped at 100: 120 gives 48.1, 57.72 gives 100, and 40 would
    // give 144.3 without the cap. Tempos that are not positive and finite give -1. Infinity needs
    // its own case because the division would turn it into 0, which looks like a valid percentage.
    const Case cases[] = { { 120.0, 48.1f },
                           { 88.8, 65.0f },
                           { 57.72, 100.0f },
                           { 40.0, 100.0f },
                           { 1000.0, 5.772f },
                           { 0.0, -1.0f },
                           { -90.0, -1.0f },
                           { std::numeric_limits<double>::infinity(), -1.0f },
                           { std::numeric_limits<double>::quiet_NaN(), -1.0f } };
    for (const auto& c : cases)
        EXPECT_NEAR (ForesightKnob::tempoToPercent (c.bpm), c.percent, 1.0e-4) << c.bpm;
}

TEST (ForesightKnob, MarkSpansTenPointsEitherSideInsideTheRing)
{
    const juce::Rectangle<int> dial (35, 0, 55, 55);
    // Maps percent to an angle: 0 sits at 210° and 100 at 510°, a clockwise sweep of 300° measured
    // from the top.
    const auto angleOf = [] (float percent) { return 3.665191650390625f + percent / 100.0f * 5.235987663269043f; };

    EXPECT_FALSE (ForesightKnob::tempoMarkFor ({}, dial).has_value());
    EXPECT_FALSE (ForesightKnob::tempoMarkFor (0.0, dial).has_value());
    EXPECT_FALSE (ForesightKnob::tempoMarkFor (120.0, { 0, 0, 20, 20 }).has_value()); // no room inside the ring

    const auto at120 = ForesightKnob::tempoMarkFor (120.0, dial);
    ASSERT_TRUE (at120.has_value());
    // Centre of the dial: 35 + 55 / 2 = 62.5 and 55 / 2 = 27.5. The radius checked next is 10 less
    // than half the dial's width.
    EXPECT_EQ (at120->centre, juce::Point<float> (62.5f, 27.5f));
    EXPECT_FLOAT_EQ (at120->radius, 17.5f);
    EXPECT_NEAR (at120->bandStart, angleOf (38.1f), 1.0e-5);
    EXPECT_NEAR (at120->bandEnd, angleOf (58.1f), 1.0e-5);

    const auto at40 = ForesightKnob::tempoMarkFor (40.0, dial);
    ASSERT_TRUE (at40.has_value());
    // 40 bpm is capped at 100, so the band would run from 90 to 110 and is cut at the end of the
    // scale.
    EXPECT_NEAR (at40->bandStart, angleOf (90.0f), 1.0e-5);
    EXPECT_NEAR (at40->bandEnd, angleOf (100.0f), 1.0e-5);
    // The tick sits at the end of the sweep (510°, i.e. 150° clockwise from the top), 7 units long.
    const auto end = 17.0f * pi / 6.0f;
    // Angles run clockwise from the top and y grows downwards, hence sine for x and a subtracted
    // cosine for y. The tick starts on the band's circle.
    EXPECT_NEAR (at40->tick.getStartX(), 62.5f + 17.5f * std::sin (end), 1.0e-4);
    EXPECT_NEAR (at40->tick.getStartY(), 27.5f - 17.5f * std::cos (end), 1.0e-4);
    EXPECT_NEAR (at40->tick.getLength(), 7.0f, 1.0e-4);
}

TEST (ForesightKnob, DrawsTheBandOnlyWithAHostTempo)
{
    auto processor = ProcessorFixture::makeProcessor();
    ProcessorFixture::setParameter (*processor, Q58Ids::foresight, 0.0f); // pointer away from the band
    PhosphorTheme theme;
    PhosphorLookAndFeel lookAndFeel (theme);
    ControlsRow row (theme, processor->valueTreeState);
    row.setLookAndFeel (&lookAndFeel);
    row.setBounds (0, 0, 760, 84);
    auto& knob = row.foresightKnob;

    const auto mark = ForesightKnob::tempoMarkFor (120.0, knob.slider.getBounds());
    ASSERT_TRUE (mark.has_value());
    const auto middle = (mark->bandStart + mark->bandEnd) / 2.0f;
    const auto bandPoint = mark->centre.getPointOnCircumference (mark->radius, middle);

    const auto without = render (knob);
    knob.setHostTempo (120.0);
    const auto with = render (knob);
    // Going back to no tempo must remove the band again, which a knob that kept its last mark
    // would fail.
    knob.setHostTempo (std::nullopt);
    const auto cleared = render (knob);
    row.setLookAndFeel (nullptr);

    EXPECT_EQ (pixelAt (without, bandPoint.x, bandPoint.y).getAlpha(), 0);
    EXPECT_TRUE (looksLike (pixelAt (with, bandPoint.x, bandPoint.y), theme.getColour (0.3f)));
    EXPECT_EQ (pixelAt (cleared, bandPoint.x, bandPoint.y).getAlpha(), 0);
}

TEST (PhosphorKnob, CaptionIsSpacedAndCentredWithTheIconBeforeIt)
{
    PhosphorTheme theme;
    const auto font = theme.getFont (10.0f);

    // 84 high: the caption row is 12 high from y 59.
    const auto plain = PhosphorKnob::captionLayoutFor (126, 84, font, "GAIN", false);
    EXPECT_TRUE (plain.icon.isEmpty());
    EXPECT_EQ (plain.text, juce::Rectangle<float> (0.0f, 59.0f, 126.0f, 12.0f));

    // With no caption the 4 unit gap is still counted: (126 - 12 - 4) / 2 = 55, not the 57 that
    // centring the icon alone would give.
    const auto iconAlone = PhosphorKnob::captionLayoutFor (126, 84, font, {}, true);
    EXPECT_EQ (iconAlone.icon, juce::Rectangle<float> (55.0f, 59.0f, 12.0f, 12.0f));

    const auto withIcon = PhosphorKnob::captionLayoutFor (126, 84, font, "COMPOSURE", true);
    const auto textWidth = SpacedText::width (font, "COMPOSURE", 2.0f);
    EXPECT_EQ (withIcon.icon.getY(), 59.0f);
    EXPECT_EQ (withIcon.icon.getWidth(), 12.0f);
    EXPECT_NEAR (withIcon.icon.getX() + (12.0f + 4.0f + textWidth) / 2.0f, 63.0f, 1.0e-3); // icon and text centred
    // The text box starts on a whole unit and its width is rounded up, so it can sit up to half a
    // unit off the exact centring tested above.
    EXPECT_EQ (withIcon.text.getX(), std::round (withIcon.icon.getRight() + 4.0f));
    EXPECT_EQ (withIcon.text.getWidth(), std::ceil (textWidth));

    // Each character in its own box, 2 units apart, the run centred.
    const juce::Rectangle<float> area (0.0f, 59.0f, 126.0f, 12.0f);
    const auto characters = SpacedText::layout (font, "GRIP", area, 2.0f);
    ASSERT_EQ (characters.size(), 4u);
    for (size_t i = 1; i < characters.size(); ++i)
        EXPECT_FLOAT_EQ (characters[i].area.getX(), characters[i - 1].area.getRight() + 2.0f);
    EXPECT_NEAR (characters.front().area.getX() - area.getX(), area.getRight() - characters.back().area.getRight(),
                 1.0e-3);
    // The measured width holds the gaps between characters and none after the last: three gaps of
    // 2 in GRIP.
    EXPECT_NEAR (characters.back().area.getRight() - characters.front().area.getX(),
                 SpacedText::width (font, "GRIP", 2.0f), 1.0e-3);
    EXPECT_TRUE (SpacedText::layout (font, {}, area, 2.0f).empty());
}

TEST (KnobIcons, BowlAndBarsOnASixteenByElevenGridInFixedColours)
{
    for (const auto mode : { PhosphorThemeType::amber, PhosphorThemeType::green })
    {
        PhosphorTheme theme;
        theme.setThemeType (mode);
        theme.setIntensityOffset (-1.0f); // the icons do not follow the brightness
        const bool green = mode == PhosphorThemeType::green;

        // Cells of 10 × 10 pixels.
        juce::Image composure (juce::Image::ARGB, 160, 110, true);
        {
            juce::Graphics g (composure);
            drawComposureIcon (g, { 0.0f, 0.0f, 160.0f, 110.0f }, theme);
        }
        const juce::Colour bowl (green ? 0xFF2A9A2A : 0xFFA87618);
        EXPECT_EQ (composure.getPixelAt (80, 50), bowl);          // inside the bowl
        EXPECT_EQ (composure.getPixelAt (5, 20), bowl);           // its left rim
        EXPECT_EQ (composure.getPixelAt (80, 105).getAlpha(), 0); // below its bottom
        EXPECT_EQ (composure.getPixelAt (5, 70).getAlpha(), 0);   // outside its side

        // The last argument clears the image, so alpha 0 marks pixels the icon left untouched.
        juce::Image grip (juce::Image::ARGB, 160, 110, true);
        {
            juce::Graphics g (grip);
            drawGripIcon (g, { 0.0f, 0.0f, 160.0f, 110.0f }, theme);
        }
        const juce::Colour bar (green ? 0xFF8FE08F : 0xFFEFC88D);
        // Bars are measured down from the top edge at 10 pixels to a cell: y 75 falls in the
        // eighth cell and is filled, y 85 in the ninth and is empty.
        EXPECT_EQ (grip.getPixelAt (30, 75), bar); // first bar, 8 cells
        EXPECT_EQ (grip.getPixelAt (30, 85).getAlpha(), 0);
        EXPECT_EQ (grip.getPixelAt (80, 95), bar);  // second bar, 10 cells
        EXPECT_EQ (grip.getPixelAt (130, 55), bar); // third bar, 6 cells
        EXPECT_EQ (grip.getPixelAt (130, 65).getAlpha(), 0);
        EXPECT_EQ (grip.getPixelAt (55, 30).getAlpha(), 0); // between the bars
    }
}
