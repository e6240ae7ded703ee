#pragma once

#include "editor/ControlsRow.h"
#include "editor/EditableValueLabel.h"
#include "editor/EditorLayout.h"
#include "editor/EditorPreferences.h"
#include "editor/HeaderBar.h"
#include "editor/MeteringRegion.h"
#include "editor/PhosphorLookAndFeel.h"
#include "editor/PhosphorTheme.h"
#include "editor/StateFollower.h"
#include "editor/TooltipStrip.h"
#include "editor/UtilityRow.h"
#include "editor/VersionWindowGui.h"
#include "engine/PluginProcessor.h"
#include "presets/MPresetManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <vector>

// The plug-in window: builds its sections in a fixed order, lays them out in the 780 × 577 design
// space scaled to the window's width, routes the widgets' hooks, keeps the window size in the
// plug-in state and shows the about box over a blurred snapshot of itself.
class PluginEditor : public juce::AudioProcessorEditor,
                     public juce::MultiTimer,
                     public juce::ComponentListener,
                     private PhosphorTheme::Listener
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

    void registerTabTarget (EditableValueLabel* label);
    void openTabTarget (int index);
    void wireHoverText();
    void showHoverText (const juce::String& text);
    void setMainSectionsVisible (bool shouldBeVisible);
    std::vector<juce::Component*> mainSections();
    void showMainSectionsWhenOverlayClosed();
    void fillBackgroundAroundOpaqueSections (juce::Graphics& g);
    void captureBlurredBackdrop();
    void showAboutBox();
    bool isAboutBoxUp() const noexcept { return versionWindow.shown != 0; }
    void applyThemeType (PhosphorThemeType type);
    void themeChanged() override;
    void applyIntensityOffset (float offset);
    void storeWindowSize();

    // Preferences, user guides, the presets folder and "Set Default Size".
    void restorePreferences();
    void applySkyTau (float seconds);
    void buildUserGuidePaths();
    void openUserGuideByMenuId (int id);
    void openUserGuide (const juce::String& path);
    void showUserGuideMissing();
    void openPresetFolder();
    void setDefaultSize();

    // The meters' data sources and resets.
    void readInputMeter (InputMeter& meter);
    void resetInputPeak (bool right);
    GRStrip::GRSample readGainReduction();
    void storeGrStripRange (int rangeDb);
    void applyStoredGrStripRange();
    // Brings every control that shows what the state holds in step with it.
    void showProcessorState();
    void refreshLoudnessPanel (LoudnessPanel& panel);
    void resetLoudnessReadout (LoudnessPanel::ResetTarget target);
    void applyMeterReference (bool onFoldDown);
    void switchMatchOffAfterFailure();

    //==============================================================================================
    PluginProcessor& processor;
    PhosphorTheme theme;
    PhosphorLookAndFeel lookAndFeel { theme };
    std::unique_ptr<juce::PropertiesFile> preferences { EditorPreferences::create() };
    std::vector<EditableValueLabel*> tabTargets;
    bool tabWrapsAround = true;
    HeaderBar headerBar { theme, [this] (PhosphorThemeType type) { applyThemeType (type); },
                          [this] (float offset) { applyIntensityOffset (offset); } };
    MeteringRegion meteringRegion { theme };
    ControlsRow controlsRow { theme, processor.valueTreeState };
    UtilityRow utilityRow { theme, processor.valueTreeState, processor.abSlotManager };
    TooltipStrip tooltipStrip { theme };
    VersionWindowGui versionWindow { processor, theme };
    MPresetManager presetManager { processor };
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> trimAttachment;
    juce::Image overlayBackdrop;
    // EN, DE, JA dark, then EN, DE, JA print.
    std::array<juce::String, 6> userGuidePaths;
    // Open "not found" notices; they close with the editor.
    std::vector<juce::Component::SafePointer<juce::DialogWindow>> userGuideDialogs;
    int baseHeight = EditorLayout::designHeight;
    // Last, so that it goes first: its hook reaches the sections above.
    StateFollower stateFollower { processor.valueTreeState.state, [this] { showProcessorState(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginEditor)
};
