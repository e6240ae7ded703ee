/*
 * Paints the header strip, lays out its one child, the brightness slider, and turns clicks and
 * menu choices into calls on hooks the owner supplies. The zone functions serve painting, hover
 * help and hit testing alike, so what is drawn and what reacts stay in step. A press on the switch
 * only asks for a theme; the colours change once the theme calls back through themeChanged(). The
 * menu is built anew for each opening, and its result arrives later in handleMenuResult(). Most
 * hooks may be left unset, as they are tested before being called.
 */
#include "editor/HeaderBar.h"

#include "editor/MakerLinks.h"
#include "editor/SpacedText.h"
#include "platform/PlatformOpen.h"

#include <cmath>

namespace
{
const juce::String makerText { "FENNOQ TREVANE" };
const juce::String titleText { "Q58 DRAVO" };
constexpr float makerSpacing = 0.7f;

// The switch is 120 units wide right of the menu button; GREEN is its left half.
constexpr int switchRightInset = 162;
constexpr int switchWidth = 120;
// Has to stay switchRightInset less half of switchWidth, 162 - 60 = 102: it is both the painted
// left edge of the amber half and the click boundary in themeForClickAt().
constexpr int amberSegmentRightInset = 102;

void strokeRoundedFrame (juce::Graphics& g, juce::Rectangle<int> area)
{
    // A stroke one unit thick is centred on its outline, so pulling the outline in by half a unit
    // keeps the whole line inside the area.
    g.drawRoundedRectangle (area.toFloat().reduced (0.5f), 3.0f, 1.0f);
}
} // namespace

HeaderBar::HeaderBar (PhosphorTheme& themeToUse, std::function<void (PhosphorThemeType)> themeChangeHook,
                      std::function<void (float)> intensityChangeHook)
    : theme (themeToUse)
    , onThemeChange (std::move (themeChangeHook))
    , onIntensityChange (std::move (intensityChangeHook))
{
    // Painting fills the whole bounds first, so the window needs no background behind it.
    setOpaque (true);
    // The theme calls back into this object from here on, so the destructor has to deregister it.
    theme.addListener (this);

    brightnessSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    brightnessSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    brightnessSlider.setRange (-1.0, 1.0, 0.01);
    // Set silently and before onValueChange is assigned, so building the header never reports a
    // brightness change.
    brightnessSlider.setValue (0.0, juce::dontSendNotification);
    brightnessSlider.setDoubleClickReturnValue (true, 0.0);
    // Dragging the brightness must not take the keyboard away from whatever has the focus.
    brightnessSlider.setMouseClickGrabsKeyboardFocus (false);
    brightnessSlider.onValueChange = [this]
    {
        if (onIntensityChange)
            onIntensityChange ((float)brightnessSlider.getValue());
    };
    addAndMakeVisible (brightnessSlider);
    // The slider is a child and takes the mouse over its own area; listening to it lets
    // mouseEnter() and mouseExit() serve its help text as well.
    brightnessSlider.addMouseListener (this, false);
}

HeaderBar::~HeaderBar()
{
    brightnessSlider.removeMouseListener (this);
    theme.removeListener (this);
}

void HeaderBar::setLayoutName (const juce::String& name)
{
    if (name == layoutName)
        return;
    layoutName = name;
    repaint();
}

juce::Rectangle<int> HeaderBar::getThemeSwitchBounds() const
{
    return { getWidth() - switchRightInset, 6, switchWidth, getHeight() - 12 };
}

juce::Rectangle<int> HeaderBar::getMenuButtonBounds() const
{
    // The height never falls below 12, and the button is centred on what results: a header 32 high
    // gives 20 at y = 6, one 20 high gives 12 at y = 4.
    const auto bh = juce::jmax (getHeight() - 12, 12);
    return { getWidth() - 34, (getHeight() - bh) / 2, 26, bh };
}

juce::Rectangle<int> HeaderBar::getLayoutHoverZone() const
{
    return { 228, 0, 80, getHeight() };
}

//==================================================================================================
void HeaderBar::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto c = [this] (float intensity) { return theme.getColour (intensity); };
    const auto background = theme.getBackgroundColour();

    g.fillAll (background);

    g.setColour (c (0.3f));
    g.setFont (theme.getFont (10.0f));
    SpacedText::draw (g, makerText, { 8.0f, 0.0f, 90.0f, (float)h }, makerSpacing, juce::Justification::centredLeft);

    g.setColour (c (0.18f));
    g.drawLine (106.0f, (float)h / 2.0f - 10.0f, 106.0f, (float)h / 2.0f + 10.0f, 1.0f);

    g.setColour (c (0.85f));
    g.setFont (theme.getFont (13.0f));
    g.drawText (titleText, juce::Rectangle<int> (116, 0, 90, h), juce::Justification::centredLeft, false);

    if (layoutName.isNotEmpty())
    {
        g.setColour (c (0.3f));
        g.setFont (theme.getFont (10.0f));
        g.drawText (layoutName, juce::Rectangle<int> (185, 0, 80, h), juce::Justification::centredLeft, false);
    }

    // The icon and the frame below are placed from the slider's bounds, so they follow whatever
    // resized() gave it.
    paintSunIcon (g);

    const auto slider = brightnessSlider.getBounds();
    g.setColour (c (0.18f));
    // Reaches 35 units left of the slider to take in the sun icon, and 3 past its right end.
    strokeRoundedFrame (g, { slider.getX() - 35, slider.getY() - 2, slider.getWidth() + 38, slider.getHeight() + 4 });
    strokeRoundedFrame (g, getThemeSwitchBounds());

    // One flag drives both halves, so exactly one is drawn as selected.
    const bool green = theme.getThemeType() == PhosphorThemeType::green;
    paintSwitchSegment (g, "GREEN", { w - switchRightInset, 6, switchWidth / 2, h - 12 }, green);
    paintSwitchSegment (g, "AMBER", { w - amberSegmentRightInset, 6, switchWidth / 2, h - 12 }, !green);

    const auto button = getMenuButtonBounds();
    g.setColour (c (0.18f));
    strokeRoundedFrame (g, button);
    g.setColour (c (0.3f));
    const auto bh = (float)button.getHeight();
    const auto m = (float)button.getY() + bh / 2.0f;
    // Three strokes around the button's middle: in a header 32 high, bh is 20 and m is 16, which
    // puts them at 12.4, 16 and 19.6. From 6.5 to 19.5 they are centred in the button's 26 units.
    for (const auto y : { m - 0.18f * bh, m, m + 0.18f * bh })
        g.drawLine ((float)button.getX() + 6.5f, y, (float)button.getX() + 19.5f, y, 1.5f);

    g.setColour (c (0.18f));
    // Centred half a unit above the bottom edge, so the line fills exactly the last row.
    g.drawLine (0.0f, (float)h - 0.5f, (float)w, (float)h - 0.5f, 1.0f);
}

void HeaderBar::paintSwitchSegment (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                                    bool selected)
{
    // The selected half is inverted, with text in the background colour on a bright fill. The fill
    // is one unit smaller all round, which leaves the switch's frame visible.
    if (selected)
    {
        g.setColour (theme.getColour (0.85f));
        g.fillRoundedRectangle (area.toFloat().reduced (1.0f), 3.0f);
        g.setColour (theme.getBackgroundColour());
    }
    else
    {
        g.setColour (theme.getColour (0.3f));
    }
    g.setFont (theme.getFont (10.0f));
    g.drawText (text, area, juce::Justification::centred, false);
}

void HeaderBar::paintSunIcon (juce::Graphics& g)
{
    // All proportions hang on s, so the icon scales with the header's height. At height 32 s is
    // about 16.6, and the rays span from about 18 to 3.5 units left of the slider, inside the
    // frame drawn around both.
    const auto s = 0.52f * (float)getHeight();
    const auto centre = juce::Point<float> ((float)brightnessSlider.getX() - 0.65f * s, (float)getHeight() / 2.0f);
    // Never thinner than one unit, so the strokes don't fade out in a low header.
    const auto thickness = juce::jmax (0.09f * s, 1.0f);

    g.setColour (theme.getColour (0.3f));
    const auto radius = 0.22f * s;
    g.drawEllipse (centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius, thickness);
    // Eight rays, 45 degrees apart, each starting at 0.29 s and so clear of the disc's outline at
    // 0.22 s.
    for (int ray = 0; ray < 8; ++ray)
    {
        const auto angle = juce::MathConstants<float>::pi / 4.0f * (float)ray;
        const auto direction = juce::Point<float> (std::cos (angle), std::sin (angle));
        g.drawLine ({ centre + direction * (0.29f * s), centre + direction * (0.44f * s) }, thickness);
    }
}

void HeaderBar::resized()
{
    // Taken from the right edge so the slider keeps its distance to the switch. At width 900 the
    // inner area is 8 to 892; the right 344 start at 548, the left 174 of those end at 722, and
    // dropping 64 for the icon leaves the slider 612 to 722. The switch begins at 738. The jmin()
    // calls let the slider shrink to nothing in a very narrow header.
    auto area = getLocalBounds().reduced (8, 6);
    area = area.removeFromRight (juce::jmin (344, area.getWidth()));
    area = area.removeFromLeft (juce::jmin (174, area.getWidth()));
    area.removeFromLeft (juce::jmin (64, area.getWidth()));
    brightnessSlider.setBounds (area);
}

//==================================================================================================
juce::String HeaderBar::hoverTextAt (juce::Point<int> position) const
{
    if (getMenuButtonBounds().contains (position))
        return juce::String::fromUTF8 ("Open the menu \xe2\x80\x94 About, Manuals");
    if (getThemeSwitchBounds().contains (position))
        return "Switch between P1 green and P3 amber phosphor themes";
    if (brightnessSlider.getBounds().contains (position))
        return juce::String::fromUTF8 ("Display brightness \xe2\x80\x94 adjust phosphor temperature");
    // Tested last: this zone is fixed to the left edge while the others move with the right one,
    // so in a narrow header they can overlap, and then the control's text wins.
    if (layoutName.isNotEmpty() && getLayoutHoverZone().contains (position))
        return "Channel layout Dravo is currently processing";
    return {};
}

void HeaderBar::mouseEnter (const juce::MouseEvent& e)
{
    if (!onHoverText)
        return;
    // The event may come from the slider, with a position in the slider's coordinates, so it is
    // converted before the zones are tested. An empty text is not passed on.
    if (const auto text = hoverTextAt (e.getEventRelativeTo (this).getPosition()); text.isNotEmpty())
        onHoverText (text);
}

void HeaderBar::mouseExit (const juce::MouseEvent&)
{
    if (onHoverText)
        onHoverText ({});
}

PhosphorThemeType HeaderBar::themeForClickAt (juce::Point<int> position) const
{
    // Answering with the current theme makes mouseDown() see no change, so a press elsewhere asks
    // for nothing.
    if (!getThemeSwitchBounds().contains (position))
        return theme.getThemeType();
    // At width 900 the boundary is 798: x = 797 asks for green, x = 798 for amber.
    return position.x < getWidth() - amberSegmentRightInset ? PhosphorThemeType::green : PhosphorThemeType::amber;
}

void HeaderBar::mouseDown (const juce::MouseEvent& e)
{
    // The slider's presses reach the header too, as its mouse listener; they land outside both zones.
    const auto position = e.getEventRelativeTo (this).getPosition();
    if (getMenuButtonBounds().contains (position))
    {
        showMenu();
        return;
    }

    // The editor changes the theme; the header repaints when it is told.
    if (const auto wanted = themeForClickAt (position); wanted != theme.getThemeType() && onThemeChange)
        onThemeChange (wanted);
}

void HeaderBar::themeChanged()
{
    // Enough for the menu too, since buildMenu() reads the theme's colours each time.
    repaint();
}

//==================================================================================================
juce::PopupMenu HeaderBar::buildMenu()
{
    // The colours go into a member because menus only refer to their look-and-feel, and the menu
    // is still open after showMenu() has returned.
    const auto background = theme.getBackgroundColour();
    menuLookAndFeel.setColour (juce::PopupMenu::backgroundColourId, background);
    menuLookAndFeel.setColour (juce::PopupMenu::textColourId, theme.getColour (0.7f));
    menuLookAndFeel.setColour (juce::PopupMenu::headerTextColourId, theme.getColour (0.85f));
    menuLookAndFeel.setColour (juce::PopupMenu::highlightedBackgroundColourId, theme.getColour (0.7f));
    menuLookAndFeel.setColour (juce::PopupMenu::highlightedTextColourId, background);

    const auto withLook = [this]
    {
        juce::PopupMenu menu;
        menu.setLookAndFeel (&menuLookAndFeel);
        return menu;
    };
    // Relies on each Print id following its Dark id in MenuId: language (deDarkItem) yields 10 for
    // Dark and 11 for Print.
    const auto language = [&withLook] (int darkId)
    {
        auto menu = withLook();
        menu.addItem (darkId, "Dark");
        menu.addItem (darkId + 1, "Print");
        return menu;
    };

    // Filled before the parent menu, as addSubMenu() takes its own copy and would miss items added
    // later.
    auto manuals = withLook();
    manuals.addItem (quickGuidesItem, "Quick Guides");
    manuals.addSubMenu ("EN", language (enDarkItem));
    manuals.addSubMenu ("DE", language (deDarkItem));
    manuals.addSubMenu ("JA", language (jaDarkItem));

    auto menu = withLook();
    menu.addItem (aboutItem, "About");
    menu.addSeparator();
    menu.addSubMenu ("Manuals", manuals);
    menu.addItem (openPresetFolderItem, "Open Preset Folder");
    menu.addItem (setDefaultSizeItem, "Set Default Size");
    return menu;
}

void HeaderBar::showMenu()
{
    // The order matters: withTargetComponent() also sets the target area to the whole header,
    // which withTargetScreenArea() then narrows to the button.
    const auto options = juce::PopupMenu::Options().withTargetComponent (this).withTargetScreenArea (
        localAreaToGlobal (getMenuButtonBounds()));
    // The header may be gone by the time the menu closes (the window was closed meanwhile).
    buildMenu().showMenuAsync (options,
                               [safeThis = juce::Component::SafePointer<HeaderBar> (this)] (int itemId)
                               {
                                   if (safeThis != nullptr)
                                       safeThis->handleMenuResult (itemId);
                               });
}

void HeaderBar::handleMenuResult (int itemId)
{
    const auto call = [] (const std::function<void()>& hook)
    {
        if (hook)
            hook();
    };

    switch (itemId)
    {
        case aboutItem:
            call (onAbout);
            break;
        // Handled right here, whereas the other items go out through hooks.
        case quickGuidesItem:
            Platform::openInDefaultApplication (MakerLinks::quickGuide);
            break;
        // All six manuals share one hook, which tells them apart by the id it is given.
        case enDarkItem:
        case enPrintItem:
        case deDarkItem:
        case dePrintItem:
        case jaDarkItem:
        case jaPrintItem:
            if (onOpenManual)
                onOpenManual (itemId);
            break;
        case openPresetFolderItem:
            call (onOpenPresetFolder);
            break;
        case setDefaultSizeItem:
            call (onSetDefaultSize);
            break;
        // Closing the menu without a choice reports 0, which ends here.
        default:
            break;
    }
}
