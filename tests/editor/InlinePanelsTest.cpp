/*
 * Checks two inline panels, one that asks for a preset name and one that shows a message as a
 * question or a notice. A test builds a panel, drives it through its public members, then reads
 * back state, bounds or rendered pixels. Small helpers turn simulated mouse and key input into
 * clicks and editor commands, running the message queue where a callback is posted rather than
 * called directly. Panels are sized before they are clicked or rendered, because button bounds and
 * font heights follow from the size.
 */
#include "KnobTestSupport.h"
#include "PixelCountSupport.h"

#include "editor/PhosphorTheme.h"
#include "presets/SaveAsInlinePanel.h"
#include "presets/TreeEditorLAF.h"
#include "presets/WarningInlinePanel.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using KnobTestSupport::dispatchPendingMessages;
using KnobTestSupport::looksLike;
using KnobTestSupport::render;
using KnobTestSupport::SimulatedMouse;

namespace
{
const juce::String tick = juce::String (juce::CharPointer_UTF8 ("\xe2\x9c\x94"));
const juce::String cross = juce::String (juce::CharPointer_UTF8 ("\xe2\x9c\x98"));

// A JUCE button fires on release by default and checks that the pointer is still over it. Both
// halves are therefore needed, and the button must already have a non-empty size, so the panel has
// to be laid out first.
void click (juce::Button& button)
{
    SimulatedMouse mouse (button);
    mouse.press (button.getLocalBounds().getCentre().toFloat(),
                 juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
    mouse.release();
}

// The editor hands Return and Escape on through the message queue.
void press (juce::TextEditor& editor, int keyCode)
{
    editor.keyPressed (juce::KeyPress (keyCode));
    // The editor's callback is still queued when keyPressed() returns; without this call the
    // caller would compare results before the handler had run.
    dispatchPendingMessages();
}

// The look and feel is compared by address, so a button drawn by a different object of the same
// class fails here.
void expectButton (juce::ToggleButton& button, const juce::String& text, const juce::String& tooltip,
                   const LAFs::ButtonLAF& lookAndFeel)
{
    EXPECT_EQ (button.getButtonText(), text);
    EXPECT_EQ (button.getTooltip(), tooltip);
    EXPECT_EQ (&button.getLookAndFeel(), &lookAndFeel);
    EXPECT_EQ (lookAndFeel.getStyle(), LAFs::ButtonLAF::textStyle);
    // isVisible() reads the button's own flag and ignores its parents, which is why this passes
    // while the panel around it is still hidden.
    EXPECT_TRUE (button.isVisible());
}

int countPixels (const juce::Image& image, juce::Rectangle<int> within, juce::Colour colour)
{
    return PixelCountSupport::countPixels (image, within, [colour] (juce::Colour c) { return looksLike (c, colour); });
}

// Black, then 0xFF555555 at 0.3 over it.
const juce::Colour backdrop = juce::Colours::black.overlaidWith (juce::Colour (0xFF555555).withAlpha (0.3f));
} // namespace

TEST (SaveAsInlinePanel, StartsHiddenWithItsEditorAndTwoButtons)
{
    SaveAsInlinePanel panel;
    EXPECT_FALSE (panel.isVisible());
    EXPECT_TRUE (panel.nameEditor.isVisible());
    EXPECT_EQ (panel.nameEditor.getParentComponent(), &panel);
    EXPECT_EQ (panel.nameEditor.getTextToShowWhenEmpty(), "Preset name");
    expectButton (panel.confirmButton, tick, "Save", panel.confirmLookAndFeel);
    expectButton (panel.cancelButton, cross, "Cancel", panel.cancelLookAndFeel);
}

TEST (SaveAsInlinePanel, ShowWithTextSelectsItAllWithoutAChangeNotification)
{
    SaveAsInlinePanel panel;
    int changes = 0;
    panel.nameEditor.onTextChange = [&changes] { ++changes; };

    panel.showWithText ("Mix Bus");
    // TextEditor posts its change notice to the message queue. Without running the queue first,
    // the count of 0 below would hold even if a notice were on its way.
    dispatchPendingMessages();
    EXPECT_TRUE (panel.isVisible());
    EXPECT_EQ (panel.nameEditor.getText(), "Mix Bus");
    // A juce::Range excludes its end, so 0 to 7 covers the seven characters of "Mix Bus", the
    // space included.
    EXPECT_EQ (panel.nameEditor.getHighlightedRegion(), juce::Range<int> (0, 7));
    EXPECT_EQ (changes, 0);
}

// Return and the confirm button submit the text; Escape and the cancel button cancel, and without
// a cancel handler the panel hides itself.
TEST (SaveAsInlinePanel, ReturnEscapeAndButtonsSubmitOrCancel)
{
    // One scenario. withHandlers installs both callbacks or neither, so a row without them shows
    // what the panel does on its own.
    struct Case
    {
        const char* what;
        const char* text;
        bool withHandlers;
        std::function<void (SaveAsInlinePanel&)> act;
        // nullopt means the save handler did not run; an empty string means it ran with an empty
        // name. The second row depends on that difference.
        std::optional<juce::String> saved;
        int cancels;
        // Submitting leaves the panel up with or without a handler, and so does a cancel that has
        // a handler. In these rows it hides just when cancelled with no handler.
        bool visibleAfter;
    };
    const auto returnKey = [] (SaveAsInlinePanel& p) { press (p.nameEditor, juce::KeyPress::returnKey); };
    const auto escapeKey = [] (SaveAsInlinePanel& p) { press (p.nameEditor, juce::KeyPress::escapeKey); };
    const auto confirm = [] (SaveAsInlinePanel& p) { click (p.confirmButton); };
    const auto cancel = [] (SaveAsInlinePanel& p) { click (p.cancelButton); };
    const std::vector<Case> cases {
        { "Return submits the name", "Vocal Glue", true, returnKey, "Vocal Glue", 0, true },
        { "Return submits an empty name", "", true, returnKey, "", 0, true },
        { "Return without a save handler", "Vocal Glue", false, returnKey, std::nullopt, 0, true },
        { "confirm submits", "Drums", true, confirm, "Drums", 0, true },
        { "confirm without a save handler", "Drums", false, confirm, std::nullopt, 0, true },
        { "Escape calls the cancel handler", "Drums", true, escapeKey, std::nullopt, 1, true },
        { "Escape without a cancel handler hides", "Drums", false, escapeKey, std::nullopt, 0, false },
        { "cancel calls the cancel handler", "Drums", true, cancel, std::nullopt, 1, true },
        { "cancel without a cancel handler hides", "Drums", false, cancel, std::nullopt, 0, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SaveAsInlinePanel panel;
        panel.setSize (480, 160);
        std::optional<juce::String> saved;
        int cancels = 0;
        if (c.withHandlers)
        {
            panel.onSave = [&saved] (juce::String name) { saved = name; };
            panel.onCancel = [&cancels] { ++cancels; };
        }
        panel.showWithText (c.text);

        c.act (panel);
        EXPECT_EQ (saved, c.saved);
        EXPECT_EQ (cancels, c.cancels);
        EXPECT_EQ (panel.isVisible(), c.visibleAfter);
    }
}

// Bounds are fractions of the panel: the editor starts at 0.2 of the width and height and takes
// 0.6 by 0.2, while the buttons start at 0.7 of the height and take 0.2 by 0.25.
TEST (SaveAsInlinePanel, LayoutScalesWithThePanelAndTruncates)
{
    struct Case
    {
        int w, h;
        juce::Rectangle<int> editor, cancel, confirm;
        float fontHeight;
    };
    // The odd size shows that fractions are cut off, not rounded: 0.2 × 333 = 66.6 gives x 66, 0.6
    // × 333 = 199.8 gives width 199, and 0.7 × 77 = 53.9 gives y 53. Truncation also opens a gap:
    // cancel ends at 99 + 66 = 165 while confirm starts at 166.
    const Case cases[] = {
        // The size the preset manager gives its inline panels in a 600 x 400 browser.
        { 480, 160, { 96, 32, 288, 32 }, { 144, 112, 96, 40 }, { 240, 112, 96, 40 }, 24.0f },
        { 333, 77, { 66, 15, 199, 15 }, { 99, 53, 66, 19 }, { 166, 53, 66, 19 }, 11.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h));
        SaveAsInlinePanel panel;
        panel.nameEditor.setText ("Typed before the layout", false);
        panel.setSize (c.w, c.h);
        EXPECT_EQ (panel.nameEditor.getBounds(), c.editor);
        EXPECT_EQ (panel.cancelButton.getBounds(), c.cancel);
        EXPECT_EQ (panel.confirmButton.getBounds(), c.confirm);
        EXPECT_FLOAT_EQ (panel.nameEditor.getFont().getHeight(), c.fontHeight);
        EXPECT_FLOAT_EQ (panel.cancelLookAndFeel.getButtonHeight(), (float)c.cancel.getHeight());
        EXPECT_FLOAT_EQ (panel.confirmLookAndFeel.getButtonHeight(), (float)c.confirm.getHeight());
    }
}

// A theme change swaps the default typeface; the name shown next time is typed in the new one.
TEST (SaveAsInlinePanel, TheNameFollowsADefaultTypefaceChangeWhenShownAgain)
{
    // Shows the name and returns the area its bright pixels cover. The selection made by
    // showWithText() is cleared first so its highlight cannot pass for ink, and the bounds are
    // shrunk by 3 to keep the editor's edge out.
    const auto nameInk = [] (SaveAsInlinePanel& panel)
    {
        panel.showWithText ("Vocal Glue");
        panel.nameEditor.setHighlightedRegion ({});
        return PixelCountSupport::areaWhere (render (panel), panel.nameEditor.getBounds().reduced (3),
                                             [] (juce::Colour c) { return c.getBrightness() > 0.6f; });
    };

    PhosphorTheme theme;
    // Lives across both themes, so by the second pass it has already shown the name in the first
    // typeface.
    SaveAsInlinePanel panel;
    panel.setSize (480, 160);
    for (const auto type : { PhosphorThemeType::amber, PhosphorThemeType::green })
    {
        SCOPED_TRACE ((int)type);
        theme.setThemeType (type);
        // Set before the fresh panel is built, so that panel serves as the reference for the
        // current typeface.
        const PixelCountSupport::ScopedDefaultTypeface themed (theme.getTypeface());
        SaveAsInlinePanel fresh;
        fresh.setSize (480, 160);
        EXPECT_EQ (nameInk (panel), nameInk (fresh));
    }
}

TEST (SaveAsInlinePanel, PaintsAFramedDarkBackdropAndTheGreyHintWhileEmpty)
{
    SaveAsInlinePanel panel;
    panel.setSize (480, 160);
    panel.showWithText ({});
    const auto image = render (panel);
    KnobTestSupport::saveSnapshot (image, "save-as-inline-panel-empty");

    // This point lies left of the editor, which starts at x 96, and above the buttons, which start
    // at y 112, so it samples the bare backdrop.
    EXPECT_TRUE (looksLike (image.getPixelAt (20, 80), backdrop));
    EXPECT_EQ (image.getPixelAt (20, 80).getAlpha(), 255);
    for (const auto& edge : { juce::Point<int> (0, 80), juce::Point<int> (479, 80), juce::Point<int> (240, 0),
                              juce::Point<int> (240, 159) })
        EXPECT_TRUE (looksLike (image.getPixelAt (edge.x, edge.y), juce::Colour (0xFFD3D3D3)));
    EXPECT_GT (countPixels (image, panel.nameEditor.getBounds(), juce::Colour (0xFF808080)), 10);

    // As the preset manager dresses it, for a person to look at.
    PhosphorTheme theme;
    TreeEditorLAF editorLook;
    panel.nameEditor.setLookAndFeel (&editorLook);
    for (auto* look : { &panel.confirmLookAndFeel, &panel.cancelLookAndFeel })
    {
        look->theme = &theme;
        look->setDefaultSansSerifTypeface (theme.getTypeface());
    }
    panel.showWithText ("Vocal Glue");
    KnobTestSupport::saveSnapshot (render (panel), "save-as-inline-panel-themed");
    // editorLook is declared after the panel and so is destroyed first; the editor has to let go
    // of it while it still exists.
    panel.nameEditor.setLookAndFeel (nullptr);
}

TEST (WarningInlinePanel, StartsHiddenAsAQuestionAndSetMessageShowsIt)
{
    WarningInlinePanel panel;
    EXPECT_FALSE (panel.isVisible());
    EXPECT_FALSE (panel.isNoticeOnly());
    EXPECT_TRUE (panel.getMessage().isEmpty());
    expectButton (panel.confirmButton, tick, "Save", panel.confirmLookAndFeel);
    expectButton (panel.cancelButton, cross, "Cancel", panel.cancelLookAndFeel);

    panel.setMessage ("Overwrite \"Drums\"?");
    EXPECT_TRUE (panel.isVisible());
    EXPECT_EQ (panel.getMessage(), "Overwrite \"Drums\"?");
}

TEST (WarningInlinePanel, NoticeModeCentresTheConfirmButtonAlone)
{
    WarningInlinePanel panel;
    panel.setSize (480, 160);
    // Run before and after the notice phase, so the way back must restore the bounds the panel
    // began with.
    const auto expectQuestion = [&panel]
    {
        EXPECT_TRUE (panel.cancelButton.isVisible());
        EXPECT_EQ (panel.cancelButton.getBounds(), juce::Rectangle<int> (144, 112, 96, 40));
        EXPECT_EQ (panel.confirmButton.getBounds(), juce::Rectangle<int> (240, 112, 96, 40));
        EXPECT_FLOAT_EQ (panel.cancelLookAndFeel.getButtonHeight(), 40.0f);
    };
    expectQuestion();

    panel.setNoticeOnly (true);
    EXPECT_TRUE (panel.isNoticeOnly());
    EXPECT_FALSE (panel.cancelButton.isVisible());
    EXPECT_TRUE (panel.confirmButton.isVisible());
    // The lone button keeps its size and is centred: (480 - 96) / 2 = 192, where the question
    // layout had it at 240.
    EXPECT_EQ (panel.confirmButton.getBounds(), juce::Rectangle<int> (192, 112, 96, 40));
    EXPECT_FLOAT_EQ (panel.confirmLookAndFeel.getButtonHeight(), 40.0f);
    // A later resize keeps the notice layout.
    panel.setSize (240, 80);
    EXPECT_FALSE (panel.cancelButton.isVisible());
    EXPECT_EQ (panel.confirmButton.getBounds(), juce::Rectangle<int> (96, 56, 48, 20));

    // The size goes back first, still in notice mode, so the mode switch alone has to lay the
    // buttons out again.
    panel.setSize (480, 160);
    panel.setNoticeOnly (false);
    expectQuestion();
}

// Clicks confirm and then cancel on one panel. The order matters: without handlers cancel hides
// the panel, so confirm is tried while it is still showing.
TEST (WarningInlinePanel, ButtonsRunTheirHandlersAndCancelHidesWithoutOne)
{
    for (const bool withHandlers : { true, false })
    {
        SCOPED_TRACE (withHandlers ? "with handlers" : "without handlers");
        WarningInlinePanel panel;
        panel.setSize (480, 160);
        int confirms = 0, cancels = 0;
        if (withHandlers)
        {
            panel.onConfirm = [&confirms] { ++confirms; };
            panel.onCancel = [&cancels] { ++cancels; };
        }
        panel.setMessage ("Delete \"Drums\"?");

        click (panel.confirmButton);
        EXPECT_EQ (confirms, withHandlers ? 1 : 0);
        EXPECT_TRUE (panel.isVisible());

        click (panel.cancelButton);
        EXPECT_EQ (cancels, withHandlers ? 1 : 0);
        EXPECT_EQ (panel.isVisible(), withHandlers);
    }
}

// Font 0.18 h: 28.8 in a panel 160 high.
TEST (WarningInlinePanel, TheMessageFontFollowsThePanelHeight)
{
    PhosphorTheme theme;
    const PixelCountSupport::ScopedDefaultTypeface themed (theme.getTypeface());
    WarningInlinePanel panel;
    panel.setSize (480, 160);
    panel.setMessage ("HOLD");
    // Ink is whatever the white text lightens above the dark backdrop.
    const auto text = PixelCountSupport::areaWhere (render (panel), { 2, 2, 476, 108 },
                                                    [] (juce::Colour c)
                                                    { return c.getBrightness() > backdrop.getBrightness() + 0.02f; });
    // The reference is the same word drawn on its own at 0.18 × 160 = 28.8. Comparing ink boxes
    // tests the typeface and height the panel really paints with; the margin of 1 allows for small
    // differences in glyph position.
    const auto expected = PixelCountSupport::renderedInk (
        "HOLD", juce::Font (juce::FontOptions (theme.getTypeface()).withHeight (0.18f * 160.0f)));
    EXPECT_NEAR (text.getHeight(), expected.getHeight(), 1);
    EXPECT_NEAR (text.getWidth(), expected.getWidth(), 1);
    EXPECT_NEAR (text.getCentreX(), 240, 1);
}

// A theme change swaps the default typeface; a message painted before must not keep the old one.
TEST (WarningInlinePanel, TheMessageFollowsADefaultTypefaceChange)
{
    WarningInlinePanel panel;
    panel.setSize (480, 160);
    // Set once and not repeated in the loop, so a typeface change has to reach the text without a
    // new setMessage() call.
    panel.setMessage ("Delete this preset?");
    // The region ends at y 110, above the buttons at 112, and starts 2 in from the edge, so the
    // message is what gets measured.
    const auto inkOf = [&panel]
    {
        return PixelCountSupport::areaWhere (render (panel), { 2, 2, 476, 108 },
                                             [] (juce::Colour c)
                                             { return c.getBrightness() > backdrop.getBrightness() + 0.02f; });
    };

    PhosphorTheme theme;
    for (const auto type : { PhosphorThemeType::amber, PhosphorThemeType::green })
    {
        SCOPED_TRACE ((int)type);
        theme.setThemeType (type);
        const PixelCountSupport::ScopedDefaultTypeface themed (theme.getTypeface());
        const auto expected = PixelCountSupport::renderedInk (
            panel.getMessage(), juce::Font (juce::FontOptions (theme.getTypeface()).withHeight (0.18f * 160.0f)));
        const auto text = inkOf();
        EXPECT_NEAR (text.getWidth(), expected.getWidth(), 1);
        EXPECT_NEAR (text.getHeight(), expected.getHeight(), 1);
    }
}

TEST (WarningInlinePanel, PaintsTheMessageInWhiteInItsBandOverTheBackdrop)
{
    WarningInlinePanel panel;
    panel.setSize (480, 160);
    panel.setMessage ("This name is taken by another preset in this folder, choose another one please");
    // Rendered before notice mode is switched on; the pixel checks below read this image and not
    // the later one.
    const auto question = render (panel);
    KnobTestSupport::saveSnapshot (question, "warning-inline-panel-question");
    panel.setNoticeOnly (true);
    KnobTestSupport::saveSnapshot (render (panel), "warning-inline-panel-notice");

    EXPECT_TRUE (looksLike (question.getPixelAt (20, 20), backdrop));
    EXPECT_TRUE (looksLike (question.getPixelAt (0, 20), juce::Colour (0xFFD3D3D3)));
    // The band is (0, 48) to (480, 80); a long message is fitted into it on at most two lines.
    EXPECT_GT (countPixels (question, { 1, 48, 478, 32 }, juce::Colours::white), 50);
    // No pure white may spill out of the band: the rows checked are 1 to 47 and 80 to 109, which
    // stops short of the buttons at y 112.
    EXPECT_EQ (countPixels (question, { 1, 1, 478, 47 }, juce::Colours::white), 0);
    EXPECT_EQ (countPixels (question, { 1, 80, 478, 30 }, juce::Colours::white), 0);
}
