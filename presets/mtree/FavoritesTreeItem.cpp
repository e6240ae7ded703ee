/*
 * Puts a fixed entry for the favourites into the folder tree. The constructor gives the base item
 * a folder under the presets root, while the name, label and painting here do not depend on that
 * folder.
 */
#include "presets/mtree/FavoritesTreeItem.h"

#include "editor/PhosphorTheme.h"
#include "presets/DefaultTypefaceFont.h"
#include "presets/PresetLibrary.h"
#include "presets/mtree/MTreeView.h"

const juce::String FavoritesTreeItem::uniqueName { "virtual:FAVORITES" };
const juce::String FavoritesTreeItem::label { "Favorites" };

namespace
{
// A temporary library is enough to learn the root, since constructing one only computes the path.
juce::File favoritesFolder()
{
    // Without a presets root there is no folder: "FAV" alone would sit at the top of the disk.
    const auto root = PresetLibrary().presetsRoot;
    return root == juce::File() ? juce::File() : root.getChildFile ("FAV");
}
} // namespace

FavoritesTreeItem::FavoritesTreeItem (std::function<void (const juce::File&)> onSelectFolder)
    : MTreeViewItem (favoritesFolder(), std::move (onSelectFolder))
{
    takesFolderDrops = false;
}

bool FavoritesTreeItem::mightContainSubItems()
{
    // Keeps the node a leaf even when its folder exists and has subfolders.
    return false;
}

juce::String FavoritesTreeItem::getUniqueName() const
{
    return uniqueName;
}

void FavoritesTreeItem::paintItem (juce::Graphics& g, int width, int height)
{
    // The theme is reached through the owning view, so an item outside a view, or a view without a
    // theme, paints in white.
    const auto* theme = getOwnerView() != nullptr ? getOwnerView()->getTheme() : nullptr;
    g.setColour (theme != nullptr ? theme->getColour (0.85f) : juce::Colours::white);
    g.setFont (defaultTypefaceFont ((float)height * 0.9f));
    g.drawText (
        label,
        juce::Rectangle<float> ((float)(int)((float)width * 0.12f), 0.0f, (float)std::max (width, 0), (float)height),
        juce::Justification::centredLeft, true);
}

juce::String FavoritesTreeItem::getAccessibilityName()
{
    return label;
}
