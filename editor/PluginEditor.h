#pragma once

#include "editor/EditorLayout.h"
#include "editor/PhosphorLookAndFeel.h"
#include "editor/PhosphorTheme.h"
#include "editor/TooltipStrip.h"
#include "engine/PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

class EditableValueLabel;

// The plug-in window: builds its sections in a fixed order, lays them out in the 780 × 577 design
// space scaled to the window's width, routes the widgets' hooks, keeps the window size in the
// plug-in state and shows the about box over a blurred snapshot of itself.
class PluginEditor : public juce::AudioProcessorEditor, public juce::MultiTimer, public juce::ComponentListener
{
public:
    explicit PluginEditor (PluginProcessor& processorToEdit);
    ~PluginEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void componentVisibilityChanged (juce::Component& component) override;
    void timerCallback (int timerID) override;

    static constexpr int refreshTimer = 0;

private:
    friend class PluginEditorProbe;

    void wireHoverText();
    void showHoverText (const juce::String& text);
    void setMainSectionsVisible (bool shouldBeVisible);
    std::vector<juce::Component*> mainSections();
    void showMainSectionsWhenOverlayClosed();
    void captureBlurredBackdrop();
    void showAboutBox();
    bool isAboutBoxUp() const noexcept { return aboutBoxShown != 0; }
    void applyThemeType (PhosphorThemeType type);
    void applyIntensityOffset (float offset);
    void storeWindowSize();

    //==============================================================================================
    PluginProcessor& processor;
    PhosphorTheme theme;
    PhosphorLookAndFeel lookAndFeel { theme };
    // The preferences file comes here, before the Tab targets.
    std::vector<EditableValueLabel*> tabTargets;
    bool tabWrapsAround = true;
    // Then the header bar and the metering region with its three meters.
    // Then the controls row with the six knobs, and the utility row.
    TooltipStrip tooltipStrip { theme };
    // Then the about box, which owns the flag below, and the preset manager panel.
    int aboutBoxShown = 0;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> trimAttachment;
    juce::Image overlayBackdrop;
    // The six user-guide paths come here.
    int baseHeight = EditorLayout::designHeight;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginEditor)
};
