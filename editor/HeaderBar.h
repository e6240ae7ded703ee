#pragma once

#include "editor/PhosphorTheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The strip along the top of the window: maker and product names, the channel layout, the
// brightness slider, the GREEN / AMBER switch and the menu button. Everything it does goes to the
// editor through its hooks.
class HeaderBar : public juce::Component, public PhosphorTheme::Listener
{
public:
    HeaderBar (PhosphorTheme& theme, std::function<void (PhosphorThemeType)> onThemeChange,
               std::function<void (float)> onIntensityChange);
    ~HeaderBar() override;

    // Menu item ids.
    enum MenuId
    {
        aboutItem = 1,
        quickGuidesItem = 4,
        enDarkItem = 8,
        enPrintItem = 9,
        deDarkItem = 10,
        dePrintItem = 11,
        jaDarkItem = 12,
        jaPrintItem = 13,
        openPresetFolderItem = 14,
        setDefaultSizeItem = 15
    };

    std::function<void (const juce::String&)> onHoverText;
    std::function<void()> onAbout;
    std::function<void (int)> onOpenManual;
    std::function<void()> onOpenPresetFolder;
    std::function<void()> onSetDefaultSize;

    // Repaints only when the name changes.
    void setLayoutName (const juce::String& name);
    const juce::String& getLayoutName() const noexcept { return layoutName; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void themeChanged() override;

    void showMenu();
    void handleMenuResult (int itemId);

    // The menu as showMenu() opens it, coloured for the current theme.
    juce::PopupMenu buildMenu();

    // Click and hover zones, in the header's own coordinates.
    juce::Rectangle<int> getThemeSwitchBounds() const;
    juce::Rectangle<int> getMenuButtonBounds() const;
    juce::Rectangle<int> getLayoutHoverZone() const;

    // The help text for a pointer entering at this position; empty where none applies.
    juce::String hoverTextAt (juce::Point<int> position) const;

    juce::Slider& getBrightnessSlider() noexcept { return brightnessSlider; }
    const juce::LookAndFeel& getMenuLookAndFeel() const noexcept { return menuLookAndFeel; }

private:
    // The theme the switch asks for at this position, or the current one outside the switch.
    PhosphorThemeType themeForClickAt (juce::Point<int> position) const;
    void paintSwitchSegment (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, bool selected);
    void paintSunIcon (juce::Graphics& g);

    PhosphorTheme& theme;
    juce::Slider brightnessSlider;
    std::function<void (PhosphorThemeType)> onThemeChange;
    std::function<void (float)> onIntensityChange;
    juce::String layoutName { "STEREO" };
    juce::LookAndFeel_V4 menuLookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeaderBar)
};
