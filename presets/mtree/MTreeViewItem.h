#pragma once

#include "editor/ToastMessage.h"
#include "presets/mtree/PresetTreeModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class MTreeView;

// One preset folder in the folder tree. The tree paints it through row components; the item itself
// is never added to a component hierarchy. It fills itself from disk when opened, reports clicks
// and selection through onSelect, and takes dragged folders, dragged presets and dropped files.
class MTreeViewItem : public juce::Component
{
public:
    MTreeViewItem (const juce::File& folder, std::function<void (const juce::File&)> onSelect);
    ~MTreeViewItem() override;

    juce::File folder;
    std::function<void (const juce::File&)> onSelect; // may be empty
    bool isPresetsRoot = false;                       // set by whoever builds the tree, right after construction

    // Shows a drop's warning (an asynchronous OK box by default); tests put a recorder here.
    static std::function<void (const juce::String& title, const juce::String& text)> showWarning;

    //==============================================================================================
    virtual bool mightContainSubItems();
    virtual juce::String getUniqueName() const;
    virtual void itemOpennessChanged (bool isNowOpen);
    virtual int getItemWidth() const;
    virtual bool canBeSelected() const;
    virtual std::unique_ptr<juce::Component> createItemComponent();
    virtual void paintItem (juce::Graphics& g, int width, int height);
    virtual void paintOpenCloseButton (juce::Graphics& g, const juce::Rectangle<float>& area,
                                       juce::Colour backgroundColour, bool isMouseOver);
    virtual void paintHorizontalConnectingLine (juce::Graphics& g, const juce::Line<float>& line);
    virtual void paintVerticalConnectingLine (juce::Graphics& g, const juce::Line<float>& line);
    virtual bool customComponentUsesTreeViewMouseHandler() const;
    virtual void itemClicked (const juce::MouseEvent& e);
    virtual void itemDoubleClicked (const juce::MouseEvent& e);
    virtual void itemSelectionChanged (bool isNowSelected);
    virtual void ownerViewChanged (MTreeView* newOwner);
    virtual juce::String getTooltip();
    // What a screen reader announces for the row: the label the row shows.
    virtual juce::String getAccessibilityName();
    virtual juce::var getDragSourceDescription();
    virtual bool isInterestedInFileDrag (const juce::StringArray& files);
    virtual void filesDropped (const juce::StringArray& files, int insertIndex);
    virtual bool isInterestedInDragSource (const juce::DragAndDropTarget::SourceDetails& details);
    virtual void itemDropped (const juce::DragAndDropTarget::SourceDetails& details, int insertIndex);

    //==============================================================================================
    // Structure. Children are owned; deleting an item deletes its children, last first.
    void addSubItem (MTreeViewItem* newItem, int insertPosition = -1);
    void removeSubItem (int index);
    void clearSubItems();
    int getNumSubItems() const noexcept { return subItems.size(); }
    MTreeViewItem* getSubItem (int index) const noexcept { return subItems[index]; }
    MTreeViewItem* getParentItem() const noexcept { return parentItem; }
    MTreeView* getOwnerView() const noexcept { return ownerView; }
    MTreeViewItem* getTopLevelItem() noexcept;
    // The first item at or below `item`, depth first, whose folder has exactly this full path,
    // `except` aside; every item passed on the way is opened, which fills it from disk.
    static MTreeViewItem* findFolderItem (MTreeViewItem* item, const juce::String& path,
                                          const MTreeViewItem* except = nullptr);
    int getIndexInParent() const noexcept;
    bool isLastOfSiblings() const noexcept;

    // Openness: 0 follows the tree's default, 1 closed, 2 open.
    static constexpr int opennessDefault = 0;
    static constexpr int opennessClosed = 1;
    static constexpr int opennessOpen = 2;
    bool isOpen() const noexcept;
    void setOpen (bool shouldBeOpen);
    void setOpenness (int newOpenness);
    int getOpenness() const noexcept { return openness; }
    void restoreToDefaultOpenness();
    bool isFullyOpen() const noexcept;

    bool isSelected() const noexcept { return selected; }
    void setSelected (bool shouldBeSelected, bool deselectOtherItemsFirst);

    //==============================================================================================
    // Geometry, in the tree's content coordinates.
    int getRowNumberInTree() const noexcept;
    MTreeViewItem* getItemOnRow (int index) noexcept;
    int getNumRows() const noexcept;
    int getIndentX() const noexcept;
    // Ancestors counted, less one when the tree hides its root; 0 outside a tree.
    int getDepth() const noexcept;
    juce::Rectangle<int> getItemPosition (bool relativeToTreeViewTopLeft) const noexcept;
    void updatePositions (int newY);
    int getItemY() const noexcept { return y; }
    int getItemHeight() const noexcept { return itemHeight; }
    void setItemHeight (int newHeight) noexcept { itemHeight = newHeight; }
    // A negative width reaches to the right edge of the view.
    void setItemWidth (int newWidth) noexcept { itemWidth = newWidth; }
    int getTotalHeight() const noexcept { return totalHeight; }
    int getTotalWidth() const noexcept { return totalWidth; }

    void treeHasChanged() const;

    //==============================================================================================
    // Openness state, keyed by unique names: "OPEN" / "CLOSED" elements with an "id" attribute.
    std::unique_ptr<juce::XmlElement> getOpennessState() const;
    void restoreOpennessState (const juce::XmlElement& state);

    // Keeps an item's openness across a change that rebuilds or re-opens it.
    class OpennessRestorer
    {
    public:
        explicit OpennessRestorer (MTreeViewItem& item);
        ~OpennessRestorer();

    private:
        MTreeViewItem& treeItem;
        std::unique_ptr<juce::XmlElement> oldState;

        JUCE_DECLARE_NON_COPYABLE (OpennessRestorer)
    };

    // Paints one row of the given width: selection, body, connecting lines, open/close button.
    void draw (juce::Graphics& g, int width, bool isMouseOverButton);

protected:
    // Whether dragged folders may land on this item; false for the super root and the favourites.
    bool takesFolderDrops = true;

private:
    friend class MTreeView;

    void setOwnerView (MTreeView* newOwner);
    // Last first, each unlinked from this item before it goes.
    void deleteAllSubItems();
    void deselectAllRecursively (MTreeViewItem* itemToIgnore);
    MTreeViewItem* getSelectedItemWithIndex (int& index) noexcept;
    const MTreeViewItem* getTopmostClosedAncestorOrSelf() const noexcept;
    bool areLinesDrawn() const noexcept { return drawLinesSet && drawLinesInside; }

    juce::String getLabel() const;
    PresetTreeModel::DropTarget getDropTarget() const;
    void reportFolder() const;
    // Re-reads the presets root item from disk later and selects the target folder's item.
    void postTreeRefresh (const juce::File& target) const;
    void refreshNow();

    MTreeView* ownerView = nullptr;
    MTreeViewItem* parentItem = nullptr;
    juce::OwnedArray<MTreeViewItem> subItems;
    int openness = opennessDefault;
    int y = 0;
    int itemHeight = 20;
    int totalHeight = 0;
    int itemWidth = 50;
    int totalWidth = 0;
    bool selected = false;
    bool drawLinesInside = false, drawLinesSet = false;

    ToastMessage toast; // never shown

    JUCE_DECLARE_NON_COPYABLE (MTreeViewItem)
};
