/*
 * Forwards to the members of one MPresetManager so that a test can inspect and drive them
 * directly. The probe holds a reference and no state of its own, so each accessor reads the
 * manager as it is at the call, and the probe must not be used once its manager is destroyed.
 */
#pragma once

#include "presets/MPresetManager.h"

// Reaches the preset manager's parts the way its own widgets and callbacks reach them.
class MPresetManagerProbe
{
public:
    explicit MPresetManagerProbe (MPresetManager& m)
        : manager (m)
    {
    }

    MTreeView& tree() { return manager.presetTree; }
    MListBox& list() { return manager.presetList; }
    MListBoxModel& model() { return manager.listModel; }
    // These three hand out the manager's own pointer, without checking it or taking ownership, so
    // a caller has to rule out null before it dereferences one.
    MTreeViewItem* superRoot() { return manager.superRootItem; }
    MTreeViewItem* favouritesItem() { return manager.favouritesItem; }
    MTreeViewItem* presetsItem() { return manager.presetsItem; }
    // Returned by reference: a result kept as a reference changes with the next load, so copy the
    // File to remember what was current before.
    const juce::File& currentPresetFile() const { return manager.currentPresetFile; }
    float browserFade() const { return manager.browserFade; }
    juce::Rectangle<int> dotArea() const { return manager.dotArea(); }

    juce::ToggleButton& previousButton() { return manager.previousPresetButton; }
    juce::ToggleButton& nextButton() { return manager.nextPresetButton; }
    juce::ToggleButton& nameButton() { return manager.presetNameButton; }
    juce::ToggleButton& newFolderButton() { return manager.newFolderButton; }
    juce::ToggleButton& deleteButton() { return manager.deleteButton; }
    juce::ToggleButton& closeButton() { return manager.closeButton; }
    juce::ToggleButton& saveButton() { return manager.saveButton; }
    juce::ToggleButton& saveAsButton() { return manager.saveAsButton; }
    juce::ToggleButton& renameButton() { return manager.renameButton; }

    WarningInlinePanel& overwritePanel() { return manager.overwritePanel; }
    WarningInlinePanel& deletePanel() { return manager.deletePanel; }
    WarningInlinePanel& renameWarningPanel() { return manager.renameWarningPanel; }
    SaveAsInlinePanel& saveAsPanel() { return manager.saveAsPanel; }
    SaveAsInlinePanel& renamePanel() { return manager.renamePanel; }

    // The six browser buttons in their order along the bottom.
    std::vector<juce::ToggleButton*> bottomButtons()
    {
        // The tests index this list and expect entry i at x = 100 * i with the i-th label, so the
        // order here has to stay the order on screen.
        return { &manager.newFolderButton, &manager.saveButton,   &manager.saveAsButton,
                 &manager.renameButton,    &manager.deleteButton, &manager.closeButton };
    }

    std::vector<juce::Component*> inlinePanels()
    {
        return { &manager.overwritePanel, &manager.deletePanel, &manager.renameWarningPanel, &manager.saveAsPanel,
                 &manager.renamePanel };
    }

    std::vector<LAFs::ButtonLAF*> buttonLookAndFeels() { return manager.buttonLookAndFeels(); }
    LookAndFeel_MTree& treeLookAndFeel() { return manager.treeLookAndFeel; }

    // What a press of the button does after the toggle: its listener and its click handler.
    void click (juce::Button& button) { button.triggerClick(); }

private:
    MPresetManager& manager;
};
