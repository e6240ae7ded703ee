#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

class MTreeViewItem;
class PhosphorTheme;

// The preset browser's folder tree: a scrolling, single-selection tree of MTreeViewItems with
// open/close buttons, drop targeting and accessibility. It has no key bindings of its own (every
// key goes to onKeyPress and is consumed), paints no background and frames itself over its rows.
class MTreeView : public juce::Component,
                  public juce::SettableTooltipClient,
                  public juce::FileDragAndDropTarget,
                  public juce::DragAndDropTarget
{
public:
    // What a look-and-feel for the tree may offer. The tree itself draws its open/close boxes
    // through juce::TreeView's drawing method and takes its indent from setIndentSize.
    class LookAndFeelMethods
    {
    public:
        virtual ~LookAndFeelMethods() = default;
        virtual void drawTreeviewPlusMinusBox (juce::Graphics& g, const juce::Rectangle<float>& area,
                                               juce::Colour backgroundColour, bool isOpen, bool isMouseOver) = 0;
        virtual bool areLinesDrawnForTreeView (MTreeView& tree) = 0;
        virtual int getTreeViewIndentSize (MTreeView& tree) = 0;
    };

    explicit MTreeView (const juce::String& treeName = {});
    ~MTreeView() override;

    // The root is not owned: replacing it leaves the old one to its owner.
    void setRootItem (MTreeViewItem* newRootItem);
    MTreeViewItem* getRootItem() const noexcept { return rootItem; }
    void deleteRootItem();
    void setRootItemVisible (bool shouldBeVisible);
    bool isRootItemVisible() const noexcept { return rootItemVisible; }
    void setDefaultOpenness (bool isOpenByDefault);
    bool areItemsOpenByDefault() const noexcept { return defaultOpenness; }
    void setIndentSize (int newIndentSize);
    int getIndentSize() const noexcept;

    int getNumRowsInTree() const;
    MTreeViewItem* getItemOnRow (int row) const;
    MTreeViewItem* getItemAt (int yInTree) const;
    MTreeViewItem* getSelectedItem (int index) const;
    juce::Component* getItemComponent (const MTreeViewItem* item) const;
    juce::Viewport* getViewport() const noexcept;

    void moveSelectedRow (int delta);
    void moveByPages (int numPages);
    bool toggleOpenSelectedItem();
    void scrollToKeepItemVisible (const MTreeViewItem* item);

    void setTheme (PhosphorTheme* newTheme);
    PhosphorTheme* getTheme() const noexcept { return theme; }

    // Positions and rows are recalculated on the next message-loop pass; a given view position
    // is applied after that.
    void updateVisibleItems (std::optional<juce::Point<int>> viewPosition = std::nullopt);

    //==============================================================================================
    void enablementChanged() override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    void colourChanged() override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragMove (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;
    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragEnter (const SourceDetails& details) override;
    void itemDragMove (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

    // Every key pressed while the tree has the focus comes here; its answer is not used.
    std::function<bool (const juce::KeyPress&)> onKeyPress;

private:
    class MTreeViewport;
    class ContentComponent;
    class ItemComponent;
    struct InsertPoint;
    class InsertPointHighlight;
    class TargetGroupHighlight;
    friend class MTreeViewItem;
    friend class MTreeViewProbe;

    ContentComponent* getContentComponent() const noexcept;
    void itemBeingDeleted (const MTreeViewItem* item);
    void handleDrag (const juce::StringArray& files, const SourceDetails& details);
    void handleDrop (const juce::StringArray& files, const SourceDetails& details);
    void handleDragMove (const InsertPoint& insertPoint);
    void hideDragHighlight() noexcept;

    std::unique_ptr<MTreeViewport> viewport;
    MTreeViewItem* rootItem = nullptr;
    std::unique_ptr<InsertPointHighlight> dragInsertPointHighlight;
    std::unique_ptr<TargetGroupHighlight> dragTargetGroupHighlight;
    int indentSize = -1;
    bool defaultOpenness = false;
    bool rootItemVisible = true;
    PhosphorTheme* theme = nullptr;

    JUCE_DECLARE_NON_COPYABLE (MTreeView)
};
