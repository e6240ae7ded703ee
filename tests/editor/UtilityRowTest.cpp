/*
 * Tests the utility row against a processor's parameters and its two A/B slots. Input goes in
 * through simulated clicks, direct parameter changes or hand-made mouse events; the outcome is
 * read from the slots, the live parameters, the buttons' states and pixels of the painted row.
 * Pixel checks take their positions from the components' own bounds, so they follow the layout.
 * The slider for the sky time is not a child of the row and is tested apart from it, both through
 * the row's callback and on its own.
 */
#include "KnobTestSupport.h"

#include "editor/UtilityRow.h"
#include "engine/ParameterIds.h"
#include "unit/ProcessorFixture.h"
#include "unit/TemporaryHome.h"

#include <gtest/gtest.h>

#include <thread>

using KnobTestSupport::dispatchPendingMessages;
using KnobTestSupport::HostView;
using KnobTestSupport::looksLike;
using KnobTestSupport::SimulatedMouse;

namespace
{
// The literal is split because a hex escape takes in all the hex digits that follow it. A and B
// are hex digits, so written together they would become part of the arrow's last byte.
const juce::String copyBToA = juce::String::fromUTF8 ("B\xe2\x86\x92"
                                                      "A");
const juce::String copyAToB = juce::String::fromUTF8 ("A\xe2\x86\x92"
                                                      "B");

// The row as the editor holds it, 760 × 30 units, on a processor made as a VST3 host makes it.
struct UtilityRowTest : ::testing::Test
{
    UtilityRowTest() { row.setBounds (0, 0, 760, 30); }

    // Press and release both land at the button's centre, which makes a full click. The simulated
    // mouse lives for this one click, so no press is carried over to the next.
    void click (juce::Button& button)
    {
        SimulatedMouse mouse (button);
        mouse.press (button.getLocalBounds().getCentre().toFloat(), juce::ModifierKeys::leftButtonModifier);
        mouse.release();
    }

    juce::RangedAudioParameter& parameter (const juce::String& id)
    {
        return *processor->valueTreeState.getParameter (id);
    }

    float liveValue (const juce::String& id)
    {
        auto& p = parameter (id);
        return p.convertFrom0to1 (p.getValue());
    }

    // Reads a number from a slot's snapshot, where a parameter is a child found by its id
    // property. An id that is absent gives an invalid child and so 0, which cannot be told from a
    // stored 0.
    static float storedValue (const juce::ValueTree& slot, const juce::String& id)
    {
        return (float)slot.getChildWithProperty ("id", id).getProperty ("value");
    }

    // The row and its buttons painted at one pixel per unit.
    juce::Image draw() { return KnobTestSupport::render (row); }

    juce::MouseEvent eventOn (juce::Component& component) { return KnobTestSupport::eventOn (component); }

    // The order of the members matters. The temporary home exists before the processor is made and
    // outlasts it, slots refers into the processor, and the row, built on all of these, comes last
    // and is destroyed first.
    TemporaryHome home;
    std::unique_ptr<PluginProcessor> processor = ProcessorFixture::makeProcessor();
    AbSlotManager& slots = processor->abSlotManager;
    PhosphorTheme theme;
    UtilityRow row { theme, processor->valueTreeState, slots };
};

// A point well inside a button's fill, clear of its frame and text, in row coordinates.
juce::Point<int> fillPoint (const juce::Component& button, int dx = 4)
{
    return button.getPosition() + juce::Point<int> (dx, 4);
}

// How many pixels of an area stand clearly off the background.
int countDrawn (const juce::Image& image, juce::Rectangle<int> area, juce::Colour background)
{
    int drawn = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            drawn += std::abs (p.getRed() - background.getRed()) + std::abs (p.getGreen() - background.getGreen()) +
                                 std::abs (p.getBlue() - background.getBlue()) >
                             60
                         ? 1
                         : 0;
        }
    return drawn;
}

// The centre of the modified-slot dot.
juce::Point<int> dotCentre (const UtilityRow& row)
{
    return row.getModifiedDotBounds().getCentre().toInt();
}
} // namespace

TEST_F (UtilityRowTest, PiecesSitInTheirPlacesAndNeverGetNegativeSizes)
{
    // The right-hand pair is placed from the right edge: BYPASS ends at 759, one unit short of it,
    // and MATCH ends at 673, 8 units before BYPASS begins.
    EXPECT_EQ (row.abToggle.getBounds(), juce::Rectangle<int> (7, 1, 56, 28));
    EXPECT_EQ (row.copyButton.getBounds(), juce::Rectangle<int> (67, 1, 48, 28));
    EXPECT_EQ (row.matchButton.getBounds(), juce::Rectangle<int> (585, 1, 88, 28));
    EXPECT_EQ (row.bypassButton.getBounds(), juce::Rectangle<int> (681, 1, 78, 28));
    EXPECT_EQ (row.getModifiedDotBounds(), juce::Rectangle<float> (117.0f, 13.0f, 4.0f, 4.0f));

    // 150 wide: the left pieces fit, BYPASS gets what is left and MATCH nothing.
    row.setSize (150, 30);
    EXPECT_EQ (row.copyButton.getBounds(), juce::Rectangle<int> (67, 1, 48, 28));
    EXPECT_EQ (row.bypassButton.getBounds(), juce::Rectangle<int> (123, 1, 26, 28));
    EXPECT_EQ (row.matchButton.getBounds(), juce::Rectangle<int> (123, 1, 0, 28));

    // A row 30 high gives buttons 28 high, so heights 0 and 1 are where taking off two units would
    // go negative. The widths run through every size at which the pieces run out of room one after
    // another.
    for (const int h : { 0, 1, 2, 30 })
        for (int w = 0; w <= 800; ++w)
        {
            row.setSize (w, h);
            for (const juce::Component* button :
                 { (juce::Component*)&row.abToggle, (juce::Component*)&row.copyButton,
                   (juce::Component*)&row.matchButton, (juce::Component*)&row.bypassButton })
            {
                ASSERT_GE (button->getWidth(), 0) << w << " x " << h;
                ASSERT_GE (button->getHeight(), 0) << w << " x " << h;
            }
        }
}

TEST_F (UtilityRowTest, ToggleStoresTheSlotItLeavesAndTwoClicksReturn)
{
    // Changed while A is active, so 3.5 belongs to A. The click must store it there before B's
    // values, with a gain of 0, become the live ones.
    ProcessorFixture::setParameter (*processor, Q58Ids::gain, 3.5f);

    click (row.abToggle);
    EXPECT_FALSE (slots.currentSlotIsA);
    EXPECT_FALSE (row.abToggle.showsA);
    EXPECT_FALSE (row.abToggle.getToggleState());
    EXPECT_EQ (row.copyButton.getButtonText(), copyBToA);
    EXPECT_FLOAT_EQ (storedValue (slots.slotA, Q58Ids::gain), 3.5f);
    EXPECT_FLOAT_EQ (liveValue (Q58Ids::gain), 0.0f);

    // A different value on B shows that the way back stores B as well and does not simply leave
    // A's 3.5 in both slots.
    ProcessorFixture::setParameter (*processor, Q58Ids::gain, -2.0f);
    click (row.abToggle);
    EXPECT_TRUE (slots.currentSlotIsA);
    EXPECT_TRUE (row.abToggle.showsA);
    EXPECT_EQ (row.copyButton.getButtonText(), copyAToB);
    EXPECT_FLOAT_EQ (storedValue (slots.slotB, Q58Ids::gain), -2.0f);
    EXPECT_FLOAT_EQ (liveValue (Q58Ids::gain), 3.5f);
}

TEST_F (UtilityRowTest, CopyWhileBIsActiveOverwritesAAndLeavesTheToggle)
{
    click (row.abToggle);
    // The change is made live on B and not stored by a toggle first, so the copy has to take the
    // current values to A.
    ProcessorFixture::setParameter (*processor, Q58Ids::ceiling, -6.0f);

    click (row.copyButton);
    EXPECT_FALSE (slots.currentSlotIsA);
    EXPECT_FALSE (row.abToggle.showsA);
    EXPECT_EQ (row.copyButton.getButtonText(), copyBToA);
    EXPECT_FLOAT_EQ (storedValue (slots.slotA, Q58Ids::ceiling), -6.0f);
    EXPECT_FLOAT_EQ (liveValue (Q58Ids::ceiling), -6.0f);
}

TEST_F (UtilityRowTest, DotLightsWhileTheSlotsDiffer)
{
    const auto background = theme.getBackgroundColour();
    const auto dotColour = theme.getColour (0.85f);
    EXPECT_EQ (draw().getPixelAt (dotCentre (row).x, dotCentre (row).y), background);

    // The change is made on A and kept there by the toggle; B, now active, still has its old
    // value, so the slots differ.
    ProcessorFixture::setParameter (*processor, Q58Ids::grip, 80.0f);
    click (row.abToggle);
    EXPECT_TRUE (looksLike (draw().getPixelAt (dotCentre (row).x, dotCentre (row).y), dotColour));

    // The copy makes both slots the same again.
    click (row.copyButton);
    EXPECT_EQ (draw().getPixelAt (dotCentre (row).x, dotCentre (row).y), background);

    // A missing snapshot differs from a present one; two missing ones are alike.
    slots.slotB = {};
    EXPECT_TRUE (looksLike (draw().getPixelAt (dotCentre (row).x, dotCentre (row).y), dotColour));
    slots.slotA = {};
    EXPECT_EQ (draw().getPixelAt (dotCentre (row).x, dotCentre (row).y), background);
}

TEST_F (UtilityRowTest, SwitchesFollowTheirParametersBothWays)
{
    for (auto* target : { &row.bypassButton, &row.matchButton })
    {
        const auto& id = target == &row.bypassButton ? Q58Ids::bypass : Q58Ids::match;
        SCOPED_TRACE (id.toStdString());
        auto& p = parameter (id);
        EXPECT_FALSE (target->getToggleState());

        {
            HostView host (p);
            click (*target);
            EXPECT_TRUE (host.isOneGesture()) << host.describe();
            // Three events leave room for a single value change between the start and the end of
            // the gesture.
            EXPECT_EQ (host.events.size(), 3u) << host.describe();
        }
        EXPECT_TRUE (target->getToggleState());
        EXPECT_EQ (p.getValue(), 1.0f);

        {
            HostView host (p);
            click (*target);
            EXPECT_TRUE (host.isOneGesture()) << host.describe();
        }
        EXPECT_FALSE (target->getToggleState());
        EXPECT_EQ (p.getValue(), 0.0f);

        // Host automation arrives off the message thread; the button follows once it is handled.
        std::thread ([&p] { p.setValueNotifyingHost (1.0f); }).join();
        dispatchPendingMessages();
        EXPECT_TRUE (target->getToggleState());
        // Sent from the test's own thread, the change reaches the button at once, with no dispatch
        // in between.
        p.setValueNotifyingHost (0.0f);
        EXPECT_FALSE (target->getToggleState());
    }
}

TEST_F (UtilityRowTest, SwitchLightsWhileItsStateAndThePressDisagree)
{
    const auto lit = theme.getColour (0.85f);
    const auto dark = theme.getBackgroundColour();
    struct Case
    {
        bool on;
        bool held;
        bool lit;
    };
    // The fill is an exclusive or of the two flags: pressing a switch that is off lights it,
    // pressing one that is on darkens it, and so the press already shows the state that releasing
    // will bring.
    for (const auto c : { Case { false, false, false }, Case { false, true, true }, Case { true, false, true },
                          Case { true, true, false } })
    {
        SCOPED_TRACE (juce::String ("on ") + (c.on ? "1" : "0") + " held " + (c.held ? "1" : "0"));
        parameter (Q58Ids::bypass).setValueNotifyingHost (c.on ? 1.0f : 0.0f);
        // Sets the look of a held button without a click, so the parameter keeps the value just
        // given to it.
        row.bypassButton.setState (c.held ? juce::Button::buttonDown : juce::Button::buttonNormal);
        const auto pixel = draw().getPixelAt (fillPoint (row.bypassButton).x, fillPoint (row.bypassButton).y);
        EXPECT_TRUE (looksLike (pixel, c.lit ? lit : dark));
    }

    // The copy button toggles nothing: it lights only while held.
    const auto copyFill = fillPoint (row.copyButton);
    EXPECT_TRUE (looksLike (draw().getPixelAt (copyFill.x, copyFill.y), dark));
    row.copyButton.setState (juce::Button::buttonDown);
    EXPECT_TRUE (looksLike (draw().getPixelAt (copyFill.x, copyFill.y), lit));
}

TEST_F (UtilityRowTest, ToggleLightsTheSegmentOfTheActiveSlot)
{
    const auto lit = theme.getColour (0.85f);
    const auto dark = theme.getBackgroundColour();
    // One point lies near each end of the toggle, which is 56 wide at x = 7: a is at x = 10 in the
    // left segment and b at x = 59 in the right one.
    const auto a = fillPoint (row.abToggle, 3);
    const auto b = fillPoint (row.abToggle, row.abToggle.getWidth() - 4);

    auto image = draw();
    EXPECT_TRUE (looksLike (image.getPixelAt (a.x, a.y), lit));
    EXPECT_TRUE (looksLike (image.getPixelAt (b.x, b.y), dark));

    click (row.abToggle);
    image = draw();
    EXPECT_TRUE (looksLike (image.getPixelAt (a.x, a.y), dark));
    EXPECT_TRUE (looksLike (image.getPixelAt (b.x, b.y), lit));
}

TEST_F (UtilityRowTest, HoverTextsNameTheControlUnderThePointer)
{
    std::vector<juce::String> sent;
    row.onHoverText = [&sent] (const juce::String& text) { sent.push_back (text); };

    const std::vector<std::pair<juce::Component*, juce::String>> cases {
        { &row.abToggle, "Compare two settings without losing either" },
        { &row.copyButton, "Compare two settings without losing either" },
        { &row.matchButton, juce::String::fromUTF8 ("Equal-loudness BYPASS \xe2\x80\x94 flashes ~2 s while learning, "
                                                    "then holds compensation") },
        { &row.bypassButton, "Toggle plugin processing on/off" },
        { &row.skyTauSlider, "Sky reference smoothing time (prototyping parameter)" },
    };
    for (const auto& [component, text] : cases)
    {
        sent.clear();
        // The slider has no parent, so the row would not receive its mouse events and it is given
        // them directly. For the buttons the row's own handlers are called, with the button as the
        // event's component.
        if (component == &row.skyTauSlider)
        {
            row.skyTauSlider.mouseEnter (eventOn (*component));
            row.skyTauSlider.mouseExit (eventOn (*component));
        }
        else
        {
            row.mouseEnter (eventOn (*component));
            row.mouseExit (eventOn (*component));
        }
        // Exactly two messages are expected: the text on entering and an empty string on leaving,
        // which clears it.
        EXPECT_EQ (sent, (std::vector<juce::String> { text, {} }));
    }

    // Over the row's bare background no text is sent, not even an empty one.
    sent.clear();
    row.mouseEnter (eventOn (row));
    EXPECT_TRUE (sent.empty());
}

TEST_F (UtilityRowTest, SkyTauSliderIsWiredButKeptOffScreen)
{
    // An index of -1 means the slider is not a child of the row.
    EXPECT_EQ (row.getIndexOfChildComponent (&row.skyTauSlider), -1);
    EXPECT_EQ (row.skyTauSlider.getParentComponent(), nullptr);
    EXPECT_TRUE (row.skyTauSlider.getBounds().isEmpty());
    EXPECT_DOUBLE_EQ (row.skyTauSlider.slider.getValue(), 1.0);

    std::vector<float> changes;
    row.onSkyTauChange = [&changes] (float seconds) { changes.push_back (seconds); };

    // Values from outside are limited to 0.3 to 3 seconds and are not reported back, so setting
    // the slider from code cannot start a loop with its listener.
    row.setSkyTau (5.0f);
    EXPECT_DOUBLE_EQ (row.skyTauSlider.slider.getValue(), 3.0);
    row.setSkyTau (0.1f);
    EXPECT_DOUBLE_EQ (row.skyTauSlider.slider.getValue(), 0.3);
    EXPECT_TRUE (changes.empty());

    // A change with notification stands for the user's drag and is reported once.
    row.skyTauSlider.slider.setValue (2.0, juce::sendNotificationSync);
    EXPECT_EQ (changes, (std::vector<float> { 2.0f }));

    // Double-click returns to the default.
    EXPECT_TRUE (row.skyTauSlider.slider.isDoubleClickReturnEnabled());
    EXPECT_DOUBLE_EQ (row.skyTauSlider.slider.getDoubleClickReturnValue(), 1.0);
}

TEST (SkyTauSlider, SliderLeavesRoomForTheCaptionAndScaleAndNeverGoesNegative)
{
    PhosphorTheme theme;
    SkyTauSlider sky (theme, 1.0f);
    // The slider gets what is left after 14 units on the left and 18 on the right, 2 above and 16
    // below: 40 - 32 = 8 wide and 200 - 18 = 182 high. At 10 × 10 both differences are negative
    // and become 0.
    sky.setBounds (0, 0, 40, 200);
    EXPECT_EQ (sky.slider.getBounds(), juce::Rectangle<int> (14, 2, 8, 182));
    sky.setBounds (0, 0, 10, 10);
    EXPECT_EQ (sky.slider.getBounds(), juce::Rectangle<int> (14, 2, 0, 0));

    theme.setThemeType (PhosphorThemeType::green);
    EXPECT_EQ (sky.slider.findColour (juce::Slider::thumbColourId), theme.getColour (0.7f));
    EXPECT_EQ (sky.slider.findColour (juce::Slider::trackColourId), theme.getColour (0.18f));
}

TEST (UtilityRowFlash, OpacityPulsesAtTwoHertzBetweenFourTenthsAndFull)
{
    // Two pulses a second make a period of 500 ms around a middle of 0.7 × 255 = 178.5. The peak
    // falls at 125 ms and the trough, 0.4 × 255 = 102, at 375 ms; 625 ms is the first peak one
    // period later. The middle may round either way.
    const auto alphaAt = [] (double ms) { return (int)UtilityRow::PhosphorButton::flashAlphaAt (ms); };
    EXPECT_NEAR (alphaAt (0.0), 178.5, 0.5);
    EXPECT_EQ (alphaAt (125.0), 255);
    EXPECT_NEAR (alphaAt (250.0), 178.5, 0.5);
    EXPECT_EQ (alphaAt (375.0), 102);
    EXPECT_EQ (alphaAt (625.0), 255);
}

// The row as the editor shows it at 780 pixels wide, with A and with B active, in both phosphors;
// the images are kept for a person to look at.
TEST_F (UtilityRowTest, SnapshotsWithAAndBActiveInBothThemes)
{
    SkyTauSlider sky (theme, 1.0f);
    sky.setBounds (0, 0, 60, 160);
    sky.setValue (2.4f);

    for (const auto mode : { PhosphorThemeType::amber, PhosphorThemeType::green })
    {
        const juce::String modeName = mode == PhosphorThemeType::green ? "green" : "amber";
        theme.setThemeType (mode);
        const auto lit = theme.getColour (0.85f);

        // Each pass relies on starting with A active and BYPASS off. The two clicks after the B
        // picture bring that back for the second theme.
        ASSERT_TRUE (slots.currentSlotIsA);
        // Drawn at two pixels per unit, so the sample points below are doubled.
        auto image = KnobTestSupport::render (row, 2.0f);
        KnobTestSupport::saveSnapshot (image, "utility-row-" + modeName + "-a");
        EXPECT_TRUE (
            looksLike (image.getPixelAt (2 * fillPoint (row.abToggle, 3).x, 2 * fillPoint (row.abToggle).y), lit));

        // B active with the slots differing and BYPASS on.
        ProcessorFixture::setParameter (*processor, Q58Ids::energy, 70.0f);
        click (row.abToggle);
        click (row.bypassButton);
        image = KnobTestSupport::render (row, 2.0f);
        KnobTestSupport::saveSnapshot (image, "utility-row-" + modeName + "-b");
        // The dot's centre at (119, 15) in the row is pixel (238, 30) here.
        EXPECT_TRUE (looksLike (image.getPixelAt (2 * dotCentre (row).x, 2 * dotCentre (row).y), lit));
        EXPECT_TRUE (
            looksLike (image.getPixelAt (2 * fillPoint (row.bypassButton).x, 2 * fillPoint (row.bypassButton).y), lit));

        click (row.bypassButton);
        click (row.abToggle);

        // The slider paints no background of its own: drawn on the editor's.
        juce::Image skyImage (juce::Image::ARGB, 3 * sky.getWidth(), 3 * sky.getHeight(), true);
        {
            juce::Graphics g (skyImage);
            // The fill comes before the scaling is added, so it covers the whole image in pixels
            // while the slider is drawn in its own units.
            g.fillAll (theme.getBackgroundColour());
            g.addTransform (juce::AffineTransform::scale (3.0f));
            sky.paintEntireComponent (g, false);
        }
        KnobTestSupport::saveSnapshot (skyImage, "sky-tau-slider-" + modeName);
        // At 60 wide the slider's area ends at x = 42, which leaves the last 18 units for the
        // scale and the first 14 for the caption checked next.
        EXPECT_GT (countDrawn (skyImage, { 3 * 42, 3 * 2, 3 * 18, 3 * 10 }, theme.getBackgroundColour()), 5)
            << "the scale's top end";
        EXPECT_GT (countDrawn (skyImage, { 0, 3 * 50, 3 * 14, 3 * 60 }, theme.getBackgroundColour()), 5)
            << "the caption";
    }
}
