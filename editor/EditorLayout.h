#pragma once

#include <juce_graphics/juce_graphics.h>

// Where the editor's sections sit: rectangles in the 780 × 577 design space, which the editor
// scales uniformly by window width / 780, and the preset panel in real window pixels.
struct EditorLayout
{
    static constexpr int designWidth = 780;
    static constexpr int designHeight = 577;
    static constexpr double aspectRatio = (double)designWidth / (double)designHeight;
    static constexpr int minimumWidth = 624;
    static constexpr int minimumHeight = 462;
    static constexpr int maximumWidth = 1560;
    static constexpr int maximumHeight = 1154;

    juce::Rectangle<int> headerBar;
    juce::Rectangle<int> meteringRegion;
    juce::Rectangle<int> controlsRow;
    juce::Rectangle<int> utilityRow;
    juce::Rectangle<int> tooltipStrip;
    juce::Rectangle<int> versionWindow;

    static EditorLayout forBaseHeight (int baseHeight);

    static float scaleForWidth (int windowWidth) noexcept;

    // The window height that keeps the design aspect for a width.
    static int heightForWidth (int windowWidth) noexcept;

    // Not scaled: a share of the window, in pixels.
    static juce::Rectangle<int> presetManagerBounds (int windowWidth, int windowHeight) noexcept;
};
