/*
 * Tests a two-channel input meter: its text and geometry functions, the pixels it paints, and how
 * it answers clicks and hovering. Levels are pulled: a tick calls dataSource, which hands them to
 * setLevels() and setPeaks(), and the next paint shows them. The tests call timerCallback()
 * themselves instead of waiting for a timer. Clicks run the other way, starting a short flash and
 * reporting the channel through onPeakReset while the shown peak stays as it was. Channel 0 is
 * left and 1 is right throughout.
 */
#include "MeterTestSupport.h"

#include "editor/InputMeter.h"

#include <gtest/gtest.h>

#include <vector>

using KnobTestSupport::looksLike;
using KnobTestSupport::SimulatedMouse;
using MeterTestSupport::brightestIn;
using MeterTestSupport::clickAt;
using MeterTestSupport::litPixels;

namespace
{
constexpr int meterWidth = 80;
constexpr int meterHeight = 379;
// 379 - 30 = 349 rows: 16 above the track for the readout and 14 below it for the label, so the
// track covers rows 16 to 364.
constexpr int trackH = meterHeight - 30;
const juce::String minus = juce::String::charToString ((juce::juce_wchar)0x2212);

// A meter at the design size whose data source hands over what the test puts in `levels` and `peaks`.
struct MeterFixture
{
    // Declared before the meter, which is constructed from it; members are built in declaration
    // order and destroyed in reverse.
    PhosphorTheme theme;
    InputMeter meter { theme };
    float levels[2] { -140.0f, -140.0f };
    float peaks[2] { -140.0f, -140.0f };
    std::vector<bool> resets;
    std::vector<juce::String> hoverTexts;

    MeterFixture()
    {
        meter.setSize (meterWidth, meterHeight);
        // The callbacks capture this, so a fixture must stay where it was built; a copy's
        // callbacks would still point at the original.
        meter.dataSource = [this] (InputMeter& m)
        {
            m.setLevels (levels[0], levels[1]);
            m.setPeaks (peaks[0], peaks[1]);
        };
        meter.onPeakReset = [this] (bool right) { resets.push_back (right); };
        meter.onHoverText = [this] (const juce::String& text) { hoverTexts.push_back (text); };
    }

    juce::Image tickAndPaint()
    {
        meter.timerCallback();
        return KnobTestSupport::render (meter);
    }
};
} // namespace

TEST (InputMeter, PeakReadoutText)
{
    // The value is rounded to one decimal, so -139.95 reads 140.0 while -139.9 keeps its digit.
    // The sign follows the value before rounding: -0.04 shows a minus in front of 0.0, while
    // -0.0f, which is not less than zero, shows none.
    const struct
    {
        float peakDb;
        juce::String text;
    } cases[] = {
        { -140.0f, minus + "140.0" },
        { -139.95f, minus + "140.0" },
        { -139.9f, minus + "139.9" },
        { -12.34f, minus + "12.3" },
        { -0.04f, minus + "0.0" },
        { -0.0f, "0.0" },
        { 0.0f, "0.0" },
        { 2.5f, "2.5" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (InputMeter::peakReadoutText (c.peakDb), c.text) << c.peakDb;
}

// The scale is linear from -60 dB at the bottom to 0 dB at the top and clamps outside: -30 gives
// (60 - 30) / 60 × 349 = 174.5, while -140 gives 0 and 6 gives the full 349.
TEST (InputMeter, FillHeightAndPeakLineFollowTheScale)
{
    const struct
    {
        float dB;
        float fill;
    } fills[] = {
        { -140.0f, 0.0f }, { -60.0f, 0.0f }, { -30.0f, trackH * 0.5f }, { 0.0f, (float)trackH }, { 6.0f, (float)trackH }
    };
    for (const auto& c : fills)
    {
        const auto fill = InputMeter::levelFillBounds (16, meterHeight, c.dB);
        EXPECT_FLOAT_EQ (fill.getHeight(), c.fill) << c.dB;
        EXPECT_FLOAT_EQ (fill.getBottom(), 16.0f + trackH) << c.dB;
        // The bar is 12 wide with a one-pixel border, so a bar at 16 has its fill at 17, 10 wide.
        EXPECT_EQ (fill.getX(), 17.0f);
        EXPECT_EQ (fill.getWidth(), 10.0f);
    }

    EXPECT_FALSE (InputMeter::peakLineBounds (16, meterHeight, -60.0f).has_value());
    EXPECT_FALSE (InputMeter::peakLineBounds (16, meterHeight, -140.0f).has_value());
    const auto low = InputMeter::peakLineBounds (55, meterHeight, -59.9f);
    ASSERT_TRUE (low.has_value());
    EXPECT_EQ (low->getHeight(), 2.0f);
    EXPECT_EQ (low->getX(), 56.0f);
    // The line is 2 high, and its top runs from 364 at the foot of the scale to 15 at 0 dB. At
    // -59.9 the bottom is 366 - 349 × 0.1 / 60, about 365.42.
    EXPECT_NEAR (low->getBottom(), 16.0f + trackH - 1.0f + 2.0f - trackH * (0.1f / 60.0f), 1e-3f);
    const auto top = InputMeter::peakLineBounds (55, meterHeight, 0.0f);
    ASSERT_TRUE (top.has_value());
    EXPECT_EQ (top->getY(), 15.0f);

    // The readout is centred on its bar: 16 + 6 - 56 / 2 = -6. The left one starts before the
    // meter's edge and the right one ends at 89, past the width of 80, hence the intersections
    // with the local bounds in the pixel tests.
    EXPECT_EQ (InputMeter::peakReadoutBounds (16), juce::Rectangle<int> (-6, 0, 56, 16));
    EXPECT_EQ (InputMeter::peakReadoutBounds (55), juce::Rectangle<int> (33, 0, 56, 16));
    EXPECT_EQ (InputMeter::channelLabelBounds (55, meterHeight), juce::Rectangle<int> (55, 366, 12, 14));
}

// A fresh meter with no data source: two empty tracks, both readouts at the no-value level.
TEST (InputMeter, EmptyMeterShowsTracksTitleAndNoValueReadouts)
{
    PhosphorTheme theme;
    InputMeter meter (theme);
    meter.setSize (meterWidth, meterHeight);
    meter.timerCallback();
    const auto image = KnobTestSupport::render (meter);
    const auto background = theme.getBackgroundColour();
    EXPECT_TRUE (meter.isOpaque());
    EXPECT_EQ (image.getPixelAt (79, 0), background);

    // First and last columns of the two bars, which cover 16 to 27 and 55 to 66.
    for (const int x : { 16, 27, 55, 66 })
        EXPECT_EQ (image.getPixelAt (x, 200), theme.getColour (0.18f)) << x;
    EXPECT_EQ (image.getPixelAt (21, 16), theme.getColour (0.18f));
    EXPECT_EQ (image.getPixelAt (21, 364), theme.getColour (0.18f));
    EXPECT_EQ (image.getPixelAt (21, 363), background) << "no fill, no peak line";
    EXPECT_EQ (image.getPixelAt (40, 200), background);

    EXPECT_EQ (meter.getPeakDb (0), -140.0f);
    EXPECT_EQ (meter.getLevelDb (1), -140.0f);
    for (const int xBar : { 16, 55 })
    {
        const auto readout = InputMeter::peakReadoutBounds (xBar).getIntersection (meter.getLocalBounds());
        EXPECT_GT (litPixels (image, readout, background), 10);
    }

    // "INPUT" runs up the left edge, centred on the track (the left readout reaches into the
    // column above the track).
    const juce::Rectangle<int> titleColumn (0, 16, 14, trackH);
    // Finds the first and last inked row of the title column. Both stay -1 when nothing is drawn,
    // which the assertion below catches before the centre is worked out.
    int top = -1, bottom = -1;
    for (int y = 16; y < 16 + trackH; ++y)
        if (litPixels (image, { 0, y, 14, 1 }, background) > 0)
        {
            top = top < 0 ? y : top;
            bottom = y;
        }
    ASSERT_GE (top, 16);
    EXPECT_GT (bottom - top, 20) << "a word, read from bottom to top";
    EXPECT_NEAR ((top + bottom) / 2.0, 16 + trackH / 2.0, 3.0);
    KnobTestSupport::saveSnapshot (image, "InputMeter-empty-amber");

    // The image above was taken before the switch, so the colour checks pass the meter itself and
    // the new theme has to show in its painting.
    theme.setThemeType (PhosphorThemeType::green);
    EXPECT_TRUE (looksLike (MeterTestSupport::inkColour (meter, titleColumn), theme.getColour (0.3f)));
    for (const int xBar : { 16, 55 })
    {
        SCOPED_TRACE (xBar);
        const auto readout = InputMeter::peakReadoutBounds (xBar).getIntersection (meter.getLocalBounds());
        EXPECT_TRUE (looksLike (MeterTestSupport::inkColour (meter, readout), theme.getColour (0.85f)));
        const auto label = InputMeter::channelLabelBounds (xBar, meterHeight).getIntersection (meter.getLocalBounds());
        EXPECT_TRUE (looksLike (MeterTestSupport::inkColour (meter, label), theme.getColour (0.3f)));
    }
}

TEST (InputMeter, ShowsWhatTheDataSourceGivesOnTheNextTick)
{
    MeterFixture f;
    f.levels[0] = 0.0f;
    f.levels[1] = -30.0f;
    f.peaks[0] = -60.0f;
    f.peaks[1] = -59.9f;
    EXPECT_EQ (f.meter.getLevelDb (0), -140.0f) << "nothing changes before a tick";

    for (const auto mode : { PhosphorThemeType::amber, PhosphorThemeType::green })
    {
        f.theme.setThemeType (mode);
        const auto image = f.tickAndPaint();
        const auto& theme = f.theme;
        const auto background = theme.getBackgroundColour();
        EXPECT_EQ (f.meter.getLevelDb (1), -30.0f);
        EXPECT_EQ (f.meter.getPeakDb (0), -60.0f);

        // Left: the whole track filled, and no peak line at exactly -60 dB.
        EXPECT_EQ (image.getPixelAt (22, 17), theme.getColour (0.55f));
        EXPECT_EQ (image.getPixelAt (22, 364), theme.getColour (0.55f));
        // Right: half the track filled, the -59.9 dB peak line over the track's bottom edge.
        EXPECT_EQ (image.getPixelAt (61, 300), theme.getColour (0.55f));
        // Half full puts the fill's top at 365 - 174.5 = 190.5, so row 300 is lit and row 150 is
        // not. Row 364 lies wholly under the peak line, which spans about 363.42 to 365.42, and so
        // shows its colour undiluted.
        EXPECT_EQ (image.getPixelAt (61, 150), background);
        EXPECT_EQ (image.getPixelAt (61, 364), theme.getColour (0.85f));

        KnobTestSupport::saveSnapshot (image, mode == PhosphorThemeType::green ? "InputMeter-levels-green"
                                                                               : "InputMeter-levels-amber");
    }
}

TEST (InputMeter, ClickZonesResetTheirChannelOnly)
{
    // Zones span the full height, readout and label included, and are half-open in x: 16 up to but
    // not including 28 for the left channel, 55 up to 67 for the right.
    const struct
    {
        float x, y;
        int reset; // -1 none, 0 left, 1 right
    } cases[] = {
        { 15.9f, 200.0f, -1 }, { 16.0f, 200.0f, 0 },  { 27.9f, 200.0f, 0 },  { 28.0f, 200.0f, -1 },
        { 21.0f, 4.0f, 0 },    { 21.0f, 372.0f, 0 },  { 54.0f, 200.0f, -1 }, { 55.0f, 0.0f, 1 },
        { 66.9f, 378.9f, 1 },  { 67.0f, 200.0f, -1 }, { 40.0f, 200.0f, -1 },
    };
    for (const auto& c : cases)
    {
        MeterFixture f;
        f.peaks[0] = -3.0f;
        f.meter.timerCallback();
        // Times taken on both sides of the click bracket the moment the flash starts, so its end
        // must fall between before + 100 and after + 100 however slowly the test runs.
        const auto before = juce::Time::getMillisecondCounterHiRes();
        clickAt (f.meter, { c.x, c.y });
        const auto after = juce::Time::getMillisecondCounterHiRes();
        SCOPED_TRACE (juce::String (c.x) + ", " + juce::String (c.y));

        if (c.reset < 0)
        {
            EXPECT_TRUE (f.resets.empty());
            EXPECT_EQ (f.meter.getPeakFlashUntilMs (0), 0.0);
            EXPECT_EQ (f.meter.getPeakFlashUntilMs (1), 0.0);
            continue;
        }
        ASSERT_EQ (f.resets.size(), 1u);
        EXPECT_EQ (f.resets[0], c.reset == 1);
        EXPECT_GE (f.meter.getPeakFlashUntilMs (c.reset), before + 100.0);
        EXPECT_LE (f.meter.getPeakFlashUntilMs (c.reset), after + 100.0);
        EXPECT_EQ (f.meter.getPeakFlashUntilMs (1 - c.reset), 0.0);
        EXPECT_EQ (f.meter.getPeakDb (0), -3.0f) << "the readout waits for the processor";
    }

    // Without a hook a click is harmless.
    PhosphorTheme theme;
    InputMeter bare (theme);
    bare.setSize (meterWidth, meterHeight);
    clickAt (bare, { 20.0f, 100.0f });
    // The flash belongs to the meter and starts whether or not a hook is set.
    EXPECT_GT (bare.getPeakFlashUntilMs (0), 0.0);
}

TEST (InputMeter, HoverTextAndCursorFollowThePointer)
{
    MeterFixture f;
    auto& m = f.meter;
    SimulatedMouse mouse (m);
    // x 40 lies between the two zones; the hint text arrives even though no zone is under the
    // pointer.
    mouse.enter ({ 40.0f, 100.0f });
    ASSERT_EQ (f.hoverTexts.size(), 1u);
    EXPECT_EQ (f.hoverTexts[0],
               juce::String::fromUTF8 ("Input peak \xe2\x80\x94 sample peak with hold. Click to reset."));

    mouse.move ({ 40.0f, 100.0f });
    EXPECT_EQ (m.getHoverZone(), -1);
    EXPECT_TRUE (m.getMouseCursor() == juce::MouseCursor::NormalCursor);
    mouse.move ({ 20.0f, 100.0f });
    EXPECT_EQ (m.getHoverZone(), 0);
    EXPECT_TRUE (m.getMouseCursor() == juce::MouseCursor::PointingHandCursor);
    mouse.move ({ 60.0f, 100.0f });
    EXPECT_EQ (m.getHoverZone(), 1);
    EXPECT_TRUE (m.getMouseCursor() == juce::MouseCursor::PointingHandCursor);

    mouse.exit ({ 90.0f, 100.0f });
    // Two entries after three moves: crossing zones sends nothing further, and leaving adds one
    // empty string.
    ASSERT_EQ (f.hoverTexts.size(), 2u);
    EXPECT_TRUE (f.hoverTexts[1].isEmpty());
    EXPECT_EQ (m.getHoverZone(), -1);
    EXPECT_TRUE (m.getMouseCursor() == juce::MouseCursor::NormalCursor);
}
