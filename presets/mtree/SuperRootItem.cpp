#include "presets/mtree/SuperRootItem.h"

SuperRootItem::SuperRootItem()
    : MTreeViewItem ({}, {})
{
    takesFolderDrops = false;
}

bool SuperRootItem::mightContainSubItems()
{
    return true;
}

juce::String SuperRootItem::getUniqueName() const
{
    return "superRoot";
}

// Its children are put in by the preset manager, never read from disk.
void SuperRootItem::itemOpennessChanged (bool) {}

void SuperRootItem::paintItem (juce::Graphics&, int, int) {}
