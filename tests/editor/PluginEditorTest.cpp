/*
 * Opens the editor over a processor built by EditorFixture and checks what reaches the screen and
 * what goes back into the stored state. Stored EXTRA entries decide the window width on opening,
 * and closing writes the size back. Sections keep design-unit bounds and are scaled by a
 * transform, so tests compare both views. No message loop turns between two steps, so a test
 * dispatches pending messages or calls timerCallback itself before it checks a result that arrives
 * later.
 */
#include "EditorFixture.h"
#include "KnobTestSupport.h"
#include "MPresetManagerProbe.h"
#include "PluginEditorProbe.h"

#include "engine/StoredValues.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace
{
// getBoundsInParent applies the section's transform, which getBounds leaves out. At width 1560 the
// controls row has bounds 10, 429, 760, 84 but covers 20, 858, 1520, 168 in its parent.
juce::Rectangle<int> boundsInWindow (juce::Component& section)
{
    return section.getBoundsInParent();
}

// Takes the host's place as listener: it counts the processor's change notices and keeps the flags
// of the last one, while parameter movements are ignored.
struct HostDisplayListener final : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        ++calls;
        last = details;
    }
    int calls = 0;
    ChangeDetails last;
};
} // namespace

TEST (PluginEditor, TheProcessorOpensThePluginWindow)
{
    EditorFixture fixture;
    // createEditor hands ownership to the caller. The pointer is declared after the fixture, so
    // the editor is destroyed while its processor still exists.
    std::unique_ptr<juce::AudioProcessorEditor> editor (fixture.processor->createEditor());
    EXPECT_NE (dynamic_cast<PluginEditor*> (editor.get()), nullptr);
    EXPECT_TRUE (editor->isResizable());
}

TEST (PluginEditor, OpensAtTheStoredWidth)
{
    struct Case
    {
        std::optional<juce::var> storedWidth;
        int width, height;
    };
    // The height follows from the width at 577 / 780, rounded: 1170 gives 865.5 and so 866, 1000
    // gives 739.74 and so 740. Zero and negative widths fall back to 780, and text counts like a
    // number because a reloaded state holds text.
    const Case cases[] = {
        { std::nullopt, 780, 577 },      { juce::var (1170), 1170, 866 },  { juce::var ("1170"), 1170, 866 },
        { juce::var (0), 780, 577 },     { juce::var (-40), 780, 577 },    { juce::var ("-1"), 780, 577 },
        { juce::var (1000), 1000, 740 }, { juce::var (1560), 1560, 1154 },
    };

    for (const auto& c : cases)
    {
        EditorFixture fixture;
        if (c.storedWidth)
            fixture.setExtra (*c.storedWidth, Q58Ids::Extra::windowWidth);
        else
            fixture.removeExtra (Q58Ids::Extra::windowWidth);
        // The height is never read back.
        fixture.setExtra (123, Q58Ids::Extra::windowHeight);

        const auto& editor = fixture.open();
        const auto what = c.storedWidth ? c.storedWidth->toString() : juce::String ("none");
        EXPECT_EQ (editor.getWidth(), c.width) << what;
        EXPECT_EQ (editor.getHeight(), c.height) << what;
    }
}

TEST (PluginEditor, SectionsSitAtTheirDesignRectanglesScaledByWidth)
{
    // At base height 577 the sections stack with gaps of 4, 4, 4 and 2 units: 8 + 34 + 4 = 46, 46
    // + 379 + 4 = 429, and so on down to 571, which leaves 6 units below.
    const auto layout = EditorLayout::forBaseHeight (577);
    EXPECT_EQ (layout.headerBar, juce::Rectangle<int> (10, 8, 760, 34));
    EXPECT_EQ (layout.meteringRegion, juce::Rectangle<int> (10, 46, 760, 379));
    EXPECT_EQ (layout.controlsRow, juce::Rectangle<int> (10, 429, 760, 84));
    EXPECT_EQ (layout.utilityRow, juce::Rectangle<int> (10, 517, 760, 30));
    EXPECT_EQ (layout.tooltipStrip, juce::Rectangle<int> (10, 549, 760, 22));
    EXPECT_EQ (layout.versionWindow, juce::Rectangle<int> (117, 135, 546, 284));

    EXPECT_EQ (EditorLayout::presetManagerBounds (780, 577), juce::Rectangle<int> (140, 12, 468, 323));
    // These bounds are in window pixels and are worked out for each size, so doubling the window
    // turns y from 12 into 25, not 24.
    EXPECT_EQ (EditorLayout::presetManagerBounds (1560, 1154), juce::Rectangle<int> (280, 25, 936, 646));

    EditorFixture fixture;
    auto& editor = fixture.open();
    PluginEditorProbe probe (editor);
    struct Placed
    {
        juce::Component& section;
        juce::Rectangle<int> design;
    };
    const Placed sections[] = { { probe.meteringRegion(), layout.meteringRegion },
                                { probe.controlsRow(), layout.controlsRow },
                                { probe.utilityRow(), layout.utilityRow },
                                { probe.tooltipStrip(), layout.tooltipStrip } };

    ASSERT_EQ (editor.getWidth(), 780);
    for (const auto& placed : sections)
        EXPECT_EQ (boundsInWindow (placed.section), placed.design);

    editor.setSize (1560, 1154);
    for (const auto& placed : sections)
    {
        EXPECT_EQ (placed.section.getBounds(), placed.design) << "laid out in design units";
        EXPECT_EQ (boundsInWindow (placed.section), placed.design * 2);
    }
    // Contents keep their design-unit layout: a knob column is 760 / 6 units wide at any size, and
    // the meters share the region as 80, gap 8, 464, gap 8, 200.
    EXPECT_EQ (probe.controlsRow().ceilingKnob.getBounds(), juce::Rectangle<int> (630, 0, 126, 84));
    auto& region = probe.meteringRegion();
    EXPECT_EQ (region.inputMeter.getBounds(), juce::Rectangle<int> (0, 0, 80, 379));
    EXPECT_EQ (region.grStrip.getBounds(), juce::Rectangle<int> (88, 0, 464, 379));
    EXPECT_EQ (region.loudnessPanel.getBounds(), juce::Rectangle<int> (560, 0, 200, 379));
    // The TRIM row of the panel, row 5 of a stereo layout.
    EXPECT_EQ (editor.getLocalArea (&probe.trimKnob(), probe.trimKnob().getLocalBounds()),
               juce::Rectangle<int> (570, 162, 200, 44) * 2);

    editor.setSize (1170, 866);
    for (const auto& placed : sections)
    {
        // At scale 1.5 some edges fall between pixels, such as 379 * 1.5 = 568.5, so the transform
        // itself is compared here instead of whole-number window bounds.
        EXPECT_EQ (placed.section.getTransform(), juce::AffineTransform::scale (1.5f));
        EXPECT_EQ (placed.section.getBounds(), placed.design);
    }
}

TEST (PluginEditor, ResizingKeepsTheAspectAndTheLimits)
{
    EditorFixture fixture;
    auto& editor = fixture.open();
    auto* constrainer = editor.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 780.0 / 577.0);
    // The limits are 0.8 and 2 times the base size; 577 * 0.8 = 461.6 is rounded to 462.
    EXPECT_EQ (constrainer->getMinimumWidth(), 624);
    EXPECT_EQ (constrainer->getMinimumHeight(), 462);
    EXPECT_EQ (constrainer->getMaximumWidth(), 1560);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1154);

    // Requests as a host or the corner resizer makes them: too wide, too tall, too small, too big.
    const juce::Rectangle<int> requests[] = {
        { 0, 0, 1200, 600 }, { 0, 0, 900, 1100 }, { 0, 0, 300, 200 }, { 0, 0, 4000, 3000 }, { 0, 0, 1000, 740 }
    };
    for (const auto& request : requests)
    {
        editor.setBoundsConstrained (request);
        const auto w = editor.getWidth();
        const auto h = editor.getHeight();
        EXPECT_GE (w, 624) << request.toString();
        EXPECT_LE (w, 1560) << request.toString();
        EXPECT_GE (h, 462) << request.toString();
        EXPECT_LE (h, 1154) << request.toString();
        // Whole pixels cannot hold the ratio exactly: one pixel of width moves it by 1 / h, one of
        // height by about 1.35 / h. 1000 by 740 is off by about 0.0005, well inside 2 / 740 =
        // 0.0027.
        EXPECT_NEAR ((double)w / (double)h, 780.0 / 577.0, 2.0 / h) << request.toString();
    }
}

TEST (PluginEditor, WindowSizeIsStoredOnCloseAndRestoredFromTheSavedState)
{
    EditorFixture fixture;
    fixture.open().setSize (1000, 740);
    fixture.close();
    EXPECT_EQ ((int)fixture.getExtra (Q58Ids::Extra::windowWidth), 1000);
    EXPECT_EQ ((int)fixture.getExtra (Q58Ids::Extra::windowHeight), 740);

    fixture.reloadFromSavedState();
    // Proves that the reload turned the number into text, so the reopening below has to convert it
    // back.
    EXPECT_TRUE (fixture.getExtra (Q58Ids::Extra::windowWidth).isString());
    const auto& reopened = fixture.open();
    EXPECT_EQ (reopened.getWidth(), 1000);
    EXPECT_EQ (reopened.getHeight(), 740);
}

TEST (PluginEditor, HoverTextReachesTheHelpStrip)
{
    EditorFixture fixture;
    PluginEditorProbe probe (fixture.open());
    // The bytes e2 80 94 are the UTF-8 form of the dash, so the literal needs fromUTF8;
    // juce::String expects plain ASCII from a bare char pointer.
    const auto defaultLine = juce::String::fromUTF8 ("Q58 Dravo \xe2\x80\x94 master-bus stabilization limiter");
    EXPECT_EQ (probe.tooltipStrip().getText(), defaultLine);

    probe.showHoverText ("Look-ahead");
    EXPECT_EQ (probe.tooltipStrip().getText(), "Look-ahead");
    probe.showHoverText ({});
    EXPECT_EQ (probe.tooltipStrip().getText(), defaultLine);

    // The pointer entering and leaving a knob, as its peer reports it.
    for (auto* knob : probe.controlsRow().knobs)
    {
        // Made by hand because no real pointer moves in a test. The knob is both the event
        // component and the originating one, and its handlers are called directly.
        const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0.0f, 0.0f, 0.0f,
                                  0.0f, knob, knob, juce::Time(), {}, juce::Time(), 0, false);
        knob->mouseEnter (e);
        EXPECT_EQ (probe.tooltipStrip().getText(), knob->getHoverText());
        EXPECT_FALSE (knob->getHoverText().isEmpty());
        knob->mouseExit (e);
        EXPECT_EQ (probe.tooltipStrip().getText(), defaultLine);
    }
}

TEST (PluginEditor, TabAndShiftTabRunThroughTheSevenValueLabels)
{
    EditorFixture fixture;
    PluginEditorProbe probe (fixture.open());
    auto& row = probe.controlsRow();
    std::vector<EditableValueLabel*> order;
    for (auto* knob : row.knobs)
        order.push_back (&knob->valueLabel);
    order.push_back (&probe.trimKnob().trimValueLabel);

    const auto press = [] (EditableValueLabel& label, bool shift)
    {
        // The key goes to the text editor that a label has while it is edited, so the label must
        // already be open. The ASSERT leaves just this lambda, not the test.
        auto* textEditor = label.getCurrentTextEditor();
        ASSERT_NE (textEditor, nullptr);
        const auto key = juce::KeyPress (
            juce::KeyPress::tabKey, shift ? juce::ModifierKeys::shiftModifier : juce::ModifierKeys::noModifiers, 0);
        EXPECT_TRUE (textEditor->keyPressed (key));
        // Runs whatever the key press has queued before the next label is looked at.
        KnobTestSupport::dispatchPendingMessages();
    };
    const auto editing = [&order]
    {
        // Yields the index of the open label, or -1 when none or more than one is open, so an
        // index check also proves that the previous label has closed.
        int index = -1, open = 0;
        for (size_t i = 0; i < order.size(); ++i)
            if (order[i]->isBeingEdited())
            {
                index = (int)i;
                ++open;
            }
        return open == 1 ? index : -1;
    };

    // GAIN → COMPOSURE → … → CEILING → TRIM → GAIN.
    order.front()->showEditor();
    for (int step = 1; step <= 7; ++step)
    {
        press (*order[(size_t)editing()], false);
        // Step 6 reaches index 6, TRIM, and step 7 gives 7 % 7 = 0, back at GAIN.
        EXPECT_EQ (editing(), step % 7) << "Tab number " << step;
    }
    // Shift-Tab from GAIN wraps to TRIM, then back to CEILING.
    press (*order.front(), true);
    EXPECT_EQ (editing(), 6);
    press (*order[6], true);
    EXPECT_EQ (editing(), 5);
    // Passing true discards the text, so the last editor closes without changing CEILING.
    order[5]->hideEditor (true);
}

TEST (PluginEditor, TrimKnobFollowsTheTrimParameter)
{
    EditorFixture fixture;
    PluginEditorProbe probe (fixture.open());
    auto& trim = probe.trimKnob();
    EXPECT_DOUBLE_EQ (trim.trimSlider.getValue(), 0.0);

    ProcessorFixture::setParameter (*fixture.processor, Q58Ids::trim, -2.5f);
    KnobTestSupport::dispatchPendingMessages();
    EXPECT_NEAR (trim.trimSlider.getValue(), -2.5, 1.0e-6);
    EXPECT_EQ (trim.trimValueLabel.getText(), "-2.5");

    // The other direction: a synchronous notification runs the slider's listeners inside the call,
    // so the parameter can be read at once.
    trim.trimSlider.setValue (4.0, juce::sendNotificationSync);
    auto* parameter = fixture.processor->valueTreeState.getParameter (Q58Ids::trim);
    EXPECT_NEAR (parameter->convertFrom0to1 (parameter->getValue()), 4.0f, 1.0e-4f);
}

TEST (PluginEditor, PaintsTheThemeAtBothEndsOfTheSizeRange)
{
    EditorFixture fixture;
    auto& editor = fixture.open();
    PluginEditorProbe probe (editor);
    EXPECT_TRUE (editor.isOpaque());

    for (auto mode : { PhosphorThemeType::amber, PhosphorThemeType::green })
    {
        probe.applyThemeType (mode);
        auto& theme = probe.theme();
        for (int width : { 780, 1560 })
        {
            editor.setSize (width, EditorLayout::heightForWidth (width));
            const auto image = fixture.paint();
            const auto name = juce::String ("editor-") + juce::String (width) +
                              (mode == PhosphorThemeType::green ? "-green" : "-amber");
            KnobTestSupport::saveSnapshot (image, name);
            const float s = (float)width / 780.0f;
            // Takes design units and cuts to a pixel. The half unit aims at the middle of a
            // one-unit rule: 429.5 reads row 429 at scale 1 and row 859 at scale 2, where the rule
            // covers 858 and 859.
            const auto at = [&] (float x, float y) { return image.getPixelAt ((int)(x * s), (int)(y * s)); };

            EXPECT_EQ (at (3, 3), theme.getBackgroundColour()) << name;
            // The controls row's top rule and the help strip's rule, both at 0.18.
            EXPECT_TRUE (KnobTestSupport::looksLike (at (400, 429.5f), theme.getColour (0.18f))) << name;
            EXPECT_TRUE (KnobTestSupport::looksLike (at (400, 549.5f), theme.getColour (0.18f))) << name;
            // The GAIN dial's centre (the hub) and the TRIM knob's centre dot.
            const auto gainDial = probe.controlsRow().gainKnob.slider.getBounds().toFloat().getCentre() +
                                  juce::Point<float> (10.0f, 429.0f);
            // The slider's centre is relative to the GAIN knob, which starts at the row's origin,
            // so adding 10, 429 gives window units.
            EXPECT_TRUE (KnobTestSupport::looksLike (at (gainDial.x, gainDial.y), theme.getColour (0.85f))) << name;
        }
    }
}

TEST (PluginEditor, AboutOverlayShowsABlurredSnapshotWithTheSectionsHidden)
{
    EditorFixture fixture;
    auto& editor = fixture.open();
    PluginEditorProbe probe (editor);

    // The help strip's rule is a one-unit line: sharp before, spread out by the blur after.
    const auto sharp = fixture.paint();
    const auto ruleColour = sharp.getPixelAt (400, 549);
    // Both checks guard the blur comparison: the rule has to differ from the background, and the
    // row two pixels higher has to be plain background, or the later changes would prove nothing.
    ASSERT_NE (ruleColour, juce::Colour (0xFF0A0500));
    ASSERT_EQ (sharp.getPixelAt (400, 547), juce::Colour (0xFF0A0500));

    probe.showAboutBox();
    EXPECT_TRUE (probe.isAboutBoxUp());
    for (auto* section : probe.mainSections())
        EXPECT_FALSE (section->isVisible());

    const auto& backdrop = probe.backdrop();
    ASSERT_TRUE (backdrop.isValid());
    EXPECT_EQ (backdrop.getBounds(), editor.getLocalBounds());
    const auto blurredRule = backdrop.getPixelAt (400, 549);
    const auto blurredAbove = backdrop.getPixelAt (400, 547);
    // Blurring spreads the rule's light, so its own row gets darker and the row above gets
    // brighter. Plain dimming would pass the first check but not the second.
    EXPECT_LT (blurredRule.getGreen(), ruleColour.getGreen());
    EXPECT_GT (blurredAbove.getGreen(), juce::Colour (0xFF0A0500).getGreen());

    // While the box is up the window shows the backdrop darkened by 0x232323 at 0.2.
    const auto overlay = fixture.paint();
    KnobTestSupport::saveSnapshot (overlay, "editor-780-about-overlay");
    // Overlaying at 0.2 leaves 0.8 of the backdrop and adds 0.2 * 35 = 7, since 0x23 is 35: a
    // channel of 50 would come out at 47. One step of difference is allowed for rounding.
    const auto expected = blurredRule.overlaidWith (juce::Colour (0xFF232323).withAlpha (0.2f));
    EXPECT_NEAR (overlay.getPixelAt (400, 549).getGreen(), expected.getGreen(), 1);
    EXPECT_NEAR (overlay.getPixelAt (400, 549).getRed(), expected.getRed(), 1);

    // The timer keeps the sections hidden while the box is up and brings them back after it closed.
    editor.timerCallback (PluginEditor::refreshTimer);
    EXPECT_FALSE (probe.mainSections().front()->isVisible());
    probe.closeAboutBox();
    editor.timerCallback (PluginEditor::refreshTimer);
    for (auto* section : probe.mainSections())
        EXPECT_TRUE (section->isVisible());
    // The exact colour of the first picture is back, so neither the backdrop nor the darkening is
    // painted any more.
    EXPECT_EQ (fixture.paint().getPixelAt (400, 549), ruleColour);
}

TEST (PluginEditor, TimerAsksTheHostToRefreshItsDisplayWhenPending)
{
    struct Case
    {
        int pending, expectedCalls, pendingAfter;
    };
    // 0 asks for nothing, 1 sends one notice and is cleared, 2 sends one notice too but stays at
    // 2. Each case gets its own processor, so no count or flag carries over.
    for (const auto& c : { Case { 0, 0, 0 }, Case { 1, 1, 0 }, Case { 2, 1, 2 } })
    {
        EditorFixture fixture;
        auto& editor = fixture.open();
        HostDisplayListener listener;
        fixture.processor->addListener (&listener);
        fixture.processor->hostDisplayUpdatePending = c.pending;

        editor.timerCallback (PluginEditor::refreshTimer);
        EXPECT_EQ (listener.calls, c.expectedCalls) << c.pending;
        EXPECT_EQ (fixture.processor->hostDisplayUpdatePending, c.pendingAfter) << c.pending;
        if (listener.calls > 0)
        {
            EXPECT_TRUE (listener.last.latencyChanged);
            EXPECT_TRUE (listener.last.parameterInfoChanged);
            EXPECT_TRUE (listener.last.programChanged);
            EXPECT_FALSE (listener.last.nonParameterStateChanged);
        }
        // Another timer's id does nothing.
        editor.timerCallback (3);
        // The case with 2 is the telling one: its flag is still up, so the timer id alone keeps
        // the count at 1.
        EXPECT_EQ (listener.calls, c.expectedCalls) << c.pending;
        fixture.processor->removeListener (&listener);
    }
}

// Menus, alerts and dialogs draw fonts that name no typeface; JUCE looks those up through its
// default look-and-feel, which must carry the phosphor font of the current theme.
TEST (PluginEditor, ThemeTypefaceReachesFontsThatNameNoTypeface)
{
    EditorFixture fixture;
    auto& editor = fixture.open();
    PluginEditorProbe probe (editor);
    // Builds a new font on each call, since a Font can keep the typeface it has once resolved and
    // would then miss a theme change.
    const auto unnamed = [] { return juce::Font (juce::FontOptions (15.0f)).getTypefacePtr()->getName(); };
    EXPECT_EQ (unnamed(), "VT323");

    probe.applyThemeType (PhosphorThemeType::green);
    EXPECT_EQ (unnamed(), "Share Tech Mono");
    auto& fallback = juce::LookAndFeel::getDefaultLookAndFeel();
    EXPECT_EQ (fallback.getPopupMenuFont().getTypefacePtr()->getName(), "Share Tech Mono");
    EXPECT_EQ (fallback.getAlertWindowMessageFont().getTypefacePtr()->getName(), "Share Tech Mono");
    EXPECT_EQ (editor.getLookAndFeel().findColour (juce::Label::textColourId), probe.theme().getColour (0.7f));

    probe.applyThemeType (PhosphorThemeType::amber);
    EXPECT_EQ (unnamed(), "VT323");
}

TEST (PluginEditor, IntensityOffsetIsClampedAndReachesTheLookAndFeel)
{
    EditorFixture fixture;
    auto& editor = fixture.open();
    PluginEditorProbe probe (editor);
    probe.applyIntensityOffset (3.0f);
    EXPECT_FLOAT_EQ (probe.theme().getIntensityOffset(), 1.0f);
    // Amber at offset 1 gives level 0.7 + 0.6 = 1.3, and at -0.5 it gives 0.7 - 0.6 = 0.1, so a
    // colour left over from the first offset would fail the second comparison.
    EXPECT_EQ (editor.getLookAndFeel().findColour (juce::Label::textColourId), probe.theme().getColour (0.7f));
    probe.applyIntensityOffset (-0.5f);
    EXPECT_FLOAT_EQ (probe.theme().getIntensityOffset(), -0.5f);
    EXPECT_EQ (editor.getLookAndFeel().findColour (juce::Label::textColourId), probe.theme().getColour (0.7f));
}

// After any project or preset load the stored switch is text; opening the window must keep it.
TEST (PluginEditor, OpeningKeepsTheStoredFoldDownMeasuringChoice)
{
    struct Case
    {
        std::optional<juce::var> stored;
        bool expectedOn;
    };
    // Digits as text, words as text and real booleans must read alike, and a missing entry counts
    // as off.
    const Case cases[] = { { juce::var ("1"), true },  { juce::var (true), true },   { juce::var ("true"), true },
                           { juce::var ("0"), false }, { juce::var (false), false }, { std::nullopt, false } };
    for (const auto& c : cases)
    {
        EditorFixture fixture;
        if (c.stored)
            fixture.setExtra (*c.stored, Q58Ids::Extra::meterReference51);
        const auto what = c.stored ? c.stored->toString() : juce::String ("none");
        fixture.open();
        // The entry is read after the opening, so an editor that wrote a different switch state
        // over it would be caught.
        EXPECT_EQ (isStoredSwitchOn (fixture.getExtra (Q58Ids::Extra::meterReference51)), c.expectedOn) << what;
    }

    // The whole road: switched on, saved, loaded into a new instance, opened.
    EditorFixture fixture;
    fixture.processor->setMeterReference51 (true);
    fixture.reloadFromSavedState();
    EXPECT_TRUE (fixture.getExtra (Q58Ids::Extra::meterReference51).isString());
    fixture.open();
    EXPECT_TRUE (isStoredSwitchOn (fixture.getExtra (Q58Ids::Extra::meterReference51)));
    // This second round trip starts from the value as the opened editor left it.
    fixture.reloadFromSavedState();
    fixture.open();
    EXPECT_TRUE (isStoredSwitchOn (fixture.getExtra (Q58Ids::Extra::meterReference51)));
}

TEST (PluginEditor, UnderAaxOnlyAFreshInstanceLoadsTheDefaultPresetOnOpening)
{
    EditorFixture fresh (juce::AudioProcessor::wrapperType_AAX);
    // The missing EXTRA child is what marks an instance as fresh; if one were already there, the
    // check after opening would prove nothing.
    ASSERT_FALSE (PluginProcessor::hasExtraChild (fresh.processor->valueTreeState));
    fresh.open();
    EXPECT_TRUE (PluginProcessor::hasExtraChild (fresh.processor->valueTreeState));
    EXPECT_EQ (fresh.getExtra (Q58Ids::Extra::presetName).toString(), "Default");

    // A state that already holds EXTRA entries is left as it is.
    EditorFixture restored (juce::AudioProcessor::wrapperType_AAX);
    // Writing one entry creates the EXTRA child before the window opens, so the default preset
    // must not replace the name.
    restored.setExtra ("Mastering\\Loud", Q58Ids::Extra::presetName);
    restored.open();
    EXPECT_EQ (restored.getExtra (Q58Ids::Extra::presetName).toString(), "Mastering\\Loud");
}

TEST (PluginEditor, SetDefaultSizeStoresTheSizeInTheDefaultPresetAndTheState)
{
    EditorFixture fixture;
    auto& editor = fixture.open();
    PluginEditorProbe probe (editor);
    HostDisplayListener listener;
    fixture.processor->addListener (&listener);

    editor.setSize (1000, 740);
    probe.setDefaultSize();
    EXPECT_EQ ((int)fixture.getExtra (Q58Ids::Extra::windowWidth), 1000);
    EXPECT_EQ ((int)fixture.getExtra (Q58Ids::Extra::windowHeight), 740);
    // setDefaultSize just raises the flag; the host hears of it when the timer runs, which the
    // single call counted below confirms.
    EXPECT_EQ (fixture.processor->hostDisplayUpdatePending, 1);

    // The timer makes the host refresh its display once.
    editor.timerCallback (PluginEditor::refreshTimer);
    EXPECT_EQ (fixture.processor->hostDisplayUpdatePending, 0);
    EXPECT_EQ (listener.calls, 1);
    EXPECT_TRUE (listener.last.latencyChanged);
    EXPECT_TRUE (listener.last.parameterInfoChanged);
    EXPECT_TRUE (listener.last.programChanged);
    fixture.processor->removeListener (&listener);

    // A new instance loads the Default preset and opens at that size.
    auto second = ProcessorFixture::makeProcessor();
    // The width is in the state before this instance has an editor, so it comes from the preset
    // the processor loaded, not from a window.
    EXPECT_EQ ((int)second->getExtraProperty (Q58Ids::Extra::windowWidth, Q58Ids::extraType.toString()), 1000);
    std::unique_ptr<juce::AudioProcessorEditor> secondEditor (second->createEditorIfNeeded());
    EXPECT_EQ (secondEditor->getBounds(), juce::Rectangle<int> (0, 0, 1000, 740));
    // createEditorIfNeeded made the processor remember this editor as its active one, so the
    // processor must be told before the pointer deletes it.
    second->editorBeingDeleted (secondEditor.get());
}

// A state the host restores while the window is open shows on the message thread's next turn,
// without a click: the preset name (and the file the arrows step from), the active slot and the
// copy direction, the strip's range. An EXTRA entry changed alone shows the same way.
TEST (PluginEditor, ARestoredStateShowsAtOnce)
{
    EditorFixture fixture;
    auto& processor = *fixture.processor;
    const auto setEntries = [&processor] (const juce::String& name, int range)
    {
        processor.setExtraProperty (name, Q58Ids::Extra::presetName, "EXTRA");
        processor.setExtraProperty (range, Q58Ids::Extra::grStripMaxRange, "EXTRA");
    };
    // Prepares a state that differs from the current one in everything checked: slot B, Bright and
    // -6 are saved, then slot A, Dark and -8 are made current. A part that failed to refresh would
    // keep its old value and be noticed.
    processor.abSlotManager.switchToB();
    setEntries ("Live\\Bright", -6);
    juce::MemoryBlock brightInB;
    processor.getStateInformation (brightInB);
    processor.abSlotManager.switchToA();
    setEntries ("Live\\Dark", -8);

    PluginEditorProbe probe (fixture.open());
    MPresetManagerProbe panel (probe.presetManager());
    auto& row = probe.utilityRow();
    auto& strip = probe.meteringRegion().grStrip;
    const auto shows = [&] (const char* name, bool slotA, int range)
    {
        EXPECT_EQ (panel.nameButton().getButtonText(), name);
        EXPECT_EQ (panel.currentPresetFile(),
                   processor.presetLibrary.presetsRoot.getChildFile ("Live").getChildFile (juce::String (name) + ".Q58Preset"));
        EXPECT_EQ (row.abToggle.showsA, slotA);
        // The bytes e2 86 92 are the UTF-8 arrow. The letter after it stands in a literal of its
        // own because A and B are hex digits and would be read as part of the escape before them.
        EXPECT_EQ (row.copyButton.getButtonText(), juce::String::fromUTF8 (slotA ? "A\xe2\x86\x92"
                                                                                   "B"
                                                                                 : "B\xe2\x86\x92"
                                                                                   "A"));
        EXPECT_EQ (strip.getRangeDb(), range);
    };
    shows ("Dark", true, -8);

    processor.setStateInformation (brightInB.getData(), (int)brightInB.getSize());
    // The window is compared after the queue has run, because the refresh is due on the next
    // message turn and not inside the restore call.
    KnobTestSupport::dispatchPendingMessages();
    shows ("Bright", false, -6);

    // No slot switch this time: name and range change, and the toggle has to stay on B.
    setEntries ("Live\\Dark", -12);
    KnobTestSupport::dispatchPendingMessages();
    shows ("Dark", false, -12);
}
