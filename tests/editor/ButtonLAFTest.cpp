#include "KnobTestSupport.h"
#include "PixelCountSupport.h"

#include "editor/PhosphorTheme.h"
#include "presets/ButtonLAF.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using KnobTestSupport::render;
using KnobTestSupport::SimulatedMouse;
using LAFs::ButtonLAF;
using PixelCountSupport::countPixels;
using PixelCountSupport::drawnArea;
using PixelCountSupport::highestAlpha;

namespace
{
const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };

// A visible button drawn by the look, sized as the panel's buttons are (the look knows the height).
struct DrawnButton
{
    explicit DrawnButton (ButtonLAF& lookAndFeel, int width = 120, int height = 30)
    {
        button.setButtonText ("Save");
        button.setLookAndFeel (&lookAndFeel);
        button.setSize (width, height);
        button.setVisible (true);
        button.onClick = [this] { ++clicks; };
        lookAndFeel.setButtonHeight ((float)height);
    }

    ~DrawnButton() { button.setLookAndFeel (nullptr); }

    void click()
    {
        SimulatedMouse mouse (button);
        mouse.press (button.getLocalBounds().getCentre().toFloat(), leftButton);
        mouse.release();
    }

    // The fill's alpha left of the centred text: 0 when nothing fills the frame.
    int fillAlpha() { return render (button).getPixelAt (12, button.getHeight() / 2).getAlpha(); }

    juce::ToggleButton button;
    int clicks = 0;
};

} // namespace

TEST (ButtonLAF, AppearanceFollowsOnDownHoverAndEnablement)
{
    PhosphorTheme theme;
    const auto bright = theme.getColour (0.85f);
    const auto back = theme.getBackgroundColour();

    struct Case
    {
        const char* what;
        bool on, down, highlighted, enabled;
        bool lit;
        std::optional<juce::Colour> fill;
        juce::Colour outline, content;
    };
    const Case cases[] = {
        { "idle", false, false, false, true, false, std::nullopt, theme.getColour (0.18f), bright },
        { "hover", false, false, true, true, false, bright.withAlpha (0.3f), theme.getColour (0.7f), bright },
        { "pressed before the toggle", false, true, true, true, true, bright.withAlpha (0.85f), bright, back },
        { "toggled on", true, false, false, true, true, bright.withAlpha (0.85f), bright, back },
        // A momentary arrow held down: on and down cancel, so it shows its hover look.
        { "held arrow", true, true, true, true, false, bright.withAlpha (0.3f), theme.getColour (0.7f), bright },
        { "disabled lit", true, false, false, false, true, bright.withAlpha (0.34f), bright.withAlpha (0.4f),
          back.withAlpha (0.4f) },
        { "disabled idle", false, false, false, false, false, std::nullopt, theme.getColour (0.18f).withAlpha (0.4f),
          bright.withAlpha (0.4f) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto look = ButtonLAF::getAppearance (&theme, c.on, c.down, c.highlighted, c.enabled);
        EXPECT_EQ (look.lit, c.lit);
        ASSERT_EQ (look.fill.has_value(), c.fill.has_value());
        if (c.fill.has_value())
            EXPECT_EQ (*look.fill, *c.fill);
        EXPECT_EQ (look.outline, c.outline);
        EXPECT_EQ (look.content, c.content);
    }

    // Without a theme everything is white on black.
    const auto lit = ButtonLAF::getAppearance (nullptr, true, false, false, true);
    EXPECT_EQ (*lit.fill, juce::Colours::white.withAlpha (0.85f));
    EXPECT_EQ (lit.outline, juce::Colours::white);
    EXPECT_EQ (lit.content, juce::Colours::black);
    const auto idle = ButtonLAF::getAppearance (nullptr, false, false, false, false);
    EXPECT_FALSE (idle.fill.has_value());
    EXPECT_EQ (idle.outline, juce::Colours::white.withAlpha (0.4f));
    EXPECT_EQ (idle.content, juce::Colours::white.withAlpha (0.4f));
}

TEST (ButtonLAF, FrameAndArrowGeometry)
{
    EXPECT_EQ (ButtonLAF::getFrame (102, 32), juce::Rectangle<float> (1.0f, 1.0f, 100.0f, 30.0f));
    EXPECT_EQ (ButtonLAF::getFrame (1, 0), juce::Rectangle<float> (1.0f, 1.0f, 0.0f, 0.0f));

    // A 100 x 30 frame: s = 9, 3 pixels thick; the small frame keeps a 1-pixel stroke.
    const juce::Rectangle<float> frame { 1.0f, 1.0f, 100.0f, 30.0f };
    EXPECT_FLOAT_EQ (ButtonLAF::getArrowThickness (frame), 3.0f);
    EXPECT_FLOAT_EQ (ButtonLAF::getArrowThickness ({ 0.0f, 0.0f, 40.0f, 6.0f }), 1.0f);
    EXPECT_EQ (ButtonLAF::getArrowPath (ButtonLAF::previousArrowStyle, frame).getBounds(),
               juce::Rectangle<float> (46.5f, 7.0f, 9.0f, 18.0f));

    // Drawn: the chevron's tip lies on the side the arrow points to, its opening on the other.
    for (const auto style : { ButtonLAF::previousArrowStyle, ButtonLAF::nextArrowStyle })
    {
        SCOPED_TRACE (style);
        ButtonLAF lookAndFeel (style);
        DrawnButton arrow (lookAndFeel, 102, 32);
        const auto image = render (arrow.button);
        const auto pointsLeft = style == ButtonLAF::previousArrowStyle;
        // Centre (51, 16): tip and opening half a size (4.5) to either side.
        EXPECT_GT (image.getPixelAt (pointsLeft ? 46 : 55, 16).getAlpha(), 200);
        EXPECT_EQ (image.getPixelAt (pointsLeft ? 55 : 46, 16).getAlpha(), 0);
        // s wide plus the stroke, 2 s high plus the stroke, round ends give or take a pixel.
        const auto glyph = drawnArea (image, { 10, 4, 82, 24 });
        EXPECT_NEAR (glyph.getWidth(), 12, 1);
        EXPECT_NEAR (glyph.getHeight(), 21, 1);
    }
}

TEST (ButtonLAF, TextTakesTheContentColourAndDisabledDrawsAtFortyPercent)
{
    PhosphorTheme theme;
    ButtonLAF lookAndFeel (ButtonLAF::textStyle);
    lookAndFeel.theme = &theme;
    DrawnButton save (lookAndFeel, 120, 30);
    const juce::Rectangle<int> textArea { 40, 6, 40, 18 };

    // Idle: the text is bright on nothing; lit: the text is cut out of the fill in the background colour.
    auto image = render (save.button);
    const auto textAlpha = (float)highestAlpha (image, textArea);
    EXPECT_GT (textAlpha, 200.0f);
    const auto outlineAlpha = (float)image.getPixelAt (60, 1).getAlpha();
    EXPECT_GT (outlineAlpha, 0.0f);
    EXPECT_EQ (countPixels (image, textArea,
                            [&] (juce::Colour c)
                            { return c.getAlpha() > 128 && !KnobTestSupport::looksLike (c, theme.getColour (0.85f)); }),
               0);

    save.button.setToggleState (true, juce::dontSendNotification);
    image = render (save.button);
    const auto fillBrightness = theme.getColour (0.85f).getPerceivedBrightness();
    EXPECT_GT (countPixels (image, textArea,
                            [&] (juce::Colour c) { return c.getPerceivedBrightness() < 0.5f * fillBrightness; }),
               10);
    EXPECT_NEAR (save.fillAlpha(), 217, 2);

    save.button.setEnabled (false);
    EXPECT_NEAR (save.fillAlpha(), 87, 2);
    save.button.setToggleState (false, juce::dontSendNotification);
    image = render (save.button);
    EXPECT_NEAR (highestAlpha (image, textArea), 0.4f * textAlpha, 2.0f);
    EXPECT_NEAR (image.getPixelAt (60, 1).getAlpha(), 0.4f * outlineAlpha, 2.0f);
}

// Text and corners follow the height the owner gave the look, not the button's own height.
TEST (ButtonLAF, TextHeightAndCornersFollowTheGivenButtonHeight)
{
    PhosphorTheme theme;
    ButtonLAF lookAndFeel (ButtonLAF::textStyle);
    lookAndFeel.setDefaultSansSerifTypeface (theme.getTypeface());
    DrawnButton save (lookAndFeel, 160, 60);
    const juce::Rectangle<int> inside { 4, 4, 152, 52 };

    // Font height max(10, 0.55 x the given height).
    const struct
    {
        float buttonHeight, fontHeight;
    } sizes[] = { { 50.0f, 27.5f }, { 30.0f, 16.5f }, { 8.0f, 10.0f } };
    for (const auto& size : sizes)
    {
        SCOPED_TRACE (size.buttonHeight);
        lookAndFeel.setButtonHeight (size.buttonHeight);
        const auto text = drawnArea (render (save.button), inside);
        const auto expected = PixelCountSupport::renderedInk (
            "Save", juce::Font (juce::FontOptions (theme.getTypeface()).withHeight (size.fontHeight)));
        EXPECT_NEAR (text.getHeight(), expected.getHeight(), 1);
        EXPECT_NEAR (text.getWidth(), expected.getWidth(), 1);
    }

    // Corner size 0.12 x the given height on the lit frame from (1, 1): 3.6 reaches the pixel at
    // (2, 2), 12 keeps clear of the pixel at (3, 3).
    save.button.setButtonText ({});
    save.button.setToggleState (true, juce::dontSendNotification);
    lookAndFeel.setButtonHeight (30.0f);
    EXPECT_GT (render (save.button).getPixelAt (2, 2).getAlpha(), 150);
    lookAndFeel.setButtonHeight (100.0f);
    const auto rounder = render (save.button);
    EXPECT_LT (rounder.getPixelAt (3, 3).getAlpha(), 20);
    EXPECT_NEAR (rounder.getPixelAt (80, 30).getAlpha(), 217, 2);
}

// The owner gives the look the theme's typeface as its default one; the text is drawn with it even
// where the application's default look-and-feel has another.
TEST (ButtonLAF, TextUsesTheLooksOwnDefaultTypeface)
{
    PhosphorTheme theme;
    ButtonLAF lookAndFeel (ButtonLAF::textStyle);
    DrawnButton save (lookAndFeel, 160, 40);

    lookAndFeel.setDefaultSansSerifTypeface (theme.getTypeface());
    const auto amber = render (save.button);
    theme.setThemeType (PhosphorThemeType::green);
    lookAndFeel.setDefaultSansSerifTypeface (theme.getTypeface());
    const auto green = render (save.button);

    int differing = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 160; ++x)
            differing += amber.getPixelAt (x, y) != green.getPixelAt (x, y) ? 1 : 0;
    EXPECT_GT (differing, 20);
}

TEST (ButtonLAF, AClickedButtonStaysLitForTheFlashAndASecondClickTurnsItOffAtOnce)
{
    ButtonLAF lookAndFeel (ButtonLAF::textStyle);
    DrawnButton save (lookAndFeel);

    // Before its first draw the look does not know the button: a click starts no flash.
    save.click();
    EXPECT_EQ (save.clicks, 1);
    EXPECT_FALSE (lookAndFeel.isTimerRunning (ButtonLAF::flashTimerId));
    save.button.setToggleState (false, juce::dontSendNotification);

    EXPECT_EQ (save.fillAlpha(), 0);
    EXPECT_EQ (lookAndFeel.getAttachedButton(), &save.button);

    // Pressed and not yet toggled: lit.
    SimulatedMouse mouse (save.button);
    mouse.press ({ 60.0f, 15.0f }, leftButton);
    EXPECT_FALSE (save.button.getToggleState());
    EXPECT_NEAR (save.fillAlpha(), 217, 2);

    // Released: toggled on, still lit, the flash running.
    mouse.release();
    EXPECT_EQ (save.clicks, 2);
    EXPECT_TRUE (save.button.getToggleState());
    EXPECT_NEAR (save.fillAlpha(), 217, 2);
    ASSERT_TRUE (lookAndFeel.isTimerRunning (ButtonLAF::flashTimerId));
    EXPECT_EQ (lookAndFeel.getTimerInterval (ButtonLAF::flashTimerId), 100);

    lookAndFeel.timerCallback (ButtonLAF::flashTimerId);
    EXPECT_FALSE (save.button.getToggleState());
    EXPECT_FALSE (lookAndFeel.isTimerRunning (ButtonLAF::flashTimerId));
    EXPECT_EQ (save.fillAlpha(), 0);
    EXPECT_EQ (save.clicks, 2);

    // Two clicks within the flash: the second turns it off and still runs the action.
    save.click();
    save.click();
    EXPECT_EQ (save.clicks, 4);
    EXPECT_FALSE (save.button.getToggleState());
    EXPECT_EQ (save.fillAlpha(), 0);
    lookAndFeel.timerCallback (ButtonLAF::flashTimerId);
    EXPECT_FALSE (save.button.getToggleState());
    EXPECT_EQ (save.clicks, 4);

    // Other timer ids are not the flash.
    save.click();
    lookAndFeel.timerCallback (0);
    EXPECT_TRUE (save.button.getToggleState());
}

// The flash ends by the look's own timer on a running message loop.
TEST (ButtonLAF, TheFlashEndsOnTheMessageLoop)
{
    ButtonLAF lookAndFeel (ButtonLAF::textStyle);
    DrawnButton save (lookAndFeel);
    render (save.button);

    save.click();
    ASSERT_TRUE (save.button.getToggleState());
    // Bounded only so that a broken timer fails instead of hanging.
    for (int pass = 0; pass < 3000 && save.button.getToggleState(); ++pass)
    {
        KnobTestSupport::dispatchPendingMessages();
        juce::Thread::sleep (10);
    }
    EXPECT_FALSE (save.button.getToggleState());
    EXPECT_FALSE (lookAndFeel.isTimerRunning (ButtonLAF::flashTimerId));
}

TEST (ButtonLAF, MomentaryLookIgnoresTheToggleState)
{
    ButtonLAF arrowLook (ButtonLAF::nextArrowStyle);
    arrowLook.momentary = true;
    DrawnButton arrow (arrowLook, 60, 30);
    arrow.button.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (arrow.fillAlpha(), 0);

    arrowLook.momentary = false;
    EXPECT_NEAR (arrow.fillAlpha(), 217, 2);
}

// The look listens to the last button it drew; that button may go first, or the look may.
TEST (ButtonLAF, NeverTouchesADestroyedButtonNorIsCalledOnceGone)
{
    ButtonLAF lookAndFeel (ButtonLAF::textStyle);
    {
        auto first = std::make_unique<DrawnButton> (lookAndFeel);
        render (first->button);
        first->click();
        ASSERT_TRUE (lookAndFeel.isTimerRunning (ButtonLAF::flashTimerId));
    }
    // The flash of the destroyed button has nothing to turn off.
    EXPECT_EQ (lookAndFeel.getAttachedButton(), nullptr);
    lookAndFeel.timerCallback (ButtonLAF::flashTimerId);
    EXPECT_FALSE (lookAndFeel.isTimerRunning (ButtonLAF::flashTimerId));

    // The next button drawn takes its place.
    DrawnButton second (lookAndFeel);
    render (second.button);
    EXPECT_EQ (lookAndFeel.getAttachedButton(), &second.button);
    second.click();
    lookAndFeel.timerCallback (ButtonLAF::flashTimerId);
    EXPECT_FALSE (second.button.getToggleState());

    // A look destroyed first leaves its button without a listener that points nowhere.
    juce::ToggleButton survivor;
    survivor.setVisible (true);
    survivor.setSize (80, 20);
    int clicks = 0;
    survivor.onClick = [&clicks] { ++clicks; };
    {
        ButtonLAF gone (ButtonLAF::textStyle);
        survivor.setLookAndFeel (&gone);
        render (survivor);
        survivor.setLookAndFeel (nullptr);
    }
    SimulatedMouse mouse (survivor);
    mouse.press ({ 40.0f, 10.0f }, leftButton);
    mouse.release();
    EXPECT_EQ (clicks, 1);
    EXPECT_TRUE (survivor.getToggleState());
}
