/*
 * Drives the six knobs of the controls row the way a host and a user would, and checks the dial,
 * the readout, the parameter and the events the host hears. The fixture builds a fresh processor,
 * theme and row for each test, and the row's knobs are tied to the processor's parameters. Values
 * enter as host automation, typed text, drags, wheel steps or clicks, and are read back in plain
 * units. A HostView is created only after the starting value is set, so that it records nothing
 * but the user's action. Nothing runs a message loop here, so queued work is done when a test
 * calls dispatchPendingMessages.
 */
#include "KnobTestSupport.h"

#include "editor/ControlsRow.h"
#include "editor/PhosphorLookAndFeel.h"
#include "engine/ParameterIds.h"
#include "unit/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <thread>

using KnobTestSupport::dispatchPendingMessages;
using KnobTestSupport::HostView;
using KnobTestSupport::SimulatedMouse;

namespace
{
// The members' order matters: the row holds on to the theme and the processor's parameter tree, so
// it is declared last and destroyed first.
struct ControlsRowTest : ::testing::Test
{
    // Gives the knobs their layout, without which dials and readouts would have no size to click
    // or edit. Six columns of 126 units take 756 of the 760.
    ControlsRowTest() { row.setBounds (0, 0, 760, 84); }

    juce::RangedAudioParameter& parameter (const juce::String& id)
    {
        return *processor->valueTreeState.getParameter (id);
    }

    // A parameter holds its value as 0 to 1, so it is converted back through its range: on a
    // linear 0 to 100 range, 0.5 reads as 50.
    float plainValue (const juce::String& id)
    {
        auto& p = parameter (id);
        return p.convertFrom0to1 (p.getValue());
    }

    void setPlainValue (const juce::String& id, float value) { ProcessorFixture::setParameter (*processor, id, value); }

    // Opens the readout's editor, replaces its text and finishes with the key, as a user would.
    static void typeInto (EditableValueLabel& label, const juce::String& text,
                          const juce::KeyPress& finish = juce::KeyPress (juce::KeyPress::returnKey))
    {
        label.showEditor();
        auto* editor = label.getCurrentTextEditor();
        // A fatal assertion leaves this helper only; the calling test goes on and reports its own
        // checks as well.
        ASSERT_NE (editor, nullptr);
        // No change message: without a window the editor has no focus, and a label commits a
        // change of an unfocused editor's text at once.
        editor->setText (text, false);
        // The key goes straight to the editor because nothing has keyboard focus. Return commits
        // the text and escape drops it; messages queued by either are run before the caller looks
        // at the result.
        editor->keyPressed (finish);
        dispatchPendingMessages();
    }

    std::unique_ptr<PluginProcessor> processor = ProcessorFixture::makeProcessor();
    PhosphorTheme theme;
    ControlsRow row { theme, processor->valueTreeState };
};

// In the slider's own coordinates, since the simulated mouse hands its events to the slider: the
// middle of a 55 by 55 dial, in whole units, is (27, 27).
juce::Point<float> dialCentre (const PhosphorKnob& knob)
{
    return knob.slider.getLocalBounds().getCentre().toFloat();
}
} // namespace

TEST_F (ControlsRowTest, SixKnobsInOrderFollowTheirParameters)
{
    struct Case
    {
        const char* caption;
        juce::String id;
        const char* atDefault;
        float hostValue;
        const char* atHostValue;
    };
    // The host values also pin the rounding of the readouts: 51.5 shows as 52, 49.9 as 50 and 12.3
    // as 12, while the two dB knobs keep one decimal.
    const Case cases[] = {
        { "GAIN", Q58Ids::gain, "0.0 dB", -3.5f, "-3.5 dB" },
        { "COMPOSURE", Q58Ids::composure, "50", 51.5f, "52" },
        { "GRIP", Q58Ids::grip, "50", 49.9f, "50" },
        { "ENERGY", Q58Ids::energy, "50", 12.3f, "12" },
        { "FORESIGHT", Q58Ids::foresight, "50", 100.0f, "100" },
        { "CEILING", Q58Ids::ceiling, "-1.0 dB", -0.1f, "-0.1 dB" },
    };

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto& c = cases[i];
        // The table is matched to the row by index, so a change in the order of row.knobs fails
        // here on the caption.
        auto& knob = *row.knobs[i];
        SCOPED_TRACE (c.caption);
        EXPECT_EQ (knob.getCaption(), c.caption);
        EXPECT_EQ (knob.valueLabel.getText(), c.atDefault);
        EXPECT_EQ (knob.slider.getMinimum(), parameter (c.id).getNormalisableRange().start);
        EXPECT_EQ (knob.slider.getMaximum(), parameter (c.id).getNormalisableRange().end);
        EXPECT_FALSE (knob.getHoverText().isEmpty());

        // Host automation on the message thread moves the dial and the readout at once.
        setPlainValue (c.id, c.hostValue);
        // The value has been through a normalised float on its way to the slider, so it is
        // compared with a small margin rather than exactly.
        EXPECT_NEAR (knob.slider.getValue(), c.hostValue, 1.0e-4);
        EXPECT_EQ (knob.valueLabel.getText(), c.atHostValue);
        // A changed value alone must not highlight a readout; 0.7 is its normal intensity.
        EXPECT_EQ (knob.valueLabel.findColour (juce::Label::textColourId), theme.getColour (0.7f));
    }

    EXPECT_EQ (row.gainKnob.getHoverText(), "Allowed gain for the engine to use while keeping the audio stabilized.");
    EXPECT_EQ (row.ceilingKnob.getHoverText(),
               juce::String::fromUTF8 ("Final true-peak output limit \xe2\x80\x94 output should land at this value"));
}

TEST_F (ControlsRowTest, AutomationFromAnotherThreadReachesTheKnobOnTheMessageThread)
{
    // The join makes sure the parameter has changed before the first check. The readout must still
    // show -1.0 dB then, because components may be touched on the message thread only; the queued
    // update moves it once the messages are run.
    std::thread host ([this] { setPlainValue (Q58Ids::ceiling, -6.0f); });
    host.join();
    EXPECT_EQ (row.ceilingKnob.valueLabel.getText(), "-1.0 dB");

    dispatchPendingMessages();
    EXPECT_NEAR (row.ceilingKnob.slider.getValue(), -6.0, 1.0e-4);
    EXPECT_EQ (row.ceilingKnob.valueLabel.getText(), "-6.0 dB");
}

TEST_F (ControlsRowTest, ColumnsDialsAndReadoutsSitInDesignUnits)
{
    for (int i = 0; i < 6; ++i)
    {
        auto& knob = *row.knobs[(size_t)i];
        EXPECT_EQ (knob.getBounds(), juce::Rectangle<int> (i * 126, 0, 126, 84));
        EXPECT_EQ (knob.slider.getBounds(), juce::Rectangle<int> (35, 0, 55, 55));
        // The readout is centred in its column, 28 + 70 / 2 = 63, and ends at y 88, four units
        // below the knob's own 84.
        EXPECT_EQ (knob.valueLabel.getBounds(), juce::Rectangle<int> (28, 66, 70, 22));
        // Units of travel for the full range; the drag test derives its expected values from it.
        EXPECT_EQ (knob.slider.getMouseDragSensitivity(), 88);
    }
}

// The editor's resize limits lay it out first at its minimum width, 624 pixels; the row sits in
// design units under a scale, so its readouts keep their design size at any window width.
TEST_F (ControlsRowTest, ReadoutSizeDoesNotDependOnTheWindowWidthAtFirstLayout)
{
    juce::Component window;
    auto standalone = std::make_unique<ControlsRow> (theme, processor->valueTreeState);
    window.addAndMakeVisible (*standalone);
    // The scales are 0.8, 1 and 2. The bounds set below are in units before the transform, so they
    // are the same at each width, and the readouts' bounds have to be as well.
    for (const int width : { 624, 780, 1560 })
    {
        window.setSize (width, juce::roundToInt (width * 577.0 / 780.0));
        standalone->setTransform (juce::AffineTransform::scale ((float)width / 780.0f));
        standalone->setBounds (10, 429, 760, 84);
        for (auto* knob : standalone->knobs)
            EXPECT_EQ (knob->valueLabel.getBounds(), juce::Rectangle<int> (28, 66, 70, 22)) << width;
    }
}

TEST_F (ControlsRowTest, TypedValuesReachTheParameterAsOneHostGesture)
{
    struct Case
    {
        PhosphorKnob& knob;
        juce::String id;
        // Differs from the expected result in each case, because a commit that changes nothing
        // sends the host no gesture to check.
        float start;
        const char* typed;
        float expected;
        const char* readout;
    };
    // The typed texts cover a unit suffix, values beyond either end (-30 stops at -24, 150 at
    // 100), text without a number, which counts as 0, and rounding to steps of 0.1, where 33.33 is
    // stored as 33.3 and shown as 33. A gain of -0.04 rounds to zero and must read 0.0 without a
    // minus.
    const Case cases[] = {
        { row.gainKnob, Q58Ids::gain, 0.0f, "3 dB", 3.0f, "+3.0 dB" },
        { row.ceilingKnob, Q58Ids::ceiling, -1.0f, "-30", -24.0f, "-24.0 dB" },
        { row.composureKnob, Q58Ids::composure, 50.0f, "letters", 0.0f, "0" },
        { row.energyKnob, Q58Ids::energy, 50.0f, "150", 100.0f, "100" },
        { row.foresightKnob, Q58Ids::foresight, 50.0f, "33.33", 33.3f, "33" },
        { row.gainKnob, Q58Ids::gain, 5.0f, "nan", 0.0f, "0.0 dB" },
        { row.gainKnob, Q58Ids::gain, 2.0f, "-0.04", 0.0f, "0.0 dB" },
        { row.gripKnob, Q58Ids::grip, 50.0f, "-inf", 0.0f, "0" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        setPlainValue (c.id, c.start);
        // Created after the start value is set, otherwise that change would come before the
        // gesture's begin and isOneGesture would fail.
        HostView host (parameter (c.id));

        typeInto (c.knob.valueLabel, c.typed);

        EXPECT_FALSE (c.knob.valueLabel.isBeingEdited());
        EXPECT_NEAR (plainValue (c.id), c.expected, 1.0e-4);
        EXPECT_EQ (c.knob.valueLabel.getText(), c.readout);
        EXPECT_TRUE (host.isOneGesture()) << host.describe();
    }
}

TEST_F (ControlsRowTest, TypingTheCurrentValueOrEscapeLeavesTheParameterAlone)
{
    setPlainValue (Q58Ids::gain, 3.0f);
    // One listener spans both edits: neither the unchanged 3 nor the cancelled 7 may send
    // anything, not even an empty begin and end.
    HostView host (parameter (Q58Ids::gain));

    typeInto (row.gainKnob.valueLabel, "3");
    EXPECT_EQ (row.gainKnob.valueLabel.getText(), "+3.0 dB");

    typeInto (row.gainKnob.valueLabel, "7", juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_FALSE (row.gainKnob.valueLabel.isBeingEdited());
    EXPECT_EQ (row.gainKnob.valueLabel.getText(), "+3.0 dB");

    EXPECT_FLOAT_EQ (plainValue (Q58Ids::gain), 3.0f);
    EXPECT_TRUE (host.events.empty());
}

TEST_F (ControlsRowTest, EditorOpensWithTheNumberAloneAllSelectedInTheEditingColours)
{
    setPlainValue (Q58Ids::gain, 3.5f);
    row.gainKnob.valueLabel.showEditor();
    auto* editor = row.gainKnob.valueLabel.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getText(), "+3.5");
    // The unit is left out of the editor, so "+3.5" is four characters and the selection runs from
    // 0 to 4; typing then replaces the whole number.
    EXPECT_EQ (editor->getHighlightedRegion(), juce::Range<int> (0, 4));

    const auto editing = theme.getColour (0.85f);
    EXPECT_EQ (editor->findColour (juce::TextEditor::textColourId), editing);
    EXPECT_EQ (editor->findColour (juce::TextEditor::backgroundColourId), theme.getBackgroundColour().brighter (0.06f));
    EXPECT_EQ (editor->findColour (juce::TextEditor::highlightColourId), editing.withAlpha (0.3f));
    EXPECT_EQ (editor->findColour (juce::TextEditor::focusedOutlineColourId), juce::Colours::transparentBlack);
    EXPECT_EQ (editor->findColour (juce::CaretComponent::caretColourId), editing);
    // The font may not be taller than the box it is typed in, so the smaller of the two heights is
    // expected.
    EXPECT_EQ (editor->getFont().getHeight(), std::min (theme.getFont (12.0f).getHeight(), (float)editor->getHeight()));
    EXPECT_EQ (editor->getJustificationType(), juce::Justification (juce::Justification::centred));
    row.gainKnob.valueLabel.hideEditor (true);

    row.composureKnob.valueLabel.showEditor();
    ASSERT_NE (row.composureKnob.valueLabel.getCurrentTextEditor(), nullptr);
    EXPECT_EQ (row.composureKnob.valueLabel.getCurrentTextEditor()->getText(), "50");
    row.composureKnob.valueLabel.hideEditor (true);
}

// The box typed into lies inside its knob and below the caption, which stays readable, and is at
// least as tall as the typed line, in both themes; the readout itself keeps its place.
TEST_F (ControlsRowTest, ValueEditorBoxFitsItsTextInsideTheKnobClearOfTheCaption)
{
    for (const auto mode : { PhosphorThemeType::amber, PhosphorThemeType::green })
    {
        // The row lives through the theme change, so the second round also covers knobs that were
        // laid out under the first theme.
        theme.setThemeType (mode);
        for (auto* knob : row.knobs)
        {
            SCOPED_TRACE (knob->getCaption() + (mode == PhosphorThemeType::green ? " green" : " amber"));
            EXPECT_EQ (knob->valueLabel.getBounds(),
                       PhosphorKnob::valueLabelBoundsFor (knob->getWidth(), knob->getHeight()));

            knob->valueLabel.showEditor();
            auto* editor = knob->valueLabel.getCurrentTextEditor();
            ASSERT_NE (editor, nullptr);
            // The editor sits inside the label, so its box is brought into the knob's coordinates
            // before it is compared with the caption and the knob.
            const auto box = knob->getLocalArea (editor, editor->getLocalBounds());
            const auto caption = PhosphorKnob::captionRowFor (knob->getWidth(), knob->getHeight());

            // The readout's own bounds reach y 88 in a knob 84 high, so an editor that simply
            // filled them would fail here.
            EXPECT_TRUE (knob->getLocalBounds().contains (box)) << box.toString();
            EXPECT_GE ((float)box.getY(), caption.getBottom()) << box.toString();
            EXPECT_GT (box.getHeight(), 0);
            EXPECT_LE (editor->getFont().getHeight(), (float)box.getHeight());
            // Text may shrink to fit the lower box, but not below three quarters of the normal
            // value font.
            EXPECT_GE (editor->getFont().getHeight(),
                       0.75f * theme.getFont (PhosphorKnob::valueFontHeight).getHeight());
            knob->valueLabel.hideEditor (true);
        }
    }
}

TEST_F (ControlsRowTest, DragMovesTheValueByDistanceAsOneHostGesture)
{
    auto& knob = row.gainKnob;
    HostView host (parameter (Q58Ids::gain));
    SimulatedMouse mouse (knob.slider);
    const auto centre = dialCentre (knob);

    // 88 units for the full range: a quarter of it right, then an eighth up.
    mouse.press (centre, juce::ModifierKeys::leftButtonModifier);
    mouse.dragTo (centre.translated (22.0f, 0.0f));
    EXPECT_NEAR (plainValue (Q58Ids::gain), 6.0f, 1.0e-4);
    // Positions are measured from the centre, so this keeps the 22 units to the right and adds 11
    // upward (y grows downward). The gain's range is 24 dB: 22 / 88 of it is 6 dB and 11 / 88 is 3
    // dB, together 9.
    mouse.dragTo (centre.translated (22.0f, -11.0f));
    mouse.release();

    EXPECT_NEAR (plainValue (Q58Ids::gain), 9.0f, 1.0e-4);
    EXPECT_EQ (knob.valueLabel.getText(), "+9.0 dB");
    EXPECT_TRUE (host.isOneGesture());
}

TEST_F (ControlsRowTest, CtrlOrRightButtonDragsAdjustFinely)
{
    auto& knob = row.composureKnob;
    const auto centre = dialCentre (knob);

    // Forty steps of 10 units: a plain drag runs into the end of the range, a fine one moves
    // 40 × 0.2 × 0.01 × (1 + sin (1.65 π)) of it (velocity sensitivity 0.01, offset 0.1).
    const auto dragForty = [&] (juce::ModifierKeys mods)
    {
        // Each drag starts from 50 again, and before the listener is created, so the runs do not
        // build on each other.
        setPlainValue (Q58Ids::composure, 50.0f);
        HostView host (parameter (Q58Ids::composure));
        SimulatedMouse mouse (knob.slider);
        mouse.press (centre, mods);
        for (int i = 1; i <= 40; ++i)
            mouse.dragTo (centre.translated (10.0f * (float)i, 0.0f));
        mouse.release();
        EXPECT_TRUE (host.isOneGesture());
        return plainValue (Q58Ids::composure);
    };

    // The sine is about -0.891, so the fine drag moves 8 × 0.109 = 0.87 and ends near 50.87.
    // Values snap to 0.1, hence the margin of half a step and a little. The plain drag covers 400
    // / 88, more than four full ranges, and stops at 100.
    const auto fine =
        50.0f + 40.0f * 100.0f * 0.2f * 0.01f * (1.0f + std::sin (juce::MathConstants<float>::pi * 1.65f));
    EXPECT_NEAR (dragForty (juce::ModifierKeys::leftButtonModifier), 100.0f, 1.0e-4);
    EXPECT_NEAR (dragForty (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier), fine, 0.051);
    EXPECT_NEAR (dragForty (juce::ModifierKeys::rightButtonModifier), fine, 0.051);
    // The swap key is chosen again on every press: a plain left drag after a right one is coarse.
    EXPECT_NEAR (dragForty (juce::ModifierKeys::leftButtonModifier), 100.0f, 1.0e-4);
}

TEST_F (ControlsRowTest, ScrollAndDoubleClickAreOneHostGestureEach)
{
    struct Case
    {
        PhosphorKnob& knob;
        juce::String id;
        float wheel;
        float afterWheel;
    };
    // A wheel step moves 0.15 of the range per unit of delta, at least one step of 0.1.
    const Case cases[] = {
        { row.gainKnob, Q58Ids::gain, 0.1f, 0.4f },
        { row.ceilingKnob, Q58Ids::ceiling, -0.1f, -1.4f },
        { row.gainKnob, Q58Ids::gain, 0.001f, 0.1f },
        { row.energyKnob, Q58Ids::energy, 0.1f, 51.5f },
    };

    for (const auto& c : cases)
    {
        auto& p = parameter (c.id);
        const auto defaultValue = p.convertFrom0to1 (p.getDefaultValue());
        setPlainValue (c.id, defaultValue);
        SimulatedMouse mouse (c.knob.slider);
        {
            // Each action gets a listener of its own, because two gestures heard by one would not
            // pass as a single gesture.
            HostView host (p);
            mouse.wheel (dialCentre (c.knob), c.wheel);
            EXPECT_NEAR (plainValue (c.id), c.afterWheel, 1.0e-4) << c.wheel;
            EXPECT_TRUE (host.isOneGesture());
        }
        {
            HostView host (p);
            // The wheel has just moved the value off its default, so the double click has a change
            // to send.
            mouse.doubleClick (dialCentre (c.knob));
            EXPECT_NEAR (plainValue (c.id), defaultValue, 1.0e-4);
            EXPECT_TRUE (host.isOneGesture());
        }
    }

    // Alt-click returns to the default too.
    setPlainValue (Q58Ids::ceiling, -9.0f);
    SimulatedMouse mouse (row.ceilingKnob.slider);
    mouse.press (dialCentre (row.ceilingKnob),
                 juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
    mouse.release();
    EXPECT_NEAR (plainValue (Q58Ids::ceiling), -1.0f, 1.0e-4);
}

TEST_F (ControlsRowTest, GainReadoutLightsUpWhileGripWorksInEitherTheme)
{
    auto& label = row.gainKnob.valueLabel;
    row.gainKnob.setGripActive (true);
    // The highlight is a fixed colour for each phosphor rather than an intensity of the theme. It
    // has to survive a theme change and a new value, and end only when setGripActive is told
    // false.
    EXPECT_EQ (label.findColour (juce::Label::textColourId), juce::Colour (0xFFFFE0A0));

    theme.setThemeType (PhosphorThemeType::green);
    EXPECT_EQ (label.findColour (juce::Label::textColourId), juce::Colour (0xFFDFFFE0));
    setPlainValue (Q58Ids::gain, 1.0f);
    EXPECT_EQ (label.findColour (juce::Label::textColourId), juce::Colour (0xFFDFFFE0));

    row.gainKnob.setGripActive (false);
    EXPECT_EQ (label.findColour (juce::Label::textColourId), theme.getColour (0.7f));
    EXPECT_EQ (row.composureKnob.valueLabel.findColour (juce::Label::textColourId), theme.getColour (0.7f));
    EXPECT_EQ (label.getFont().getHeight(), theme.getFont (12.0f).getHeight());
}

TEST_F (ControlsRowTest, HoverHookReachesEveryKnob)
{
    juce::StringArray shown;
    row.setOnHoverText ([&] (const juce::String& text) { shown.add (text); });

    for (auto* knob : row.knobs)
    {
        // The handlers are called directly with a hand-made event, as no real pointer is over the
        // row.
        const auto e = juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0.0f, 0.0f,
                                         0.0f, 0.0f, knob, knob, juce::Time(), {}, juce::Time(), 0, false);
        knob->mouseEnter (e);
        knob->mouseExit (e);
    }

    // Six knobs give two reports each, the text on entering and an empty one on leaving, so even
    // indices hold texts and odd ones are empty. The count is fatal because the loop indexes the
    // list.
    ASSERT_EQ (shown.size(), 12);
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ (shown[2 * i], row.knobs[(size_t)i]->getHoverText());
        EXPECT_TRUE (shown[2 * i + 1].isEmpty());
    }
}
