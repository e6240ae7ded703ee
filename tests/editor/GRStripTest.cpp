/*
 * Steps a gain-reduction strip by hand and checks its scale, painted pixels, range buttons,
 * markers and hover text. Each tick takes one sample from the fixture into the rightmost column
 * and moves the older ones a column to the left, so a test fills the history first and then clicks
 * or paints. Effects come back through the recorded callbacks, the strip's getters and the
 * rendered image.
 */
#include "MeterTestSupport.h"

#include "editor/GRStrip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using KnobTestSupport::looksLike;
using KnobTestSupport::SimulatedMouse;
using MeterTestSupport::brightestIn;
using MeterTestSupport::clickAt;
using MeterTestSupport::litPixels;

namespace
{
// Many pixel positions below are plain numbers that hold at this size only: the plot spans x 30 to
// 454 and y 25 to 374, which is 424 by 349.
constexpr int stripWidth = 464;
constexpr int stripHeight = 379;

// A strip at the design size whose sample source hands over `next` on every tick.
struct StripFixture
{
    PhosphorTheme theme;
    GRStrip strip { theme };
    // Read at tick time, so a new value reaches the strip with the next tick and leaves the
    // columns already filled alone.
    GRStrip::GRSample next {};
    std::vector<int> rangeCalls;
    std::vector<juce::String> hoverTexts;

    StripFixture()
    {
        // The callbacks capture the fixture's address, so it must stay where it was built.
        strip.setSize (stripWidth, stripHeight);
        strip.sampleSource = [this] { return next; };
        strip.onRangeChanged = [this] (int rangeDb) { rangeCalls.push_back (rangeDb); };
        strip.onHoverText = [this] (const juce::String& text) { hoverTexts.push_back (text); };
    }

    void tick (int times = 1)
    {
        // Calling the callback directly makes the number of history steps exact, with no waiting
        // for a timer.
        for (int i = 0; i < times; ++i)
            strip.timerCallback();
    }

    void click (float x, float y) { clickAt (strip, { x, y }); }
    // The buttons keep their distance from the right edge: 464 - 117 = 347 for minus, 464 - 67 =
    // 397 for plus. Both lie above the plot.
    void clickMinus() { click (stripWidth - 117.0f, 12.5f); }
    void clickPlus() { click (stripWidth - 67.0f, 12.5f); }

    juce::Image paint() { return KnobTestSupport::render (strip); }
};
} // namespace

TEST (GRStrip, ScaleGridAndColumnGeometry)
{
    // 180 columns have 179 gaps, so the first and last sit exactly on the plot's edges, about 2.37
    // pixels between neighbours.
    EXPECT_FLOAT_EQ (GRStrip::columnX (0, stripWidth), 30.0f);
    EXPECT_FLOAT_EQ (GRStrip::columnX (179, stripWidth), stripWidth - 10.0f);
    EXPECT_FLOAT_EQ (GRStrip::columnX (90, stripWidth), 30.0f + 90.0f * 424.0f / 179.0f);

    // Depth is linear from 0 dB at y 25 to the range's end at y 374: -2 of 4 gives 25 + 349 / 2 =
    // 199.5. Values outside are held at the edges, +1 at the top and -10 at the bottom.
    const struct
    {
        float dB;
        int range;
        float y;
    } ys[] = { { 0.0f, 4, 25.0f },   { 1.0f, 4, 25.0f },    { -2.0f, 4, 199.5f },
               { -4.0f, 4, 374.0f }, { -10.0f, 4, 374.0f }, { -3.0f, 12, 25.0f + 349.0f / 4.0f } };
    for (const auto& c : ys)
        EXPECT_FLOAT_EQ (GRStrip::valueY (c.dB, c.range, stripHeight), c.y) << c.dB << " in " << c.range;

    EXPECT_EQ (GRStrip::gridLinesDb (4), (std::vector<int> { 0, -1, -2, -3, -4 }));
    EXPECT_EQ (GRStrip::gridLinesDb (6), (std::vector<int> { 0, -2, -4, -6 }));
    EXPECT_EQ (GRStrip::gridLinesDb (8), (std::vector<int> { 0, -2, -4, -6, -8 }));
    EXPECT_EQ (GRStrip::gridLinesDb (12), (std::vector<int> { 0, -3, -6, -9, -12 }));

    // The exact x decides whether a point is in the plot: 29.9 rounds to 30 but is still outside.
    // Inside, the nearest column wins: x 31 gives 1 / 424 * 179 = 0.42, column 0, and x 32 gives
    // 0.84, column 1.
    const struct
    {
        float x;
        int column;
    } clicks[] = { { 29.0f, -1 }, { 29.9f, -1 },   { 30.0f, 0 },  { 31.0f, 0 },
                   { 32.0f, 1 },  { 454.0f, 179 }, { 454.5f, -1 } };
    for (const auto& c : clicks)
        EXPECT_EQ (GRStrip::columnAt (c.x, juce::roundToInt (c.x), stripWidth), c.column) << c.x;
}

TEST (GRStrip, SetRangeDbPicksTheNearestEntryWithoutTellingTheOwner)
{
    // The entries are -4, -6, -8 and -12. A value midway takes the shallower one, so -10 gives -8,
    // and values past either end take the end entry.
    const int cases[][2] = { { -5, -4 }, { -7, -6 }, { -10, -8 }, { -20, -12 }, { 0, -4 },    { 3, -4 },
                             { -4, -4 }, { -6, -6 }, { -8, -8 },  { -9, -8 },   { -11, -12 }, { -12, -12 } };
    for (const auto& c : cases)
    {
        StripFixture f;
        // A new strip is already at -4, so starting from -12 makes a result of -4 a real change.
        f.strip.setRangeDb (-12);
        f.strip.setRangeDb (c[0]);
        EXPECT_EQ (f.strip.getRangeDb(), c[1]) << c[0];
        EXPECT_TRUE (f.rangeCalls.empty());
    }
}

TEST (GRStrip, RangeButtonsStepTellTheOwnerAndStopAtTheEnds)
{
    StripFixture f;
    EXPECT_EQ (f.strip.getRangeDb(), -4);
    EXPECT_TRUE (f.strip.isMinusEnabled());
    EXPECT_FALSE (f.strip.isPlusEnabled());

    f.clickPlus();
    EXPECT_TRUE (f.rangeCalls.empty()) << "plus is disabled at -4";
    // Four clicks for three steps: the last one meets the disabled button at -12 and must neither
    // call the owner nor wrap round.
    for (int i = 0; i < 4; ++i)
        f.clickMinus();
    EXPECT_EQ (f.rangeCalls, (std::vector<int> { -6, -8, -12 }));
    EXPECT_EQ (f.strip.getRangeDb(), -12);
    EXPECT_FALSE (f.strip.isMinusEnabled());
    EXPECT_TRUE (f.strip.isPlusEnabled());

    f.rangeCalls.clear();
    for (int i = 0; i < 4; ++i)
        f.clickPlus();
    EXPECT_EQ (f.rangeCalls, (std::vector<int> { -8, -6, -4 }));
    EXPECT_TRUE (f.strip.getMarkers().empty()) << "button clicks drop no marker";

    // The range changes what a sample's depth looks like: -2 dB reaches half way at -4, a sixth at -12.
    f.next = { -2.0f, -2.0f };
    f.tick (GRStrip::columns);
    const auto background = f.theme.getBackgroundColour();
    const auto area = background.overlaidWith (f.theme.getColour (0.55f).withAlpha (0.4f));
    auto image = f.paint();
    EXPECT_TRUE (looksLike (image.getPixelAt (100, 190), area));
    // No tick runs between the two paints. The history holds decibels and is scaled when painted,
    // so the same samples now end at 25 + 349 / 6 = 83.2, between the two pixels checked.
    f.strip.setRangeDb (-12);
    image = f.paint();
    EXPECT_TRUE (looksLike (image.getPixelAt (100, 75), area));
    EXPECT_EQ (image.getPixelAt (100, 120), background);
}

TEST (GRStrip, FreshStripIsFlatWithItsButtonsAndRangeDrawn)
{
    StripFixture f;
    const auto& theme = f.theme;
    const auto background = theme.getBackgroundColour();
    f.strip.sampleSource = nullptr;
    // With no source set, a tick has to leave the history at 0 dB.
    f.tick (3);
    for (int column : { 0, 90, 179 })
    {
        EXPECT_EQ (f.strip.sampleAtColumn (column).slowDb, 0.0f);
        EXPECT_EQ (f.strip.sampleAtColumn (column).totalDb, 0.0f);
    }

    auto image = f.paint();
    // An opaque component promises JUCE to fill its whole bounds, so even the last corner pixel
    // must hold the background.
    EXPECT_TRUE (f.strip.isOpaque());
    EXPECT_EQ (image.getPixelAt (463, 378), background);
    EXPECT_EQ (image.getPixelAt (100, 150), background) << "no area";
    EXPECT_EQ (image.getPixelAt (243, 250), background) << "no peak line";

    // Minus enabled (faint frame, brighter glyph), plus disabled (all faint).
    const juce::Rectangle<int> minusGlyph (342, 8, 10, 10), plusGlyph (392, 8, 10, 10), rangeValue (358, 6, 28, 14);
    EXPECT_GT (litPixels (image, rangeValue, background), 5);
    f.theme.setThemeType (PhosphorThemeType::green);
    image = f.paint();
    EXPECT_EQ (image.getPixelAt (340, 12), theme.getColour (0.18f));
    EXPECT_EQ (image.getPixelAt (390, 12), theme.getColour (0.18f));
    EXPECT_TRUE (looksLike (MeterTestSupport::inkColour (f.strip, minusGlyph), theme.getColour (0.3f)));
    EXPECT_TRUE (looksLike (MeterTestSupport::inkColour (f.strip, plusGlyph), theme.getColour (0.18f)));
    EXPECT_TRUE (looksLike (MeterTestSupport::inkColour (f.strip, rangeValue), theme.getColour (0.7f)));

    // The pointer over an enabled button lights frame and glyph alike.
    SimulatedMouse (f.strip).move ({ 347.0f, 12.0f });
    // No exit follows the move, so the button stays lit for the paints below.
    EXPECT_EQ (f.strip.getHoverButton(), 1);
    image = f.paint();
    EXPECT_EQ (image.getPixelAt (340, 12), theme.getColour (0.7f));
    EXPECT_TRUE (looksLike (MeterTestSupport::inkColour (f.strip, minusGlyph), theme.getColour (0.7f)));
    KnobTestSupport::saveSnapshot (image, "GRStrip-fresh-minus-hovered-green");
    f.theme.setThemeType (PhosphorThemeType::amber);
    image = f.paint();

    // The 0 dB line is dashed along the top of the plot.
    int dashPixels = 0;
    // Of the row's 424 pixels, between 100 and 300 lit means the line is neither missing nor
    // solid.
    for (int x = 30; x < 454; ++x)
        dashPixels += looksLike (image.getPixelAt (x, 25), background) ? 0 : 1;
    EXPECT_GT (dashPixels, 100);
    EXPECT_LT (dashPixels, 300);
}

TEST (GRStrip, SamplesDrawTheAreaAndPeakLinesAtTheirDepth)
{
    StripFixture f;
    // slowDb sets the depth of the filled area and totalDb how far the peak line reaches below it,
    // so equal values draw no line.
    f.next = { -2.0f, -2.0f };
    f.tick (GRStrip::columns);
    // The one peak enters at column 179, and the 89 ticks after it carry it to 179 - 89 = 90.
    f.next = { -2.0f, -3.0f };
    f.tick();
    f.next = { -2.0f, -2.0f };
    f.tick (89);

    for (int column = 0; column < GRStrip::columns; ++column)
    {
        const auto s = f.strip.sampleAtColumn (column);
        EXPECT_EQ (s.slowDb, -2.0f);
        EXPECT_EQ (s.totalDb, column == 90 ? -3.0f : -2.0f) << column;
    }

    for (const auto mode : { PhosphorThemeType::amber, PhosphorThemeType::green })
    {
        f.theme.setThemeType (mode);
        const auto image = f.paint();
        const auto background = f.theme.getBackgroundColour();
        const auto area = background.overlaidWith (f.theme.getColour (0.55f).withAlpha (0.4f));

        // The area hangs from 0 dB down to y(-2) = 199.5.
        EXPECT_TRUE (looksLike (image.getPixelAt (100, 150), area));
        EXPECT_TRUE (looksLike (image.getPixelAt (100, 198), area));
        EXPECT_EQ (image.getPixelAt (100, 250), background);

        // The peak at column 90 (x = 243.2) runs from y(-2) to y(-3) = 286.75.
        const juce::Rectangle<int> lineBand (242, 205, 3, 75);
        EXPECT_GT (litPixels (image, lineBand, background), 70);
        EXPECT_EQ (litPixels (image, { 242, 292, 3, 60 }, background), 0);
        EXPECT_EQ (litPixels (image, { 200, 205, 3, 75 }, background), 0);

        KnobTestSupport::saveSnapshot (image,
                                       mode == PhosphorThemeType::green ? "GRStrip-peak-green" : "GRStrip-peak-amber");
    }
}

TEST (GRStrip, ReductionBeyondTheRangeSitsOnTheBottomAndGainOnTheTop)
{
    StripFixture f;
    f.next = { -10.0f, -10.0f };
    f.tick (GRStrip::columns);
    auto image = f.paint();
    const auto background = f.theme.getBackgroundColour();
    const auto area = background.overlaidWith (f.theme.getColour (0.55f).withAlpha (0.4f));
    // -10 dB exceeds the range of 4, so the area stops at y 374 and the margin below it stays
    // background.
    EXPECT_TRUE (looksLike (image.getPixelAt (100, 372), area));
    EXPECT_EQ (image.getPixelAt (100, 376), background);

    f.next = { 1.0f, 1.0f };
    f.tick (GRStrip::columns);
    image = f.paint();
    EXPECT_EQ (image.getPixelAt (100, 30), background);
}

TEST (GRStrip, MarkersTakeTheClickedColumnsValueAndScrollAway)
{
    StripFixture f;
    for (int i = 0; i < GRStrip::columns; ++i)
    {
        // Sample i ends in column i with -0.01 * i dB, so a marker's value tells which column it
        // took. slowDb stays 0, which shows that markers read totalDb.
        f.next = { 0.0f, -0.01f * (float)i };
        f.tick();
    }

    f.click (29.0f, 100.0f);
    EXPECT_TRUE (f.strip.getMarkers().empty());
    f.click (stripWidth - 10.0f, 100.0f);
    ASSERT_EQ (f.strip.getMarkers().size(), 1u);
    EXPECT_EQ (f.strip.getMarkers()[0].column, 179);
    EXPECT_FLOAT_EQ (f.strip.getMarkers()[0].valueDb, -1.79f);
    EXPECT_EQ (f.strip.getMarkers()[0].clickY, 100);

    f.click (54.0f, 200.4f); // column round(24 / 424 * 179) = 10
    ASSERT_EQ (f.strip.getMarkers().size(), 2u);
    EXPECT_EQ (f.strip.getMarkers()[1].column, 10);
    EXPECT_FLOAT_EQ (f.strip.getMarkers()[1].valueDb, -0.10f);
    EXPECT_EQ (f.strip.getMarkers()[1].clickY, 200);

    // Ten ticks take the marker from column 10 to column 0, still in the plot; one more takes it
    // out, and it is removed.
    f.tick (10);
    ASSERT_EQ (f.strip.getMarkers().size(), 2u);
    EXPECT_EQ (f.strip.layoutMarkerLabels().size(), 2u);
    EXPECT_FLOAT_EQ (f.strip.layoutMarkerLabels()[1].x, 30.0f) << "at the left edge after ten ticks";
    f.tick();
    ASSERT_EQ (f.strip.getMarkers().size(), 1u) << "gone on its eleventh tick";
    // A marker keeps the column it was dropped in and counts ticks in its age. Its present place
    // is the difference, here 179 - 11 = 168.
    EXPECT_EQ (f.strip.getMarkers()[0].column, 179);
    EXPECT_EQ (f.strip.getMarkers()[0].age, 11);

    // A seventeenth marker replaces the oldest.
    StripFixture g;
    for (int i = 0; i < 17; ++i)
        g.click (GRStrip::columnX (20 + i, stripWidth), 100.0f);
    // At most 16 are kept, oldest first, so the one dropped at column 20 has gone.
    ASSERT_EQ (g.strip.getMarkers().size(), 16u);
    EXPECT_EQ (g.strip.getMarkers().front().column, 21);
    EXPECT_EQ (g.strip.getMarkers().back().column, 36);
}

TEST (GRStrip, MarkerLabelsReadTheValueAndStackWithoutOverlap)
{
    // Text is rounded to one decimal, and a value that rounds to zero loses its minus sign.
    const struct
    {
        float dB;
        const char* text;
    } texts[] = { { 0.0f, "0.0 dB" },    { -0.0f, "0.0 dB" },    { -0.04f, "0.0 dB" },
                  { -1.26f, "-1.3 dB" }, { -12.0f, "-12.0 dB" }, { -0.06f, "-0.1 dB" } };
    for (const auto& c : texts)
        EXPECT_EQ (GRStrip::markerLabelText (c.dB), c.text) << c.dB;

    StripFixture f;
    f.next = { -1.0f, -1.5f };
    f.tick (GRStrip::columns);
    f.click (GRStrip::columnX (100, stripWidth), 150.0f);
    f.click (GRStrip::columnX (101, stripWidth), 150.0f);
    auto labels = f.strip.layoutMarkerLabels();
    ASSERT_EQ (labels.size(), 2u);
    EXPECT_EQ (labels[0].text, "-1.5 dB");
    const auto first = labels[0].box, second = labels[1].box;
    // A label starts 6 pixels below the click, centred on its marker. The next marker is one
    // column away, so its label would cover the first and moves to 2 pixels beneath it.
    EXPECT_FLOAT_EQ (first.getY(), 156.0f);
    EXPECT_FLOAT_EQ (first.getCentreX(), GRStrip::columnX (100, stripWidth));
    EXPECT_FLOAT_EQ (first.getHeight(), f.theme.getFont (10.0f).getHeight() + 4.0f);
    EXPECT_FLOAT_EQ (second.getY(), first.getBottom() + 2.0f);

    // A third at the same place goes below both; clicks near the edges keep their labels inside.
    f.click (GRStrip::columnX (102, stripWidth), 150.0f);
    // A click at y 10 is above the plot but hits no button, so it still drops a marker. Its label
    // would start at 16 and is held at the plot's top, 25; at x 30 and 454 labels are shifted
    // inside instead of centred.
    f.click (30.0f, 10.0f);
    f.click (stripWidth - 10.0f, 200.0f);
    labels = f.strip.layoutMarkerLabels();
    ASSERT_EQ (labels.size(), 5u);
    EXPECT_FLOAT_EQ (labels[2].box.getY(), second.getBottom() + 2.0f);
    EXPECT_FLOAT_EQ (labels[3].box.getX(), 30.0f);
    EXPECT_FLOAT_EQ (labels[3].box.getY(), 25.0f);
    EXPECT_FLOAT_EQ (labels[4].box.getRight(), stripWidth - 10.0f);

    // The marker line shows below its label; the label's frame and text are drawn in their intensities.
    const auto lineX = (int)std::floor (GRStrip::columnX (100, stripWidth));
    for (const auto mode : { PhosphorThemeType::amber, PhosphorThemeType::green })
    {
        f.theme.setThemeType (mode);
        const auto image = f.paint();
        // The area and peak lines end at y(-1.5), about 156, so a long lit run from 240 down
        // belongs to the marker line.
        EXPECT_GT (litPixels (image, { lineX, 240, 2, 100 }, f.theme.getBackgroundColour()), 90);
        KnobTestSupport::saveSnapshot (image, mode == PhosphorThemeType::green ? "GRStrip-markers-green"
                                                                               : "GRStrip-markers-amber");
    }
    // The theme is still green from the loop's last pass. The box shrunk by 3 holds the text
    // without the frame; the three pixels around its left edge hold the frame without the text.
    const auto box = first.toNearestInt();
    EXPECT_TRUE (looksLike (MeterTestSupport::inkColour (f.strip, box.reduced (3)), f.theme.getColour (0.85f)));
    EXPECT_TRUE (
        looksLike (MeterTestSupport::inkColour (f.strip, box.withX (box.getX() - 1).withWidth (3).reduced (0, 4)),
                   f.theme.getColour (0.7f)));

    // Near the bottom there is no room: the later label is pinned to the plot's bottom and overlaps.
    StripFixture b;
    // Clicked at y 371, a label would start at 377, already past the plot's end at 374.
    b.click (GRStrip::columnX (100, stripWidth), stripHeight - 8.0f);
    b.click (GRStrip::columnX (101, stripWidth), stripHeight - 8.0f);
    labels = b.strip.layoutMarkerLabels();
    ASSERT_EQ (labels.size(), 2u);
    EXPECT_FLOAT_EQ (labels[0].box.getBottom(), stripHeight - 5.0f);
    EXPECT_FLOAT_EQ (labels[1].box.getBottom(), stripHeight - 5.0f);
    EXPECT_EQ (labels[1].text, "0.0 dB");
}

TEST (GRStrip, HoverTextAndButtonHighlight)
{
    StripFixture f;
    auto& s = f.strip;
    SimulatedMouse mouse (s);
    mouse.enter ({ 200.0f, 200.0f });
    // Sent once on entering: the moves below add no text, and leaving sends an empty one, two in
    // all. The six seconds are 180 columns at one 33 ms tick each, 5.94 s.
    ASSERT_EQ (f.hoverTexts.size(), 1u);
    EXPECT_EQ (f.hoverTexts[0], "6 seconds of gain reduction history");

    mouse.move ({ 395.0f, 10.0f });
    EXPECT_EQ (s.getHoverButton(), 2) << "a disabled button is still the one under the pointer";
    mouse.move ({ 340.0f, 5.5f });
    EXPECT_EQ (s.getHoverButton(), 1);
    // Minus begins at x 340 and is 14 wide, so 354 is the first x outside it.
    mouse.move ({ 354.0f, 12.0f });
    EXPECT_EQ (s.getHoverButton(), 0);
    mouse.move ({ 347.0f, 12.0f });
    mouse.exit ({ 500.0f, 12.0f });
    ASSERT_EQ (f.hoverTexts.size(), 2u);
    EXPECT_TRUE (f.hoverTexts[1].isEmpty());
    EXPECT_EQ (s.getHoverButton(), 0);
}
