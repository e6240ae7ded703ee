/*
 * Checks the loudness panel's row positions, readout texts, highlights, clicks, hover texts and
 * pixels for five channel layouts. The fixture owns the panel and records what its hooks report,
 * while a simulated mouse hands events straight to it. applyLayout sets the channel layout first
 * and the reference state second, and together they decide which rows are shown and where. Rows
 * are known by number, and that number is not their order on screen. Behaviour that depends on
 * time is tested by passing an instant to the panel's getters instead of waiting, and ticks are
 * made by calling timerCallback directly.
 */
#include "KnobTestSupport.h"

#include "editor/LoudnessPanel.h"
#include "editor/PhosphorLookAndFeel.h"

#include <gtest/gtest.h>

#include <vector>

using KnobTestSupport::looksLike;
using KnobTestSupport::SimulatedMouse;
namespace Row = LoudnessPanelModel::Row;
using Target = LoudnessPanel::ResetTarget;

namespace
{
// Short name that keeps the position tables below readable: the y of a row that the layout does
// not show.
constexpr int H = LoudnessPanelModel::hidden;

// The last two are the same channel layout and differ in the reference state alone.
enum class Layout
{
    stereo,
    mono,
    surround51,
    immersiveLive,
    immersiveFoldDown
};

const char* layoutName (Layout layout)
{
    switch (layout)
    {
        case Layout::stereo:
            return "stereo";
        case Layout::mono:
            return "mono";
        case Layout::surround51:
            return "5.1";
        case Layout::immersiveLive:
            return "7.1.4 LIVE";
        case Layout::immersiveFoldDown:
            return "7.1.4 5.1";
    }
    return "";
}

// What the editor's data source tells the panel for each layout.
void applyLayout (LoudnessPanel& panel, Layout layout)
{
    // The first flag goes with the correlation row, which only stereo shows, and the second with
    // the LFE PEAK row of the surround and immersive layouts.
    switch (layout)
    {
        case Layout::stereo:
            panel.setLayout ("STEREO", true, false);
            break;
        case Layout::mono:
            panel.setLayout ("MONO", false, false);
            break;
        case Layout::surround51:
            panel.setLayout ("5.1", false, true);
            break;
        case Layout::immersiveLive:
        case Layout::immersiveFoldDown:
            panel.setLayout ("7.1.4", false, true);
            break;
    }
    // The first argument says whether the reference switch is offered, the second whether the 5.1
    // fold-down is being measured. Both are passed for each layout, so nothing carries over when a
    // test goes through several.
    panel.setReferenceState (layout == Layout::immersiveLive || layout == Layout::immersiveFoldDown,
                             layout == Layout::immersiveFoldDown);
}

// The brightest pixel of an area: the full colour of whatever was drawn there, since anti-aliased
// edges blend toward the dark background.
juce::Colour brightestPixel (const juce::Image& image, juce::Rectangle<int> area)
{
    juce::Colour best;
    // Starts below any real sum, so even a black first pixel is taken; of equally bright pixels
    // the first one found stays. The area is in image pixels, so callers double their units for a
    // paint at scale 2.
    int bestSum = -1;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            const auto sum = p.getRed() + p.getGreen() + p.getBlue();
            if (sum > bestSum)
            {
                bestSum = sum;
                best = p;
            }
        }
    return best;
}

// A fresh panel for each test, with hooks that only record. The theme comes before the look and
// feel and the panel, which both refer to it, so it is destroyed after them.
struct LoudnessPanelTest : ::testing::Test
{
    LoudnessPanelTest()
    {
        panel.setLookAndFeel (&lookAndFeel);
        // The panel's design size; the pixel positions and row tables in these tests hold for 200
        // by 379 only.
        panel.setSize (200, 379);
        panel.onReset = [this] (Target t) { resets.push_back (t); };
        panel.onMeterReferenceChanged = [this] (bool on) { references.push_back (on); };
        panel.onHoverText = [this] (const juce::String& text) { hoverTexts.add (text); };
    }
    ~LoudnessPanelTest() override { panel.setLookAndFeel (nullptr); }

    // The panel on its region's background, at the scale.
    juce::Image paint (float scale = 1.0f)
    {
        juce::Image image (juce::Image::ARGB, juce::roundToInt (200 * scale), juce::roundToInt (379 * scale), true);
        juce::Graphics g (image);
        // The background is painted here, before the panel, so unlit places can be compared with
        // the theme's background colour.
        g.fillAll (theme.getBackgroundColour());
        g.addTransform (juce::AffineTransform::scale (scale));
        panel.paintEntireComponent (g, false);
        return image;
    }

    // The middle of a 22-unit row. The position is read at the time of the call, so a layout has
    // to be applied first, and the row must be one that it shows.
    juce::Point<float> inRow (int row, float x = 100.0f)
    {
        return { x, (float)panel.getRowLayout().rowY (row) + 11.0f };
    }

    void click (juce::Point<float> at)
    {
        mouse.press (at, juce::ModifierKeys::leftButtonModifier);
        mouse.release();
    }

    PhosphorTheme theme;
    PhosphorLookAndFeel lookAndFeel { theme };
    LoudnessPanel panel { theme };
    SimulatedMouse mouse { panel };
    std::vector<Target> resets;
    std::vector<bool> references;
    juce::StringArray hoverTexts;
};
} // namespace

TEST_F (LoudnessPanelTest, RowsAppearAndMoveWithTheLayoutAndTheTrimControlFollowsRowFive)
{
    struct Case
    {
        Layout layout;
        // Indexed by row number, not by place on screen: LFE PEAK is row 15 but sits at y 22, and
        // the reference row is 17 but sits above MATCH.
        int y[Row::count];
    };
    // Rows 0 … 17 by number.
    const Case cases[] = {
        { Layout::stereo, { 0, 22, 46, 68, 90, 116, 138, 160, 184, 206, 228, 250, 272, 294, 320, H, H, H } },
        { Layout::mono, { 0, H, 24, 46, 68, 94, 116, 138, 162, 184, 206, 228, 250, 272, 298, H, H, H } },
        { Layout::surround51, { 0, H, 46, 68, 90, 116, 138, 160, 184, 206, 228, 250, 272, 294, 320, 22, H, H } },
        { Layout::immersiveLive, { 0, H, 46, 68, 90, 116, 138, 160, 184, 228, 250, 272, 294, 316, 342, 22, H, 206 } },
        // Here the rows below LUFS-I close up by one unit a step to end inside the panel.
        { Layout::immersiveFoldDown,
          { 0, H, 46, 68, 90, 116, 138, 160, 184, 247, 268, 289, 310, 331, 356, 22, 205, 226 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (layoutName (c.layout));
        applyLayout (panel, c.layout);
        // Mono has no row at 22, so the gain reduction rows move up from 46 to 24 and the rest
        // follow. In the fold-down layout the steps shrink from 22 to 21 and the reset row ends at
        // 356 + 22 = 378; with full steps from the reference row on it would end at 384, beyond
        // the panel's 379.
        for (int row = 0; row < Row::count; ++row)
            EXPECT_EQ (panel.getRowLayout().rowY (row), c.y[row]) << "row " << row;

        // The trim control is a child component, so it has to be moved along with its row: at 116
        // in stereo but at 94 in mono. Its 44 units also span the row below, beside which the knob
        // stands.
        const auto y5 = c.y[Row::trim];
        EXPECT_EQ (panel.trimKnob.getBounds(), juce::Rectangle<int> (0, y5, 200, 44));
        EXPECT_EQ (panel.trimSlider.getBoundsInParent() + panel.trimKnob.getPosition(),
                   juce::Rectangle<int> (4, y5 + 2, 40, 40));
        EXPECT_EQ (panel.trimValueLabel.getBoundsInParent() + panel.trimKnob.getPosition(),
                   juce::Rectangle<int> (160, y5, 40, 22));
        // A hidden reference row must leave an empty box, so that no click can hit the switch.
        EXPECT_EQ (panel.getReferenceSwitchBounds().isEmpty(), c.y[Row::reference] == H);
    }

    // Only the processor's honoured state counts: fold-down without the switch is no fold-down.
    panel.setLayout ("5.1", false, true);
    panel.setReferenceState (false, true);
    EXPECT_FALSE (panel.isFoldDownReference());
    EXPECT_EQ (panel.getRowLayout().rowY (Row::foldDownTruePeak), H);
}

// In every layout, with the switch either way, every shown row (22 high) and the reset button lie
// inside the 379-unit panel, top to bottom in their order on screen, each at least 21 below the one before.
TEST_F (LoudnessPanelTest, EveryRowAndTheResetButtonFitThePanelInEveryLayout)
{
    // Written out by hand because the row numbers do not follow the screen; a new row has to be
    // added here at its place to be checked.
    const int screenOrder[] = { Row::peakOut,
                                Row::correlation,
                                Row::lfePeak,
                                Row::grSlow,
                                Row::grFast,
                                Row::grMax,
                                Row::trim,
                                Row::trimPeak,
                                Row::truePeak,
                                Row::integrated,
                                Row::foldDownTruePeak,
                                Row::reference,
                                Row::match,
                                Row::shortTerm,
                                Row::momentary,
                                Row::loudnessRange,
                                Row::plr,
                                Row::reset };
    for (const auto layout :
         { Layout::stereo, Layout::mono, Layout::surround51, Layout::immersiveLive, Layout::immersiveFoldDown })
    {
        SCOPED_TRACE (layoutName (layout));
        applyLayout (panel, layout);
        const auto rows = panel.getRowLayout();
        // Far enough above the panel for the first row to pass the spacing check.
        int previous = -1000;
        for (const auto row : screenOrder)
        {
            if (!rows.isShown (row))
                continue;
            const auto y = rows.rowY (row);
            EXPECT_GE (y, 0) << "row " << row;
            EXPECT_LE (y + LoudnessPanelModel::rowHeight, panel.getHeight()) << "row " << row;
            // 21 and not 22, since the fold-down layout lets neighbouring rows overlap by one
            // unit.
            EXPECT_GE (y - previous, 21) << "row " << row;
            previous = y;
        }
        const auto reset = panel.getResetButtonBounds();
        EXPECT_TRUE (panel.getLocalBounds().toFloat().contains (reset)) << reset.toString();
        // The button may reach at most one unit into the row above it. In stereo that row ends at
        // 294 + 22 = 316 and the button starts at 323.3.
        EXPECT_GE (reset.getY(), (float)rows.rowY (Row::plr) + LoudnessPanelModel::rowHeight - 1.0f);
        if (rows.isShown (Row::reference))
            EXPECT_TRUE (panel.getLocalBounds().contains (panel.getReferenceSwitchBounds()));
        // The TRIM knob and its number stay on their rows.
        EXPECT_TRUE (panel.getLocalBounds().contains (panel.trimKnob.getBounds()));
    }
}

TEST_F (LoudnessPanelTest, RowBandsReachToTheNextShownRow)
{
    struct Case
    {
        Layout layout;
        int y;
        int row;
    };
    // Pairs on either side of an edge show where a band ends. In stereo, y 45 still belongs to the
    // correlation row, though its 22 units end at 44, while y 22 in mono and y 44 in 5.1 belong to
    // no row. Under fold-down the reference row gives way to MATCH at 247, after 21 units.
    const Case cases[] = {
        { Layout::stereo, -1, Row::none },
        { Layout::stereo, 0, Row::peakOut },
        { Layout::stereo, 21, Row::peakOut },
        { Layout::stereo, 22, Row::correlation },
        { Layout::stereo, 45, Row::correlation },
        { Layout::stereo, 46, Row::grSlow },
        { Layout::stereo, 115, Row::grMax },
        { Layout::stereo, 116, Row::trim },
        { Layout::stereo, 183, Row::truePeak },
        { Layout::stereo, 341, Row::reset },
        { Layout::stereo, 342, Row::none },
        { Layout::mono, 22, Row::none },
        { Layout::mono, 24, Row::grSlow },
        { Layout::surround51, 22, Row::lfePeak },
        { Layout::surround51, 43, Row::lfePeak },
        { Layout::surround51, 44, Row::none },
        { Layout::immersiveLive, 205, Row::integrated },
        { Layout::immersiveLive, 206, Row::reference },
        { Layout::immersiveLive, 228, Row::match },
        { Layout::immersiveFoldDown, 205, Row::foldDownTruePeak },
        { Layout::immersiveFoldDown, 225, Row::foldDownTruePeak },
        { Layout::immersiveFoldDown, 226, Row::reference },
        { Layout::immersiveFoldDown, 246, Row::reference },
        { Layout::immersiveFoldDown, 247, Row::match },
        { Layout::immersiveFoldDown, 377, Row::reset },
        { Layout::immersiveFoldDown, 378, Row::none },
    };
    for (const auto& c : cases)
    {
        applyLayout (panel, c.layout);
        EXPECT_EQ (panel.getRowLayout().rowAt (c.y), c.row) << layoutName (c.layout) << " y " << c.y;
    }
}

TEST_F (LoudnessPanelTest, NewPanelReadsTheNoValueLevelsAndNoGainReductionPrintsWithoutASign)
{
    // MATCH is the one readout here that starts out blank: it has no difference to show until both
    // loudness values exist.
    const std::pair<int, const char*> expected[] = {
        { Row::peakOut, "-140.0" },   { Row::correlation, "+1.00" }, { Row::grSlow, "0.0" },
        { Row::grFast, "0.0" },       { Row::grMax, "0.0" },         { Row::trimPeak, "-140.0" },
        { Row::truePeak, "-140.0" },  { Row::integrated, "-140.0" }, { Row::match, "" },
        { Row::shortTerm, "-140.0" }, { Row::momentary, "-140.0" },  { Row::loudnessRange, "0.0" },
        { Row::plr, "0.0" },
    };
    for (const auto& [row, text] : expected)
        EXPECT_EQ (panel.getValueText (row), text) << "row " << row;
    EXPECT_TRUE (panel.isClipFree());
    EXPECT_EQ (panel.getCorrelationState(), 0);

    // The editor hands the gain reductions over negated, so no reduction arrives as -0 or a
    // hair below it; PLR can land a hair below zero too.
    panel.setGrSlow (-0.0f);
    // Values that round to zero lose their minus, so -0.03 and -0.04 read 0.0, while -0.06 rounds
    // to -0.1 and keeps it.
    panel.setGrFast (-0.03f);
    panel.setGrMax (-0.0f);
    panel.setPlr (-0.04f);
    for (const auto row : { Row::grSlow, Row::grFast, Row::grMax, Row::plr })
        EXPECT_EQ (panel.getValueText (row), "0.0") << "row " << row;
    panel.setGrMax (-2.5f);
    panel.setPlr (-0.06f);
    EXPECT_EQ (panel.getValueText (Row::grMax), "-2.5");
    EXPECT_EQ (panel.getValueText (Row::plr), "-0.1");

    // The CORR needle sits at the right end of the scale (centre 100, 35 either side), the bar
    // running to it from the centre; nothing left of the centre but the faint scale.
    const auto image = paint();
    const auto lit = theme.getColour (0.7f);
    // The scale ends at 100 + 35 = 135, so 134 is the last column inside it. The three samples are
    // the needle, the bar right of the centre and the empty half left of it.
    EXPECT_EQ (image.getPixelAt (134, 28), lit);
    EXPECT_EQ (image.getPixelAt (120, 30), lit);
    EXPECT_EQ (image.getPixelAt (80, 30), theme.getBackgroundColour());
    // The dim clip dot of TP MAX, and no REF switch in stereo.
    const auto tw = juce::GlyphArrangement::getStringWidth (theme.getFont (11.0f), "TP MAX");
    // The dot follows the label, so its x is computed from the measured text width and does not
    // depend on one font's metrics.
    EXPECT_EQ (image.getPixelAt (juce::roundToInt (tw + 26.0f), 160 + 11), theme.getColour (0.3f));
    EXPECT_EQ (image.getPixelAt (160, 210), theme.getBackgroundColour());

    // At -1 the needle moves to the left end (its brightness swings with time in state 2).
    panel.setCorrelation (-1.0f);
    const auto negative = paint();
    // Only "not background" can be asked for here, as the needle's exact colour depends on the
    // moment of painting.
    EXPECT_NE (negative.getPixelAt (65, 28), theme.getBackgroundColour());
    EXPECT_EQ (negative.getPixelAt (134, 28), theme.getBackgroundColour());
}

TEST_F (LoudnessPanelTest, ReadoutsLightUpAtTheirThresholds)
{
    // One fixed instant for all the intensity checks, so the result does not depend on how long
    // the loop takes.
    const auto now = juce::Time::getMillisecondCounterHiRes();
    struct Case
    {
        int row;
        float value;
        float intensity;
    };
    // The two limits differ at their edge: LFE PEAK lights up at exactly -3.0, TRIM's peak only
    // above 0.0. An infinite peak is no reading and stays at the normal intensity.
    const Case cases[] = {
        { Row::lfePeak, -3.0f, 0.95f },
        { Row::lfePeak, -3.1f, 0.7f },
        { Row::trimPeak, 0.1f, 0.95f },
        { Row::trimPeak, 0.0f, 0.7f },
        { Row::trimPeak, std::numeric_limits<float>::infinity(), 0.7f },
    };
    for (const auto& c : cases)
    {
        c.row == Row::lfePeak ? panel.setLfePeak (c.value) : panel.setTrimPeak (c.value);
        EXPECT_FLOAT_EQ (panel.getValueIntensity (c.row, now), c.intensity) << c.row << " at " << c.value;
    }
    EXPECT_FLOAT_EQ (panel.getValueIntensity (Row::integrated, now), 0.85f);

    // In pixels: the LFE PEAK number in the highlight colour at -3.0, the normal one at -3.1.
    applyLayout (panel, Layout::surround51);
    // At scale 1 this is x 150 to 196 and y 22 to 44, the row's place in the 5.1 layout applied
    // above.
    const juce::Rectangle<int> lfeValue (300, 44, 92, 44); // row 15's right half at scale 2
    panel.setLfePeak (-3.0f);
    EXPECT_TRUE (looksLike (brightestPixel (paint (2.0f), lfeValue), theme.getColour (0.95f), 8));
    panel.setLfePeak (-3.1f);
    EXPECT_TRUE (looksLike (brightestPixel (paint (2.0f), lfeValue), theme.getColour (0.7f), 8));
    EXPECT_EQ (panel.getValueText (Row::lfePeak), "-3.1");
}

TEST_F (LoudnessPanelTest, CorrelationStatesLeaveOnlyPastTheirMargins)
{
    struct Step
    {
        float correlation;
        int state;
    };
    // The state gets worse at once, from 0 straight to 2 at -0.2, but recovers one step per
    // update: in the last run 0.5 has to arrive twice to get from 2 to 0. The way back also needs
    // a margin: state 1 entered at 0.05 holds at 0.14 and ends at 0.15, and state 2 holds at -0.06
    // and ends at -0.05.
    const std::vector<std::vector<Step>> runs = {
        { { 0.5f, 0 }, { 0.05f, 1 }, { 0.12f, 1 }, { 0.15f, 0 } },
        { { 0.5f, 0 }, { -0.2f, 2 }, { -0.06f, 2 }, { -0.05f, 1 }, { 0.14f, 1 }, { 0.15f, 0 } },
        { { 0.05f, 1 }, { -0.11f, 2 }, { 0.5f, 1 }, { 0.5f, 0 } },
    };
    for (const auto& run : runs)
    {
        // The state depends on the values before it, so each run needs a panel without any
        // history.
        LoudnessPanel fresh (theme);
        for (const auto& step : run)
        {
            fresh.setCorrelation (step.correlation);
            EXPECT_EQ (fresh.getCorrelationState(), step.state) << "at " << step.correlation;
        }
    }

    using namespace LoudnessPanelModel;
    EXPECT_FLOAT_EQ (correlationBrightness (0, 250.0), 1.0f);
    EXPECT_NEAR (correlationBrightness (1, 250.0), 1.0f, 1.0e-6);
    // The second argument is a time in milliseconds. State 1 dims to 0.6 and state 2 to 0.4, with
    // the bright and dim samples 500 ms apart for state 1 and 250 ms for state 2; state 0 stays at
    // full brightness.
    EXPECT_NEAR (correlationBrightness (1, 750.0), 0.6f, 1.0e-6);
    EXPECT_NEAR (correlationBrightness (2, 125.0), 1.0f, 1.0e-6);
    EXPECT_NEAR (correlationBrightness (2, 375.0), 0.4f, 1.0e-6);
    EXPECT_FLOAT_EQ (correlationIntensity (2), 0.85f);
    EXPECT_FLOAT_EQ (correlationIntensity (1), 0.7f);
    // Zero counts as positive and gets a plus sign.
    EXPECT_EQ (correlationText (0.0f), "+0.00");
    EXPECT_EQ (correlationText (-0.35f), "-0.35");
}

TEST_F (LoudnessPanelTest, ClickableRowsAskForTheirResetAndFlash)
{
    struct Case
    {
        Layout layout;
        int row;
        Target target;
        float flashing; // the number's intensity while the flash runs
        float settled;  // and after it
    };
    // LFE PEAK and the fold-down peak have the same intensity in both columns: their click sends a
    // reset but does not light up the number.
    const Case cases[] = {
        { Layout::stereo, Row::grMax, Target::grMax, 0.85f, 0.7f },
        { Layout::stereo, Row::trimPeak, Target::trimPeak, 0.85f, 0.7f },
        { Layout::stereo, Row::truePeak, Target::truePeak, 0.85f, 0.7f },
        // LUFS-I always shows in its emphasis colour.
        { Layout::stereo, Row::integrated, Target::integrated, 0.85f, 0.85f },
        { Layout::stereo, Row::loudnessRange, Target::loudnessRange, 0.85f, 0.7f },
        { Layout::surround51, Row::lfePeak, Target::lfePeak, 0.7f, 0.7f },
        { Layout::immersiveFoldDown, Row::foldDownTruePeak, Target::truePeakHold, 0.7f, 0.7f },
        { Layout::immersiveFoldDown, Row::loudnessRange, Target::loudnessRange, 0.85f, 0.7f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (layoutName (c.layout)) + " row " + juce::String (c.row));
        applyLayout (panel, c.layout);
        // Set again for each case, so the last check shows whether this very click put the clip
        // dot out.
        panel.setClipFree (false);
        resets.clear();

        mouse.move (inRow (c.row));
        EXPECT_EQ (panel.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

        // The flash starts somewhere between these two readings. It must therefore be visible at
        // `before`, and be over 100 ms past `after`, however slowly the click itself ran.
        const auto before = juce::Time::getMillisecondCounterHiRes();
        click (inRow (c.row));
        const auto after = juce::Time::getMillisecondCounterHiRes();
        // Fatal, because front() on an empty vector is undefined.
        ASSERT_EQ (resets.size(), 1u);
        EXPECT_EQ (resets.front(), c.target);

        EXPECT_FLOAT_EQ (panel.getValueIntensity (c.row, before), c.flashing);
        EXPECT_FLOAT_EQ (panel.getValueIntensity (c.row, after + 100.0), c.settled);
        EXPECT_EQ (panel.isClipFree(), c.row == Row::truePeak) << "only TP MAX puts the dot out";
    }

    // Without a reset hook nothing flashes.
    LoudnessPanel unhooked (theme);
    unhooked.setSize (200, 379);
    SimulatedMouse unhookedMouse (unhooked);
    const auto before = juce::Time::getMillisecondCounterHiRes();
    // inRow asks the fixture's panel, which is still in the fold-down layout, while this one is as
    // constructed; GR MAX sits at y 90 in both that layout and stereo, so the point fits.
    unhookedMouse.press (inRow (Row::grMax), juce::ModifierKeys::leftButtonModifier);
    EXPECT_FLOAT_EQ (unhooked.getValueIntensity (Row::grMax, before), 0.7f);
}

TEST_F (LoudnessPanelTest, OtherRowsDoNothingAndShowTheNormalCursor)
{
    applyLayout (panel, Layout::stereo);
    // x 100 on the TRIM row lies between the knob, which ends at 44, and the number, which starts
    // at 160, so the panel itself is clicked and not a child.
    for (const auto row : { Row::peakOut, Row::correlation, Row::grSlow, Row::grFast, Row::trim, Row::match,
                            Row::shortTerm, Row::momentary, Row::plr })
    {
        mouse.move (inRow (Row::grMax)); // from a clickable row, so the cursor must change back
        mouse.move (inRow (row, 100.0f));
        EXPECT_EQ (panel.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor)) << row;
        click (inRow (row, 100.0f));
    }
    EXPECT_TRUE (resets.empty());
    EXPECT_TRUE (references.empty());
}

TEST_F (LoudnessPanelTest, ResetButtonFillsWhileHeldAndGlowsAfterwards)
{
    const auto r = panel.getResetButtonBounds();
    // The reset row starts at 320 in stereo; 3.3 units above and below the 15.4-unit button fill
    // its 22, and the right edge at 196 leaves 4 to the panel's side.
    EXPECT_EQ (r, juce::Rectangle<float> (140.0f, 323.3f, 56.0f, 15.4f));

    mouse.move (r.getCentre());
    // An instant far beyond any flash, so what remains is the hover look alone.
    EXPECT_FLOAT_EQ (panel.getResetButtonLook (1.0e12).frameIntensity, 0.7f) << "hover outline";

    const auto before = juce::Time::getMillisecondCounterHiRes();
    mouse.press (r.getCentre(), juce::ModifierKeys::leftButtonModifier);
    const auto after = juce::Time::getMillisecondCounterHiRes();
    ASSERT_EQ (resets, std::vector<Target> { Target::all });
    // The fill depends on the button being held, which is why the painted check has to come before
    // the release.
    EXPECT_TRUE (panel.getResetButtonLook (before).filled);
    // Inside the filled button, left of its text.
    EXPECT_EQ (paint().getPixelAt (146, 331), theme.getColour (0.7f));

    mouse.release();
    // After the release the fill is gone and the flash begun by the press shows. It is over 150 ms
    // later, when the outline falls back to the hover look of 0.7, and to 0.3 once the pointer has
    // left.
    const auto flashing = panel.getResetButtonLook (before);
    EXPECT_FALSE (flashing.filled);
    EXPECT_FLOAT_EQ (flashing.frameIntensity, 0.85f);
    EXPECT_FLOAT_EQ (flashing.textIntensity, 0.85f);
    EXPECT_FLOAT_EQ (panel.getResetButtonLook (after + 150.0).frameIntensity, 0.7f);

    mouse.exit();
    EXPECT_FLOAT_EQ (panel.getResetButtonLook (after + 150.0).frameIntensity, 0.3f);
    EXPECT_FLOAT_EQ (panel.getResetButtonLook (after + 150.0).textIntensity, 0.3f);
    EXPECT_EQ (hoverTexts[hoverTexts.size() - 1], "");
}

TEST_F (LoudnessPanelTest, ReferenceSwitchTellsOnlyAChangeMadeInsideItsBox)
{
    applyLayout (panel, Layout::immersiveLive);
    const auto s = panel.getReferenceSwitchBounds();
    // The box starts two units below its row at 206 and is split in the middle, 132 + 32 = 164; x
    // 163 would still be LIVE.
    EXPECT_EQ (s, juce::Rectangle<int> (132, 208, 64, 18));

    click (inRow (Row::reference, 60.0f)); // on the row, outside the box
    click ({ 140.0f, 215.0f });            // LIVE, already active
    EXPECT_TRUE (references.empty());

    click ({ 164.0f, 215.0f }); // the first column of the right half
    EXPECT_EQ (references, std::vector<bool> { true });
    EXPECT_TRUE (panel.isFoldDownReference());
    EXPECT_EQ (panel.getRowLayout().rowY (Row::foldDownTruePeak), 205) << "TP OUT shows at once";
    // Read again, because the change has moved the reference row from 206 to 226 to make room for
    // TP OUT; the old box would now miss the switch.
    const auto s51 = panel.getReferenceSwitchBounds();
    click ({ 190.0f, (float)s51.getCentreY() }); // 5.1 again
    EXPECT_EQ (references.size(), 1u);

    // The active segment is filled; TP OUT's number shows on its row.
    const auto image = paint();
    // Three units into the right half, and next three into the left one, each near the corner and
    // clear of the segment's text.
    EXPECT_EQ (image.getPixelAt (s51.getX() + 35, s51.getY() + 3), theme.getColour (0.85f));
    EXPECT_EQ (image.getPixelAt (s51.getX() + 3, s51.getY() + 3), theme.getBackgroundColour());
    EXPECT_EQ (panel.getValueText (Row::foldDownTruePeak), "-140.0");
    EXPECT_TRUE (looksLike (brightestPixel (image, { 150, 206, 46, 22 }), theme.getColour (0.7f), 24));

    // Choosing LIVE hides TP OUT again and the reference row returns to 206, so the next click can
    // use y 215 once more.
    click ({ 140.0f, (float)s51.getCentreY() });
    EXPECT_EQ (references, (std::vector<bool> { true, false }));
    EXPECT_TRUE (resets.empty());

    // The processor's honoured state on the next tick wins over the click.
    click ({ 170.0f, 215.0f });
    // The click shows its result at once, but it is a request only: here the source still reports
    // the switch as available and the fold-down as off, and the tick takes the panel back.
    panel.dataSource = [] (LoudnessPanel& p) { p.setReferenceState (true, false); };
    panel.timerCallback();
    EXPECT_FALSE (panel.isFoldDownReference());
}

TEST_F (LoudnessPanelTest, TickFillsTheReadoutsAndLaysOutForTheNewLayout)
{
    int ticks = 0;
    panel.dataSource = [&ticks] (LoudnessPanel& p)
    {
        ++ticks;
        p.setLayout ("MONO", false, false);
        p.setIntegrated (-23.04f);
        p.setLoudnessAdded (-2.5f);
    };
    panel.timerCallback();
    EXPECT_EQ (ticks, 1);
    EXPECT_EQ (panel.getLayoutName(), "MONO");
    // 94 is the TRIM row's place in mono; before this tick the panel was laid out for stereo, with
    // TRIM at 116. The new layout has to reach the child component in the same tick.
    EXPECT_EQ (panel.trimKnob.getY(), 94);
    EXPECT_EQ (panel.getValueText (Row::integrated), "-23.0");
    // Input minus output: an output 2.5 LU louder than the input reads with a true minus.
    EXPECT_EQ (panel.getValueText (Row::match), juce::String::fromUTF8 ("\xe2\x88\x92"
                                                                        "2.5"));

    using LoudnessPanelModel::matchText;
    EXPECT_EQ (matchText (2.5f), "+2.5");
    EXPECT_EQ (matchText (0.0f), "+0.0");
    // A difference that is not a finite number gives an empty text, the same as a panel that has
    // no values yet.
    EXPECT_EQ (matchText (std::numeric_limits<float>::quiet_NaN()), "");
    EXPECT_EQ (matchText (std::numeric_limits<float>::infinity()), "");
}

TEST_F (LoudnessPanelTest, HoverTextsFollowThePointerAndEndOnExit)
{
    applyLayout (panel, Layout::immersiveLive);
    mouse.enter (inRow (Row::peakOut));
    mouse.move (inRow (Row::reference, 20.0f));
    mouse.move (inRow (Row::reference, 30.0f)); // every move reports, not only a change of row
    mouse.move (inRow (Row::lfePeak));
    mouse.move (inRow (Row::match));
    mouse.move ({ 100.0f, 378.0f }); // below the last row
    mouse.exit();
    // The TRIM knob and its number are children; over them the panel hears through its listener.
    const auto overKnob = juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 20.0f, 38.0f }, {},
                                            juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                            &panel.trimSlider, &panel.trimSlider, juce::Time::getCurrentTime(),
                                            { 20.0f, 38.0f }, juce::Time::getCurrentTime(), 0, false);
    // The event's position is in the slider's coordinates: y 38 there is 116 + 2 + 38 = 156 in the
    // panel, within the band of the row below TRIM. The trim text is expected all the same, so the
    // component under the pointer decides and not the position.
    panel.mouseEnter (overKnob);
    panel.mouseMove (overKnob);

    // One entry per event in the order sent: the enter, five moves, the exit, and the two events
    // over the knob. A point below the last row and the exit both report an empty text, which
    // clears what was shown.
    const juce::StringArray expected {
        juce::String::fromUTF8 ("Sample peak max \xe2\x80\x94 where the signal is landing"),
        "Measurement reference for LUFS and TP: current layout or 5.1 folddown for Atmos delivery",
        "Measurement reference for LUFS and TP: current layout or 5.1 folddown for Atmos delivery",
        "LFE channel sample peak. LFE bypasses the skyhook and is not stabilised; this is for monitoring only. "
        "Click row to reset.",
        // What the row shows: input minus output integrated loudness.
        juce::String::fromUTF8 ("Loudness difference \xe2\x80\x94 input minus output integrated"),
        "",
        "",
        juce::String::fromUTF8 ("Final output trim \xe2\x80\x94 use available headroom or pull down for delivery"),
        juce::String::fromUTF8 ("Final output trim \xe2\x80\x94 use available headroom or pull down for delivery"),
    };
    EXPECT_EQ (hoverTexts, expected);
    EXPECT_EQ (LoudnessPanelModel::labelText (Row::match), juce::String::fromUTF8 ("MATCH \xe2\x96\xb3"));
}

// Stereo and 7.1.4 with fold-down measuring, in both phosphors, with a signal's worth of readouts;
// the images are kept for a person to look at.
TEST_F (LoudnessPanelTest, SnapshotsOfStereoAndImmersiveInBothThemes)
{
    panel.setPeakOut (-1.2f);
    panel.setCorrelation (0.82f);
    panel.setGrSlow (-2.1f);
    panel.setGrFast (-3.4f);
    panel.setGrMax (-5.0f);
    panel.setTrimPeak (-1.0f);
    panel.setTruePeak (-0.8f);
    panel.setIntegrated (-14.2f);
    panel.setLoudnessAdded (-1.3f);
    panel.setShortTerm (-13.9f);
    panel.setMomentary (-12.5f);
    panel.setLoudnessRange (6.3f);
    panel.setPlr (13.4f);
    panel.setLfePeak (-2.0f);
    panel.setFoldDownTruePeak (-1.1f);

    for (const auto mode : { PhosphorThemeType::amber, PhosphorThemeType::green })
        for (const auto layout : { Layout::stereo, Layout::immersiveFoldDown })
        {
            // Theme, look and feel, then layout: all three are in place before the paint, and the
            // readouts set above are kept through both changes.
            theme.setThemeType (mode);
            lookAndFeel.applyTheme();
            applyLayout (panel, layout);
            const auto name = juce::String (mode == PhosphorThemeType::green ? "green" : "amber") + "-" +
                              (layout == Layout::stereo ? "stereo" : "7.1.4");
            SCOPED_TRACE (name);
            const auto image = paint (2.0f);
            KnobTestSupport::saveSnapshot (image, "loudness-panel-" + name);

            // GR SLOW's bar: 2.1 of 6 dB filled from its left edge (W − 122).
            const auto ySlow = panel.getRowLayout().rowY (Row::grSlow);
            // The samples are 2 and 25 units into the bar, which starts at 200 - 122 = 78. A fill
            // of 2.1 / 6 = 35 percent covers the first and must end before the second.
            EXPECT_EQ (image.getPixelAt (2 * 78 + 4, 2 * (ySlow + 11)), theme.getColour (0.7f));
            EXPECT_EQ (image.getPixelAt (2 * 78 + 50, 2 * (ySlow + 11)), theme.getBackgroundColour());
            // The LUFS-I number in its emphasis colour.
            const auto yI = panel.getRowLayout().rowY (Row::integrated);
            // x 140 to 196 in units, the value side of the row, so the label cannot supply the
            // brightest pixel.
            EXPECT_TRUE (looksLike (brightestPixel (image, { 280, 2 * yI, 112, 44 }), theme.getColour (0.85f), 8));
            // The TRIM knob's mark drawn in its fixed colour.
            const auto mark = TrimKnobLookAndFeel::coloursFor (mode).mark;
            // The slider's bounds are relative to the trim knob, so the knob's position is added
            // first and the sum doubled for scale 2: (4, 118, 40, 40) becomes (8, 236, 80, 80).
            const auto knob = (panel.trimSlider.getBoundsInParent() + panel.trimKnob.getPosition()) * 2;
            EXPECT_TRUE (looksLike (brightestPixel (image, knob), mark, 24));
        }
}
