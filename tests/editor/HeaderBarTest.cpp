/*
 * Calls the header bar's mouse and menu handlers directly and checks what it asks of its owner.
 * Theme, brightness and menu choices leave the header through callbacks, which the fixture records
 * in lists for the tests to compare. The zones are laid out from the right edge of a header of 760
 * by 34, and the slider's own mouse events also pass through the header's handlers. Rendered
 * images show that the bar follows the theme and the layout name.
 */
#include "KnobTestSupport.h"

#include "editor/HeaderBar.h"
#include "editor/MakerLinks.h"
#include "unit/OpenRequestRecorder.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace
{
// A mouse event as the header receives it: from itself or, as listener, from its slider.
juce::MouseEvent eventOn (juce::Component& component, juce::Point<int> at)
{
    // The position is in the given component's own coordinates, and the event names that
    // component, which is how the header can tell the slider's events from its own.
    return KnobTestSupport::eventOn (component, at.toFloat(), 1,
                                     juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
}

// googletest builds the fixture anew for each test, so the lists start empty and a size or layout
// name set in one test does not reach the next.
struct HeaderBarTest : ::testing::Test
{
    HeaderBarTest()
    {
        header.setSize (760, 34);
        header.onHoverText = [this] (const juce::String& text) { hoverTexts.add (text); };
        header.onAbout = [this] { calls.add ("about"); };
        header.onOpenManual = [this] (int id) { calls.add ("manual " + juce::String (id)); };
        header.onOpenPresetFolder = [this] { calls.add ("folder"); };
        header.onSetDefaultSize = [this] { calls.add ("size"); };
    }

    void click (int x, int y) { header.mouseDown (eventOn (header, { x, y })); }

    // Members are built in the order they are declared, so the theme and the two lists stand
    // before the header whose initialiser refers to them. The other hooks are set in the
    // constructor's body, when the string lists exist too.
    PhosphorTheme theme;
    std::vector<PhosphorThemeType> themeRequests;
    std::vector<float> intensities;
    HeaderBar header { theme, [this] (PhosphorThemeType t) { themeRequests.push_back (t); },
                       [this] (float v) { intensities.push_back (v); } };
    juce::StringArray hoverTexts, calls;
};
} // namespace

TEST_F (HeaderBarTest, ZonesAtTheDesignSize)
{
    // From the right: the menu button ends 8 pixels before 760, the switch 8 before the button and
    // the slider 16 before the switch. All are 22 high and centred in 34.
    EXPECT_EQ (header.getBrightnessSlider().getBounds(), juce::Rectangle<int> (472, 6, 110, 22));
    EXPECT_EQ (header.getThemeSwitchBounds(), juce::Rectangle<int> (598, 6, 120, 22));
    EXPECT_EQ (header.getMenuButtonBounds(), juce::Rectangle<int> (726, 6, 26, 22));

    // The slider's area shrinks to nothing, never below, in a very narrow header.
    header.setSize (60, 10);
    EXPECT_TRUE (header.getBrightnessSlider().getBounds().isEmpty());
    EXPECT_GE (header.getBrightnessSlider().getWidth(), 0);
    // Still 8 from the right edge: 60 - 8 - 26 = 26. The button is 12 high even in a header of 10,
    // and centring puts its top at (10 - 12) / 2 = -1.
    EXPECT_EQ (header.getMenuButtonBounds(), juce::Rectangle<int> (26, -1, 26, 12));
}

TEST_F (HeaderBarTest, ThemeSwitchHalvesAskForTheOtherModeOnly)
{
    struct Case
    {
        PhosphorThemeType current;
        int x, y;
        std::optional<PhosphorThemeType> requested;
    };
    using T = PhosphorThemeType;
    // The switch covers x 598 to 717 and y 6 to 27, green on the left and amber from 658 on. A
    // press asks for a mode when it lands in the half not in use; the rows without a request press
    // the current half or lie one pixel outside an edge.
    const Case cases[] = {
        { T::amber, 657, 17, T::green },     { T::green, 658, 17, T::amber },     { T::amber, 658, 17, std::nullopt },
        { T::green, 657, 17, std::nullopt }, { T::amber, 598, 17, T::green },     { T::green, 717, 17, T::amber },
        { T::amber, 657, 5, std::nullopt },  { T::amber, 657, 28, std::nullopt }, { T::green, 718, 17, std::nullopt },
        { T::amber, 597, 17, std::nullopt },
    };
    for (const auto& c : cases)
    {
        theme.setThemeType (c.current);
        themeRequests.clear();
        click (c.x, c.y);
        const auto where = juce::String (c.x) + "," + juce::String (c.y);
        if (c.requested)
        {
            ASSERT_EQ (themeRequests.size(), 1u) << where;
            EXPECT_EQ (themeRequests[0], *c.requested) << where;
        }
        else
        {
            EXPECT_TRUE (themeRequests.empty()) << where;
        }
        // The header only asks; the editor switches the theme.
        EXPECT_EQ (theme.getThemeType(), c.current) << where;
    }
}

TEST_F (HeaderBarTest, MenuButtonZone)
{
    const auto button = header.getMenuButtonBounds();
    // The right edge is exclusive: 726 + 26 = 752 is already outside.
    for (const auto x : { 725, 752 })
        EXPECT_FALSE (button.contains (x, 17)) << x;
    for (const auto x : { 726, 751 })
        EXPECT_TRUE (button.contains (x, 17)) << x;
}

TEST_F (HeaderBarTest, HoverTextIsChosenOnEnteringAndClearedOnLeaving)
{
    const auto emDash = juce::String::fromUTF8 ("\xe2\x80\x94");
    struct Case
    {
        juce::Point<int> at;
        juce::String text;
    };
    // The layout zone runs from x 228 to 307, with 308 just past it. It answers although no layout
    // has been set here, so a new header already carries a name.
    const Case cases[] = {
        { { 730, 17 }, "Open the menu " + emDash + " About, Manuals" },
        { { 600, 17 }, "Switch between P1 green and P3 amber phosphor themes" },
        { { 500, 17 }, "Display brightness " + emDash + " adjust phosphor temperature" },
        { { 228, 17 }, "Channel layout Dravo is currently processing" },
        { { 307, 17 }, "Channel layout Dravo is currently processing" },
        { { 150, 17 }, {} },
        { { 308, 17 }, {} },
    };
    for (const auto& c : cases)
    {
        hoverTexts.clear();
        header.mouseEnter (eventOn (header, c.at));
        // A place without a text sends nothing at all on entering, not an empty string.
        if (c.text.isEmpty())
            EXPECT_TRUE (hoverTexts.isEmpty()) << c.at.toString();
        else
            EXPECT_EQ (hoverTexts, juce::StringArray (c.text)) << c.at.toString();
        header.mouseExit (eventOn (header, c.at));
        EXPECT_EQ (hoverTexts.strings.getLast(), juce::String()) << c.at.toString();
    }

    // Events of the slider arrive in its own coordinates and are taken to the header's.
    auto& slider = header.getBrightnessSlider();
    hoverTexts.clear();
    // (3, 3) on the slider is (475, 9) in the header, inside the slider's bounds. Taken as header
    // coordinates it would miss them.
    header.mouseEnter (eventOn (slider, { 3, 3 }));
    header.mouseExit (eventOn (slider, { 3, 3 }));
    EXPECT_EQ (hoverTexts, juce::StringArray ("Display brightness " + emDash + " adjust phosphor temperature", ""));

    // Without a layout name its zone says nothing.
    header.setLayoutName ({});
    hoverTexts.clear();
    header.mouseEnter (eventOn (header, { 250, 17 }));
    EXPECT_TRUE (hoverTexts.isEmpty());
}

TEST_F (HeaderBarTest, BrightnessSliderReportsMovesAndDoubleClickReturnsToZero)
{
    auto& slider = header.getBrightnessSlider();
    EXPECT_DOUBLE_EQ (slider.getMinimum(), -1.0);
    EXPECT_DOUBLE_EQ (slider.getMaximum(), 1.0);
    EXPECT_DOUBLE_EQ (slider.getInterval(), 0.01);
    EXPECT_FALSE (slider.getMouseClickGrabsKeyboardFocus());

    // The synchronous notification reaches the callback before setValue returns, so the list can
    // be checked at once.
    slider.setValue (0.37, juce::sendNotificationSync);
    ASSERT_EQ (intensities.size(), 1u);
    EXPECT_FLOAT_EQ (intensities.back(), 0.37f);

    KnobTestSupport::SimulatedMouse mouse (slider);
    mouse.doubleClick ({ 80.0f, 11.0f });
    EXPECT_DOUBLE_EQ (slider.getValue(), 0.0);
    // Two in all: the double click reported its return to zero and no other value from its
    // presses.
    ASSERT_EQ (intensities.size(), 2u);
    EXPECT_FLOAT_EQ (intensities.back(), 0.0f);

    // A press on the slider is the slider's: it neither switches the theme nor opens anything.
    header.mouseDown (eventOn (slider, { 80, 11 }));
    EXPECT_TRUE (themeRequests.empty());
    EXPECT_TRUE (calls.isEmpty());
}

TEST_F (HeaderBarTest, MenuHoldsItsItemsInTheThemeColours)
{
    for (const auto mode : { PhosphorThemeType::amber, PhosphorThemeType::green })
    {
        theme.setThemeType (mode);
        const auto menu = header.buildMenu();

        juce::StringArray lines;
        // Flattens the menu to one line per entry, with the submenus' names before it as a path. A
        // lambda cannot name itself, so it is handed in as self to go down into submenus.
        const auto list = [&lines] (const juce::PopupMenu& m, const juce::String& path, auto& self) -> void
        {
            for (juce::PopupMenu::MenuItemIterator it (m); it.next();)
            {
                const auto& item = it.getItem();
                EXPECT_TRUE (item.isEnabled);
                EXPECT_FALSE (item.isTicked);
                if (item.isSeparator)
                    lines.add (path + "---");
                else if (item.subMenu != nullptr)
                    self (*item.subMenu, path + item.text + " > ", self);
                else
                    lines.add (path + item.text + " = " + juce::String (item.itemID));
            }
        };
        list (menu, {}, list);
        // These ids are what handleMenuResult receives, so an entry's number and its handling have
        // to change together. The numbers have gaps: 2, 3 and 5 to 7 belong to no entry.
        EXPECT_EQ (lines.joinIntoString ("\n"), "About = 1\n---\nManuals > Quick Guides = 4\n"
                                                "Manuals > EN > Dark = 8\nManuals > EN > Print = 9\n"
                                                "Manuals > DE > Dark = 10\nManuals > DE > Print = 11\n"
                                                "Manuals > JA > Dark = 12\nManuals > JA > Print = 13\n"
                                                "Open Preset Folder = 14\nSet Default Size = 15");

        // A popup menu takes its colours from a look-and-feel, which therefore has to follow the
        // theme as well. The highlighted entry is inverted, with 0.7 behind text in the background
        // colour.
        const auto* look = &header.getMenuLookAndFeel();
        EXPECT_EQ (look->findColour (juce::PopupMenu::backgroundColourId), theme.getBackgroundColour());
        EXPECT_EQ (look->findColour (juce::PopupMenu::textColourId), theme.getColour (0.7f));
        EXPECT_EQ (look->findColour (juce::PopupMenu::headerTextColourId), theme.getColour (0.85f));
        EXPECT_EQ (look->findColour (juce::PopupMenu::highlightedBackgroundColourId), theme.getColour (0.7f));
        EXPECT_EQ (look->findColour (juce::PopupMenu::highlightedTextColourId), theme.getBackgroundColour());
    }
}

TEST_F (HeaderBarTest, MenuResultsReachTheirHooks)
{
    // Stands before the first result is handled, so that the page opened by id 4 is recorded.
    OpenRequestRecorder recorder;
    struct Case
    {
        int id;
        juce::String call;
    };
    // In the rows without a call, 0 is what JUCE reports for a menu closed without a choice, 2, 7
    // and 16 are no entry's id, and 4 opens a page instead of calling a hook.
    const Case cases[] = { { 1, "about" },      { 8, "manual 8" },
                           { 9, "manual 9" },   { 10, "manual 10" },
                           { 11, "manual 11" }, { 12, "manual 12" },
                           { 13, "manual 13" }, { 14, "folder" },
                           { 15, "size" },      { 0, {} },
                           { 2, {} },           { 7, {} },
                           { 16, {} },          { 4, {} } };
    for (const auto& c : cases)
    {
        calls.clear();
        header.handleMenuResult (c.id);
        EXPECT_EQ (calls, c.call.isEmpty() ? juce::StringArray() : juce::StringArray (c.call)) << c.id;
    }
    // Quick Guides opens the maker's page through the platform, never a shell.
    EXPECT_EQ (recorder.targets(), juce::StringArray (MakerLinks::quickGuide));

    // Hooks left unset do nothing.
    HeaderBar bare (theme, {}, {});
    // The two constructor callbacks are empty here as well, so a result must not call its hook
    // without testing it.
    for (const auto& c : cases)
        bare.handleMenuResult (c.id);
}

TEST_F (HeaderBarTest, PaintsTheSelectedSegmentInvertedAndTheLayoutNameOnlyWhenSet)
{
    for (const auto mode : { PhosphorThemeType::amber, PhosphorThemeType::green })
    {
        theme.setThemeType (mode);
        // Set in each pass, because the end of the pass clears the name.
        header.setLayoutName ("STEREO");
        const auto image = KnobTestSupport::render (header);
        KnobTestSupport::saveSnapshot (image, juce::String ("header-") +
                                                  (mode == PhosphorThemeType::green ? "green" : "amber"));
        // Inside each segment, clear of its text: the selected one is filled with 0.85.
        const auto greenFill = image.getPixelAt (601, 9);
        const auto amberFill = image.getPixelAt (661, 9);
        const bool green = mode == PhosphorThemeType::green;
        // The two points lie three pixels into the halves that start at 598 and 658, so exactly
        // one of them shows the fill.
        EXPECT_EQ (green ? greenFill : amberFill, theme.getColour (0.85f));
        EXPECT_EQ (green ? amberFill : greenFill, theme.getBackgroundColour());
        // The bottom rule at 0.18.
        EXPECT_TRUE (KnobTestSupport::looksLike (image.getPixelAt (300, 33), theme.getColour (0.18f)));
        // The divider at x = 106 covers half of the pixels on either side of it.
        const auto halfDivider = theme.getBackgroundColour().interpolatedWith (theme.getColour (0.18f), 0.5f);
        // A line one pixel wide centred on 106 runs from 105.5 to 106.5, which gives pixels 105
        // and 106 half of its colour each.
        EXPECT_TRUE (KnobTestSupport::looksLike (image.getPixelAt (106, 17), halfDivider, 8));
        EXPECT_TRUE (KnobTestSupport::looksLike (image.getPixelAt (105, 17), halfDivider, 8));

        // Right of the title's end, where only the layout name draws.
        const juce::Rectangle<int> nameArea (210, 0, 55, 33);
        // Counts the pixels that differ from the background. The area ends at row 32 because row
        // 33 holds the bottom rule, which would count as drawn even without a name.
        const auto drawnIn = [&theme = theme, nameArea] (const juce::Image& picture)
        {
            int drawn = 0;
            for (int y = nameArea.getY(); y < nameArea.getBottom(); ++y)
                for (int x = nameArea.getX(); x < nameArea.getRight(); ++x)
                    drawn += picture.getPixelAt (x, y) != theme.getBackgroundColour();
            return drawn;
        };
        EXPECT_GT (drawnIn (image), 0);
        // With the name cleared the same area must be empty, which shows that the pixels counted
        // before came from the name.
        header.setLayoutName ({});
        EXPECT_EQ (drawnIn (KnobTestSupport::render (header)), 0);
    }
}
