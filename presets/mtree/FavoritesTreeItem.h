#pragma once

#include "presets/mtree/MTreeViewItem.h"

// The node that stands for the favourite presets. Its folder, "FAV" in the presets root, does not
// normally exist (the favourites are a list in a settings file); when it does, the node acts as a
// folder item for it, except that it never takes a dragged folder.
class FavoritesTreeItem : public MTreeViewItem
{
public:
    explicit FavoritesTreeItem (std::function<void (const juce::File&)> onSelect);

    bool mightContainSubItems() override;
    juce::String getUniqueName() const override;
    void paintItem (juce::Graphics& g, int width, int height) override;
    juce::String getAccessibilityName() override;

    static const juce::String uniqueName; // "virtual:FAVORITES"
    static const juce::String label;      // "Favorites"
};
