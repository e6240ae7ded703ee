#pragma once

#include "presets/ButtonLAF.h"
#include "presets/SaveAsInlinePanel.h"
#include "presets/TreeEditorLAF.h"
#include "presets/WarningInlinePanel.h"
#include "presets/mtree/LookAndFeel_MTree.h"
#include "presets/mtree/MListBox.h"
#include "presets/mtree/MListBoxModel.h"
#include "presets/mtree/MTreeView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class MTreeViewItem;
class PhosphorTheme;
class PluginProcessor;

// The preset browser inside the plug-in window: a transparent overlay that always shows the name
// row (previous arrow, preset name, next arrow, with the modified dot) and, below it, the browser
// with the folder tree, the preset list, six buttons and the inline panels for questions and names.
class MPresetManager : public juce::Component,
                       public juce::DragAndDropContainer,
                       public juce::Button::Listener,
                       public juce::SliderListener<juce::Slider>,
                       public juce::KeyListener,
                       public juce::MultiTimer
{
public:
    using SaveAsInlinePanel = ::SaveAsInlinePanel;
    using WarningInlinePanel = ::WarningInlinePanel;

    explicit MPresetManager (PluginProcessor& processor);
    ~MPresetManager() override;

    void setTheme (PhosphorTheme* newTheme);
    void clearModifiedDot();
    void refreshPresetName();
    juce::String getCurrentPresetName();
    void setBrowserVisible (bool show);
    void openBrowser();

    void setCurrentPreset (const juce::File& file);
    void loadPresetFile (const juce::File& file);
    void loadPresetAtOffset (int offset);
    void updateDeleteButton();

    void onSaveClicked();
    void overwriteCurrentPreset();
    void overwriteSelectedPreset (const juce::File& file);
    void saveWithName (juce::String text);
    void onSaveAsClicked();
    void savePresetAs (juce::String text);

    void onRenameClicked();
    void showRenamePanel();
    void toggleRenamePanel (const juce::String& text);
    void renameSelected (juce::String text);
    void onDeleteClicked();
    void deleteSelected();
    void createNewFolder();

    void rebuildTree (const juce::File& folderToSelect);
    void selectFolder (const juce::File& target);
    MTreeViewItem* findTreeItem (MTreeViewItem* start, const juce::File& folder);
    void revealTreeItem (const juce::File& folder);

    bool handleTreeKey (const juce::KeyPress& key);
    bool handleListKey (const juce::KeyPress& key);

    //==============================================================================================
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider*) override {}
    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;
    void timerCallback (int timerID) override;

    // The editor's next paint stores the window size and clears the marker when this is 1.
    int storeWindowSizePending = 0;

    // Shows a file-system failure: a warning alert with one OK button, by default JUCE's
    // asynchronous alert window.
    std::function<void (const juce::String& title, const juce::String& text)> showWarning;

    static constexpr int dotRepaintTimer = 0;
    static constexpr int markerHandOffTimer = 3;

private:
    friend class MPresetManagerProbe;

    void addPanelButton (juce::ToggleButton& button, LAFs::ButtonLAF& look);
    void handleFolderSelected (const juce::File& folder, bool showsFavourites);
    void buildTreeItems();
    void layOutTreeItems (MTreeViewItem& item, int depth, int rowHeight, int treeWidth, int indent);
    void loadSelectedRow();
    bool loadIfRestorable (const juce::File& file);
    void selectListedFile (const juce::File& file);
    void wireButtonsAndPanels();
    void saveOnKey();
    bool writePreset (const juce::File& target);
    // The sanitised name to save under in the listed folder; empty, after an alert, when the
    // folder is no valid destination or nothing of the name is left.
    juce::String checkedNameForSaving (const juce::String& text);
    bool isInsidePresetsRoot (const juce::File& file) const;
    bool isRenamableFolder (const juce::File& folder) const;
    juce::File selectedRowFile() const;
    // An existing preset inside the root that is not the Default preset.
    bool isChangeablePreset (const juce::File& file) const;
    bool isProtectedDefault (const juce::File& file) const;
    // What Rename and Delete act on: the selected row's file, or with no row the listed folder.
    juce::File selectedEntry() const;
    void renameEntry (const juce::File& entry, const juce::String& text);
    void deleteEntry (const juce::File& entry);
    void listFolderAfterChange (const juce::File& folder);
    juce::File storedPresetFile();
    juce::Rectangle<int> dotArea() const;
    // Whether the marker is to show (1) or not (0), and what the last paint that covered its whole
    // area left (-1 when unknown).
    int markerLit() const;
    int dotPainted = -1;
    int nameRowHeight() const;
    std::vector<LAFs::ButtonLAF*> buttonLookAndFeels();

    //==============================================================================================
    juce::File currentPresetFile;
    PhosphorTheme* theme = nullptr;
    std::unique_ptr<juce::PropertiesFile> favouritesSettings;
    std::function<void (const juce::File&)> onFolderSelected;
    LookAndFeel_MTree treeLookAndFeel;
    juce::File presetsRoot, favouritesFolder;
    MTreeView presetTree;
    MTreeViewItem* presetsItem = nullptr;
    MTreeViewItem* favouritesItem = nullptr;
    MTreeViewItem* superRootItem = nullptr;
    MListBoxModel listModel;
    MListBox presetList;
    LAFs::ButtonLAF newFolderLookAndFeel { 33 };
    juce::ToggleButton newFolderButton;
    LAFs::ButtonLAF deleteLookAndFeel { 33 };
    juce::ToggleButton deleteButton;
    LAFs::ButtonLAF renameLookAndFeel { 33 };
    juce::ToggleButton renameButton;
    LAFs::ButtonLAF closeLookAndFeel { 33 };
    juce::ToggleButton closeButton;
    LAFs::ButtonLAF previousPresetLookAndFeel { 21 };
    juce::ToggleButton previousPresetButton;
    LAFs::ButtonLAF nextPresetLookAndFeel { 22 };
    juce::ToggleButton nextPresetButton;
    PluginProcessor& processor;
    LAFs::ButtonLAF presetNameLookAndFeel { 33 };
    juce::ToggleButton presetNameButton;
    float browserFade = 0.0f;
    LAFs::ButtonLAF saveLookAndFeel { 33 };
    juce::ToggleButton saveButton;
    WarningInlinePanel overwritePanel, deletePanel, renameWarningPanel;
    LAFs::ButtonLAF saveAsLookAndFeel { 33 };
    juce::ToggleButton saveAsButton;
    TreeEditorLAF nameEditorLookAndFeel;
    SaveAsInlinePanel saveAsPanel, renamePanel;
    std::function<void()> pendingOverwrite;
    std::function<void (juce::String)> pendingNameAction;
    // What the shown delete question and rename entry name; each is forgotten when its panel hides,
    // so a confirmation never acts on anything but what was shown.
    juce::File pendingDeleteEntry, pendingRenameEntry;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MPresetManager)
};
