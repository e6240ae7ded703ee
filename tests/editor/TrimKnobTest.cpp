/*
 * Tests the trim row on a processor from the fixture, from its layout and angles through its
 * pixels to the parameter the host sees. The slider stands alone until attach() ties it to the
 * parameter, so the layout and drawing tests can set it without involving the processor. The last
 * test attaches it, then types into the label or sends simulated mouse input, and compares the
 * parameter's value, the label's text and the gesture HostView saw.
 */
#include "KnobTestSupport.h"

#include "editor/TrimKnob.h"
#include "engine/ParameterIds.h"
#include "unit/ProcessorFixture.h"

#include <gtest/gtest.h>

using KnobTestSupport::dispatchPendingMessages;
using KnobTestSupport::HostView;
using KnobTestSupport::looksLike;
using KnobTestSupport::SimulatedMouse;

namespace
{
// The TRIM knob as the editor wires it: attached to the trim parameter.
struct TrimKnobTest : ::testing::Test
{
    TrimKnobTest() { knob.setBounds (0, 0, 300, TrimKnob::rowHeight); }

    // The parameter holds a normalized 0 to 1 value; this converts it to decibels, so 0.5 on the
    // -6 to 6 range reads as 0.
    float trimValue()
    {
        auto& p = parameter();
        return p.convertFrom0to1 (p.getValue());
    }

    juce::RangedAudioParameter& parameter() { return *processor->valueTreeState.getParameter (Q58Ids::trim); }

    void attach()
    {
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
            processor->valueTreeState, Q58Ids::trim, knob.trimSlider);
    }

    // Goes through the label's own editor as a user would: open it, replace the text, press
    // Return. Pending messages are run before returning, so the caller can check the result at
    // once.
    void type (const juce::String& text)
    {
        knob.trimValueLabel.showEditor();
        auto* editor = knob.trimValueLabel.getCurrentTextEditor();
        // A fatal assertion in a helper returns from the helper alone; the calling test carries on
        // and fails at its own checks.
        ASSERT_NE (editor, nullptr);
        // No change message: without a window the editor has no focus, and a label commits a
        // change of an unfocused editor's text at once.
        editor->setText (text, false);
        editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        dispatchPendingMessages();
    }

    // The knob drawn alone at 112 × 112 (two pixels per unit of its 56-unit grid).
    juce::Image drawKnob()
    {
        // The slider is resized for the drawing and then put back, so a test can draw at any
        // moment without disturbing the row's layout or later mouse positions.
        juce::Slider& slider = knob.trimSlider;
        const auto bounds = slider.getBounds();
        slider.setBounds (0, 0, 112, 112);
        auto image = KnobTestSupport::render (slider);
        slider.setBounds (bounds);
        return image;
    }

    // Members are destroyed in reverse order: the attachment goes first, while the slider and the
    // parameter tree it connects still exist, and the knob goes before its theme.
    std::unique_ptr<PluginProcessor> processor = ProcessorFixture::makeProcessor();
    PhosphorTheme theme;
    TrimKnob knob { theme };
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
};

// A point of the 112-pixel drawing at an angle (degrees, clockwise from the top) on the value arc.
juce::Colour arcPixel (const juce::Image& image, float degrees)
{
    // At 45 degrees the point is 30.05 right of and above the centre, which rounds to pixel (87,
    // 27); at -45 degrees it is (27, 27).
    const auto a = juce::degreesToRadians (degrees);
    const juce::Point<float> centre (56.7f, 56.7f);
    const auto p = centre.getPointOnCircumference (42.5f, a);
    return image.getPixelAt (juce::roundToInt (p.x), juce::roundToInt (p.y));
}
} // namespace

TEST_F (TrimKnobTest, KnobAtTheLeftOfTheRowAndNumberInItsRightFifth)
{
    EXPECT_EQ (knob.trimSlider.getBounds(), juce::Rectangle<int> (4, 2, 40, 40));
    EXPECT_EQ (knob.trimValueLabel.getBounds(), juce::Rectangle<int> (240, 0, 60, 22));
    EXPECT_EQ (knob.trimSlider.getMouseDragSensitivity(), 80);
    EXPECT_EQ (knob.trimValueLabel.getText(), "0.0");
    EXPECT_EQ (knob.trimValueLabel.getFont().getHeight(), theme.getFont (14.0f).getHeight());
    EXPECT_EQ (knob.trimValueLabel.findColour (juce::Label::textColourId), theme.getColour (0.7f));
    EXPECT_FALSE (knob.trimSlider.getVelocityBasedMode());

    // Fonts and colours are set on the label itself, so the checks are repeated on the same knob
    // to show that a theme switch refreshes them.
    theme.setThemeType (PhosphorThemeType::green);
    EXPECT_EQ (knob.trimValueLabel.getFont().getHeight(), theme.getFont (14.0f).getHeight());
    EXPECT_EQ (knob.trimValueLabel.findColour (juce::Label::textColourId), theme.getColour (0.7f));
    EXPECT_EQ (knob.trimValueLabel.findColour (juce::Label::textWhenEditingColourId), theme.getColour (0.85f));
    EXPECT_EQ (knob.trimValueLabel.findColour (juce::Label::backgroundWhenEditingColourId),
               juce::Colour (0xFF020802).brighter (0.06f));
}

TEST_F (TrimKnobTest, PointerTurnsFromTheTopAndTheArcStartsHalfADegreeOut)
{
    struct Case
    {
        double db;
        float degrees;
        bool arc;
    };
    // 12 dB spread over 270 degrees is 22.5 degrees per dB, so 0.1 dB turns the pointer by 2.25
    // degrees, already enough for an arc.
    const Case cases[] = { { -6.0, -135.0f, true },
                           { -0.1, -2.25f, true },
                           { 0.0, 0.0f, false },
                           { 0.1, 2.25f, true },
                           { 6.0, 135.0f, true } };
    for (const auto& c : cases)
    {
        knob.trimSlider.setValue (c.db, juce::dontSendNotification);
        const auto degrees = TrimKnobLookAndFeel::pointerAngleDegrees (
            (float)knob.trimSlider.valueToProportionOfLength (knob.trimSlider.getValue()));
        EXPECT_NEAR (degrees, c.degrees, 1.0e-3) << c.db;
        EXPECT_EQ (TrimKnobLookAndFeel::drawsValueArc (degrees), c.arc) << c.db;
    }
    // The limit is exclusive: exactly half a degree draws no arc.
    EXPECT_FALSE (TrimKnobLookAndFeel::drawsValueArc (0.5f));
    EXPECT_TRUE (TrimKnobLookAndFeel::drawsValueArc (0.51f));
}

TEST_F (TrimKnobTest, DrawsInTheColoursOfTheCurrentPhosphorWithoutARebuild)
{
    // This pixel is expected lit at 0 dB and again at -6 dB below, so it does not depend on where
    // the pointer stands.
    const auto topMark = [] (const juce::Image& image) { return image.getPixelAt (56, 10); };

    knob.trimSlider.setValue (0.0, juce::dontSendNotification);
    const auto atZero = drawKnob();
    EXPECT_TRUE (looksLike (topMark (atZero), juce::Colour (255, 209, 129)));
    EXPECT_EQ (arcPixel (atZero, 45.0f).getAlpha(), 0);
    EXPECT_EQ (arcPixel (atZero, -45.0f).getAlpha(), 0);

    knob.trimSlider.setValue (6.0, juce::dontSendNotification);
    const auto atMax = drawKnob();
    // The arc grows from the top towards the value. At 6 dB it ends at 135 degrees, so 130 is just
    // inside its end and the left side stays empty.
    EXPECT_GT (arcPixel (atMax, 45.0f).getAlpha(), 200);
    EXPECT_GT (arcPixel (atMax, 130.0f).getAlpha(), 200);
    EXPECT_EQ (arcPixel (atMax, -45.0f).getAlpha(), 0);

    knob.trimSlider.setValue (-6.0, juce::dontSendNotification);
    const auto atMin = drawKnob();
    EXPECT_GT (arcPixel (atMin, -45.0f).getAlpha(), 200);
    EXPECT_EQ (arcPixel (atMin, 45.0f).getAlpha(), 0);

    theme.setThemeType (PhosphorThemeType::green);
    const auto green = drawKnob();
    EXPECT_TRUE (looksLike (topMark (green), juce::Colour (168, 240, 168)));
    EXPECT_GT (arcPixel (green, -45.0f).getGreen(), arcPixel (green, -45.0f).getRed());
}

TEST_F (TrimKnobTest, TypedNumbersAndDoubleClickReachTheTrimParameterAsOneGesture)
{
    attach();
    EXPECT_EQ (knob.trimValueLabel.getText(), "0.0");

    struct Case
    {
        const char* typed;
        const char* shown;
    };
    // A null shown value marks a number that may fall between two steps. The others check limiting
    // to 6 and -6, a unit after the number, no minus sign on zero, and 0 for text without a
    // number. The order matters: each entry moves the parameter away from where the one before
    // left it, so there is a change for the host to see.
    const Case cases[] = { { "2.55", nullptr }, { "9", "6.0" },    { "-2.5 dB", "-2.5" },
                           { "-0.04", "0.0" },  { "-30", "-6.0" }, { "letters", "0.0" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        // Done before HostView exists, so this change is not counted in the gesture checked below.
        if (c.shown == nullptr)
            ProcessorFixture::setParameter (*processor, Q58Ids::trim, 1.0f);
        HostView host (parameter());
        type (c.typed);

        // Whatever step the parameter lands on, the number shows exactly that.
        EXPECT_EQ (knob.trimValueLabel.getText(), juce::String (trimValue(), 1).replace ("-0.0", "0.0"));
        // Without a fixed text, the value may land on either neighbouring tenth: 2.5 and 2.6 are
        // both within 0.051 of 2.55.
        if (c.shown != nullptr)
            EXPECT_EQ (knob.trimValueLabel.getText(), c.shown);
        else
            EXPECT_NEAR (trimValue(), 2.55f, 0.051f);
        EXPECT_TRUE (host.isOneGesture()) << host.describe();
    }

    ProcessorFixture::setParameter (*processor, Q58Ids::trim, -2.5f);
    EXPECT_EQ (knob.trimValueLabel.getText(), "-2.5");
    knob.trimValueLabel.showEditor();
    ASSERT_NE (knob.trimValueLabel.getCurrentTextEditor(), nullptr);
    EXPECT_EQ (knob.trimValueLabel.getCurrentTextEditor()->getText(), "-2.5");
    // True discards the editor's contents, so nothing is committed here.
    knob.trimValueLabel.hideEditor (true);

    SimulatedMouse mouse (knob.trimSlider);
    {
        HostView host (parameter());
        mouse.doubleClick ({ 20.0f, 20.0f });
        EXPECT_FLOAT_EQ (trimValue(), 0.0f);
        EXPECT_TRUE (host.isOneGesture());
    }
    // Moves away from 0 again, otherwise the Alt-click reset could not be told from no reaction at
    // all.
    ProcessorFixture::setParameter (*processor, Q58Ids::trim, 4.0f);
    mouse.press ({ 20.0f, 20.0f }, juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
    mouse.release();
    EXPECT_FLOAT_EQ (trimValue(), 0.0f);
    EXPECT_EQ (knob.trimValueLabel.getText(), "0.0");

    // 80 units for the full range of 12 dB: 20 up is +3 dB.
    mouse.press ({ 20.0f, 20.0f }, juce::ModifierKeys::leftButtonModifier);
    // The drag starts from the 0 dB left by the Alt-click: 20 / 80 of 12 dB is 3 dB.
    mouse.dragTo ({ 20.0f, 0.0f });
    mouse.release();
    EXPECT_NEAR (trimValue(), 3.0f, 1.0e-4);
    EXPECT_EQ (knob.trimValueLabel.getText(), "3.0");
}
