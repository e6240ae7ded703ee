/*
 * Lets tests drive an open PluginEditor from inside: calls are forwarded to the editor's own
 * methods, and accessors return references to its live parts, so a test sees and changes the real
 * objects, not copies. Closing the about box is the exception, as it sets the window's state
 * directly.
 */
#pragma once

#include "editor/PluginEditor.h"

// Reaches the editor's private hooks the way its widgets would call them.
class PluginEditorProbe
{
public:
    explicit PluginEditorProbe (PluginEditor& e)
        : editor (e)
    {
    }

    void applyThemeType (PhosphorThemeType type) { editor.applyThemeType (type); }
    void applyIntensityOffset (float offset) { editor.applyIntensityOffset (offset); }
    void showHoverText (const juce::String& text) { editor.showHoverText (text); }
    void showAboutBox() { editor.showAboutBox(); }
    // An overlay closed the other way round, hidden before its flag is cleared: then the editor's
    // timer is what brings the sections back.
    void closeAboutBox()
    {
        editor.versionWindow.setVisible (false);
        editor.versionWindow.shown = 0;
    }
    bool isAboutBoxUp() const { return editor.isAboutBoxUp(); }
    // Refers to the editor's own image, so a later snapshot shows through a reference that was
    // kept.
    const juce::Image& backdrop() const { return editor.overlayBackdrop; }
    PhosphorTheme& theme() { return editor.theme; }
    TooltipStrip& tooltipStrip() { return editor.tooltipStrip; }
    ControlsRow& controlsRow() { return editor.controlsRow; }
    MeteringRegion& meteringRegion() { return editor.meteringRegion; }
    UtilityRow& utilityRow() { return editor.utilityRow; }
    TrimKnob& trimKnob() { return editor.meteringRegion.loudnessPanel.trimKnob; }
    std::vector<juce::Component*> mainSections() { return editor.mainSections(); }
    MPresetManager& presetManager() { return editor.presetManager; }
    HeaderBar& headerBar() { return editor.headerBar; }
    VersionWindowGui& versionWindow() { return editor.versionWindow; }
    // The editor holds its preferences by pointer, which must be set before this is called.
    juce::PropertiesFile& preferences() { return *editor.preferences; }
    const std::array<juce::String, 6>& userGuidePaths() const { return editor.userGuidePaths; }
    void applySkyTau (float seconds) { editor.applySkyTau (seconds); }
    void openUserGuide (const juce::String& path) { editor.openUserGuide (path); }
    void openPresetFolder() { editor.openPresetFolder(); }
    void setDefaultSize() { editor.setDefaultSize(); }

private:
    // Not owned: the probe must not be used after its editor has been closed.
    PluginEditor& editor;
};
