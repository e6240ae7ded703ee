#pragma once

#include "presets/mtree/MTreeViewItem.h"

// The folder tree's hidden root: it holds the favourites node and the presets root's item, stands
// for no folder and takes no drops.
class SuperRootItem : public MTreeViewItem
{
public:
    SuperRootItem();

    bool mightContainSubItems() override;
    juce::String getUniqueName() const override;
    void itemOpennessChanged (bool isNowOpen) override;
    void paintItem (juce::Graphics& g, int width, int height) override;
};
