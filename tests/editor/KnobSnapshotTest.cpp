/*
 * Draws the controls row and the trim knob offscreen and checks pixels of the result, so a
 * caption, readout, icon or mark that fails to appear breaks a test without a window. Each test
 * builds a processor, a theme and a look and feel, then loops over both phosphors and scales 1 and
 * 2. A render is saved as a PNG first and checked afterwards, so the image is there to look at
 * even when a check fails. The checks pass an area in design units to inspect, which turns it into
 * pixels, and showsColour then judges the counts with a margin that depends on the scale.
 */
#include "KnobTestSupport.h"

#include "editor/ControlsRow.h"
#include "editor/PhosphorLookAndFeel.h"
#include "editor/TrimKnob.h"
#include "engine/ParameterIds.h"
#include "unit/ProcessorFixture.h"

#include <gtest/gtest.h>

using KnobTestSupport::looksLike;

namespace
{
// What the area (in design units, drawn at the scale) shows: how many pixels stand clearly off
// the background, and how close its pixel nearest to a colour comes (largest channel difference).
struct AreaContent
{
    int lit = 0;
    // 255 is the largest difference a channel can have, so an area without pixels keeps it and
    // fails in showsColour.
    int nearest = 255;
};

// The area must already be relative to the component that was rendered, not to a child of it;
// callers add the child's position first.
AreaContent inspect (const juce::Image& image, juce::Rectangle<int> area, float scale, juce::Colour background,
                     juce::Colour colour)
{
    // The largest of the three channel differences, with alpha ignored: (10, 20, 30) against (20,
    // 60, 35) gives 40.
    const auto difference = [] (juce::Colour a, juce::Colour b)
    {
        return std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                           std::abs (a.getBlue() - b.getBlue()) });
    };
    // The caption row (0, 59, 126, 7) becomes the pixels (0, 118, 252, 14) at scale 2.
    const auto pixels = area.toFloat().transformedBy (juce::AffineTransform::scale (scale)).toNearestInt();
    AreaContent content;
    for (int y = pixels.getY(); y < pixels.getBottom(); ++y)
        for (int x = pixels.getX(); x < pixels.getRight(); ++x)
        {
            const auto pixel = image.getPixelAt (x, y);
            content.lit += difference (pixel, background) > 48 ? 1 : 0;
            content.nearest = std::min (content.nearest, difference (pixel, colour));
        }
    return content;
}

// Thin strokes of a font at one pixel per unit rarely cover a whole pixel, so the nearest pixel
// comes within a wider margin at scale 1.
::testing::AssertionResult showsColour (const AreaContent& content, float scale)
{
    // Both conditions are needed: the count shows that something was drawn, at least six pixels of
    // it, and the nearest pixel shows that it has the right colour. A blank area fails on the
    // count even if the colour looked for is close to the background.
    if (content.lit > 5 && content.nearest <= (scale > 1.5f ? 10 : 24))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << content.lit << " pixels lit, nearest " << content.nearest;
}

juce::String modeName (PhosphorThemeType mode)
{
    return mode == PhosphorThemeType::green ? "green" : "amber";
}
} // namespace

// The row as the editor shows it at 780 and 1560 pixels wide, in both phosphors; the images are
// kept for a person to look at.
TEST (ControlsRowSnapshot, CaptionsReadoutsAndIconsDrawInBothThemesAndScales)
{
    auto processor = ProcessorFixture::makeProcessor();
    // Set before the row is built, so its knobs start from these values; with both, the readouts
    // have a sign and a decimal to draw.
    ProcessorFixture::setParameter (*processor, Q58Ids::gain, 3.5f);
    ProcessorFixture::setParameter (*processor, Q58Ids::ceiling, -24.0f);
    PhosphorTheme theme;
    PhosphorLookAndFeel lookAndFeel (theme);
    ControlsRow row (theme, processor->valueTreeState);
    row.setLookAndFeel (&lookAndFeel);
    row.setBounds (0, 0, 760, 84);
    row.foresightKnob.setHostTempo (120.0);

    for (const auto mode : { PhosphorThemeType::amber, PhosphorThemeType::green })
    {
        // The theme changes first and the look and feel takes it over next; both must happen
        // before the render, or the image mixes two phosphors.
        theme.setThemeType (mode);
        lookAndFeel.applyTheme();
        for (const float scale : { 1.0f, 2.0f })
        {
            SCOPED_TRACE (modeName (mode) + " x" + juce::String (scale));
            const auto image = KnobTestSupport::render (row, scale);
            // The number in the name is the window's width, 780 or 1560; the image is the row
            // alone, 760 or 1520 pixels wide.
            KnobTestSupport::saveSnapshot (image,
                                           "controls-row-" + modeName (mode) + "-" + juce::String ((int)(780 * scale)));

            // The row's top edge carries a faint line. The second sample, at (4, 40), lies left of
            // the first dial, which starts at x 35, and must be plain background.
            EXPECT_TRUE (looksLike (image.getPixelAt (juce::roundToInt (300 * scale), 0), theme.getColour (0.18f)));
            EXPECT_EQ (image.getPixelAt (juce::roundToInt (4 * scale), juce::roundToInt (40 * scale)),
                       theme.getBackgroundColour());

            for (auto* knob : row.knobs)
            {
                SCOPED_TRACE (knob->getCaption());
                const auto origin = knob->getPosition();
                // The label is laid out to y 88 in a knob 84 high, so (28, 66, 70, 22) is cut to
                // (28, 66, 70, 18); without the cut the area would run past the bottom of the
                // image.
                const auto readout = knob->valueLabel.getBounds().getIntersection (knob->getLocalBounds());
                // Seven units from y 59 end at 66, exactly where the readout starts, so readout
                // pixels cannot pass for the caption.
                const auto captionRow = juce::Rectangle<int> (0, 59, knob->getWidth(), 7);
                const auto background = theme.getBackgroundColour();
                EXPECT_TRUE (showsColour (inspect (image, readout + origin, scale, background,
                                                   knob->valueLabel.findColour (juce::Label::textColourId)),
                                          scale));
                EXPECT_TRUE (showsColour (
                    inspect (image, captionRow + origin, scale, background, theme.getColour (0.3f)), scale));
            }

            // Typing into the GAIN readout: the editor's own brighter background, no outline.
            auto& gainLabel = row.gainKnob.valueLabel;
            gainLabel.showEditor();
            const auto editing = KnobTestSupport::render (row, scale);
            auto* typing = gainLabel.getCurrentTextEditor();
            ASSERT_NE (typing, nullptr);
            // The box has to be measured while the editor exists: hideEditor deletes it, and
            // `typing` dangles from then on. The true passed there discards the text, so the gain
            // stays at 3.5.
            const auto typingBox = row.getLocalArea (typing, typing->getLocalBounds());
            gainLabel.hideEditor (true);
            KnobTestSupport::saveSnapshot (editing, "controls-row-editing-" + modeName (mode) + "-" +
                                                        juce::String ((int)(780 * scale)));
            // One unit in from the corner, away from the centred text. The offset is added before
            // scaling, so it is two pixels at scale 2.
            const auto inside = (typingBox.getTopLeft() + juce::Point<int> (1, 1)).toFloat() * scale;
            EXPECT_EQ (editing.getPixelAt ((int)inside.x, (int)inside.y), theme.getBackgroundColour().brighter (0.06f));

            const juce::Colour composureIcon (mode == PhosphorThemeType::green ? 0xFF2A9A2A : 0xFFA87618);
            // The second column, x 126 to 252, from the caption's top. It is checked in the image
            // taken before the editor opened.
            const juce::Rectangle<int> composureCaption (126, 59, 126, 12);
            EXPECT_TRUE (showsColour (
                inspect (image, composureCaption, scale, theme.getBackgroundColour(), composureIcon), scale));
        }
    }
    // Detached while both objects still exist, since JUCE expects no component to refer to a look
    // and feel that is being destroyed.
    row.setLookAndFeel (nullptr);
}

TEST (TrimKnobSnapshot, KnobAndNumberDrawInBothThemes)
{
    auto processor = ProcessorFixture::makeProcessor();
    PhosphorTheme theme;
    PhosphorLookAndFeel lookAndFeel (theme);
    TrimKnob knob (theme);
    // Declared after the knob so that it is destroyed first; a slider attachment must not outlive
    // its slider.
    juce::AudioProcessorValueTreeState::SliderAttachment attachment (processor->valueTreeState, Q58Ids::trim,
                                                                     knob.trimSlider);
    ProcessorFixture::setParameter (*processor, Q58Ids::trim, -2.5f);

    // On the panel's background, as in the loudness panel's TRIM row (246 units wide).
    juce::Component panel;
    // The knob gets the look and feel through its parent, so it is set and cleared on the panel
    // alone.
    panel.setLookAndFeel (&lookAndFeel);
    panel.setSize (246, TrimKnob::rowHeight);
    panel.addAndMakeVisible (knob);
    knob.setBounds (panel.getLocalBounds());

    for (const auto mode : { PhosphorThemeType::amber, PhosphorThemeType::green })
    {
        theme.setThemeType (mode);
        for (const float scale : { 1.0f, 2.0f })
        {
            SCOPED_TRACE (modeName (mode) + " x" + juce::String (scale));
            juce::Image image (juce::Image::ARGB, juce::roundToInt (246 * scale),
                               juce::roundToInt (TrimKnob::rowHeight * scale), true);
            {
                // The Graphics ends with this block, so all drawing has reached the image before
                // it is saved and read. The fill comes before the transform and covers the whole
                // image at either scale.
                juce::Graphics g (image);
                g.fillAll (theme.getBackgroundColour());
                g.addTransform (juce::AffineTransform::scale (scale));
                panel.paintEntireComponent (g, false);
            }
            KnobTestSupport::saveSnapshot (image, "trim-knob-" + modeName (mode) + "-x" + juce::String ((int)scale));

            const auto mark = TrimKnobLookAndFeel::coloursFor (mode).mark;
            const auto background = theme.getBackgroundColour();
            // getBounds is relative to the knob, which fills the panel from (0, 0), so no offset
            // is added here as it is for the row's knobs.
            EXPECT_TRUE (showsColour (inspect (image, knob.trimSlider.getBounds(), scale, background, mark), scale));
            EXPECT_TRUE (showsColour (
                inspect (image, knob.trimValueLabel.getBounds(), scale, background, theme.getColour (0.7f)), scale));
        }
    }
    panel.setLookAndFeel (nullptr);
}
