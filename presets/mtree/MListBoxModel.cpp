/*
 * Fills and paints the preset list, answers clicks on it and keeps the favourites. The rows live
 * in files, which is refilled from either a folder or the favourites, and the row numbers of the
 * other methods index into it. The favourites are held in memory as paths and kept in
 * propertiesFile, which this class does not own. A star click rereads that file, changes the list
 * and saves it before the list box is repainted. Set propertiesFile before calling loadFavourites,
 * or the list comes out empty.
 */
#include "presets/mtree/MListBoxModel.h"

#include "editor/PhosphorTheme.h"
#include "engine/ParameterIds.h"
#include "engine/SettingsMigration.h"
#include "presets/DefaultTypefaceFont.h"
#include "presets/PresetLibrary.h"
#include "presets/mtree/MListBox.h"
#include "presets/mtree/PresetDisplayName.h"
#include "presets/mtree/PresetTreeModel.h"

#include <algorithm>

// One value under this key holds the whole list, one path per line.
const juce::String MListBoxModel::favouritesKey { "favoritePresets" };

namespace
{
const juce::String defaultName { "Default" };

// The star's square in a row of that height; drawing and clicking use the same one.
struct StarSquare
{
    // A row 24 high gives a margin of 3 and a side of 18. The minimums win in low rows: at height
    // 10 the margin is 2 and the side 14, more than the row itself holds.
    explicit StarSquare (int rowHeight)
        : margin (std::max (rowHeight / 8, 2))
        , side (std::max (rowHeight - 2 * margin, 14))
    {
    }

    bool contains (juce::Point<int> p) const
    {
        // The right and bottom edges are exclusive, as in a JUCE rectangle, so the clickable
        // pixels match area().
        return p.x >= margin && p.x < margin + side && p.y >= margin && p.y < margin + side;
    }

    juce::Rectangle<int> area() const { return { margin, margin, side, side }; }

    int margin;
    int side;
};

// Favourites are paths: they are the same favourite exactly when they name the same file.
bool isSamePath (const juce::String& a, const juce::String& b)
{
    // On a file system that ignores case, two spellings of a path are one favourite; elsewhere
    // they are two.
    return juce::File::areFileNamesCaseSensitive() ? a == b : a.equalsIgnoreCase (b);
}

int indexOfPath (const juce::StringArray& paths, const juce::String& path)
{
    for (int i = 0; i < paths.size(); ++i)
        if (isSamePath (paths[i], path))
            return i;
    return -1;
}

// Files whose names start with a dot are left out of folder listings even when they carry the
// preset extension.
bool isListablePreset (const juce::File& file)
{
    return !file.getFileName().startsWithChar ('.') && PresetLibrary::isPresetFile (file);
}

bool hasDefaultName (const juce::File& file)
{
    return presetDisplayName (file).equalsIgnoreCase (defaultName);
}
} // namespace

juce::PropertiesFile::Options MListBoxModel::favouritesFileOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = Q58Ids::productName + "_Presets";
    options.filenameSuffix = "settings";
    options.folderName = "Fennoq Trevane/" + Q58Ids::productName;
    options.osxLibrarySubFolder = "Application Support";
    options.millisecondsBeforeSaving = 200;
    return options;
}

juce::File MListBoxModel::favouritesFileLocation()
{
    const auto options = favouritesFileOptions();
    return SettingsMigration::getLegacySettingsFile (options.folderName, options.applicationName);
}

std::unique_ptr<juce::PropertiesFile> MListBoxModel::createFavouritesFile()
{
    // The location is passed explicitly; with the options alone JUCE would work out its own
    // default place.
    return std::make_unique<juce::PropertiesFile> (favouritesFileLocation(), favouritesFileOptions());
}

MListBoxModel::MListBoxModel() = default;
MListBoxModel::~MListBoxModel() = default;

//==================================================================================================
int MListBoxModel::getNumRows()
{
    return files.size();
}

void MListBoxModel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    // JUCE may ask for rows past the end of the list when it fills the visible area, so the index
    // is checked before files is read.
    if (!juce::isPositiveAndBelow (row, files.size()))
        return;

    const auto base = theme != nullptr ? theme->getColour (0.85f) : juce::Colours::white;
    if (rowIsSelected)
    {
        g.setColour (base.withAlpha ((juce::uint8)102));
        g.fillRect (0, 0, width, height);
    }

    const auto& file = files.getReference (row);
    const StarSquare star (height);
    const bool favourite = isFavourite (file.getFullPathName());
    g.setColour (favourite ? juce::Colour (0xffffff00) : base);
    g.setFont (defaultTypefaceFont ((float)height * 1.1f));
    g.drawFittedText (favourite ? juce::String::fromUTF8 ("\xe2\x98\x85") : juce::String::fromUTF8 ("\xe2\x98\x86"),
                      star.area(), juce::Justification::centred, 1);

    // The name starts after the star and a gap: at height 24 that is 3 + 18 + 6 = 27. In a very
    // narrow list the width stops at 0 instead of turning negative.
    const int nameX = star.margin + star.side + std::max (height / 6, 6);
    const int nameWidth = std::max (width - nameX - 4, 0);
    g.setColour (base);
    g.setFont (defaultTypefaceFont ((float)height * 0.8f));
    g.drawText (presetDisplayName (file), juce::Rectangle<float> ((float)nameX, 0.0f, (float)nameWidth, (float)height),
                juce::Justification::centredLeft, true);
}

void MListBoxModel::listBoxItemClicked (int row, const juce::MouseEvent& event)
{
    if (!juce::isPositiveAndBelow (row, files.size()) || listBox == nullptr)
        return;

    const auto rowArea = listBox->getRowPosition (row, true);
    // The event's position is relative to the component that was clicked. It is converted to the
    // list box first and then to the row, whose position already accounts for scrolling, so that
    // it can be tested against the star's square.
    const auto click = listBox->getLocalPoint (event.eventComponent, event.position).toInt();
    const auto inRow = click - rowArea.getTopLeft();
    // A copy, not a reference: the callbacks below may refill files while this path is still
    // needed.
    const auto file = files[row];

    // A click on the star only toggles the favourite; it neither selects the row nor reports a
    // preset click. The toggle does not touch files, so in the favourites view a row that lost its
    // star stays until the list is filled again.
    if (StarSquare (listBox->getRowHeight()).contains (inRow))
    {
        if (isFavourite (file.getFullPathName()))
            removeFavourite (file.getFullPathName());
        else
            addFavourite (file.getFullPathName());
        listBox->updateContent();
        // The toggle rereads the favourites file, where another window may have changed the stars
        // of other rows: every row is repainted, not only this one.
        listBox->repaint();
        if (onFavouriteToggled)
            onFavouriteToggled (file);
        return;
    }

    auto* owner = dynamic_cast<juce::ListBox*> (event.eventComponent);
    if (owner == nullptr && event.eventComponent != nullptr)
        owner = event.eventComponent->findParentComponentOfClass<juce::ListBox>();
    if (owner != nullptr)
        owner->selectRow (row, true, true);
    if (onPresetClicked)
        onPresetClicked (file);
}

void MListBoxModel::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    if (juce::isPositiveAndBelow (row, files.size()) && onPresetDoubleClicked)
        onPresetDoubleClicked (files[row]);
}

juce::var MListBoxModel::getDragSourceDescription (const juce::SparseSet<int>& rows)
{
    juce::Array<juce::File> dragged;
    for (int i = 0; i < rows.size(); ++i)
        if (juce::isPositiveAndBelow (rows[i], files.size()))
            dragged.add (files[rows[i]]);

    // all_of is true for an empty list, which is why emptiness is tested separately below. An
    // empty result tells JUCE not to start a drag, so one file that is not a preset stops the
    // whole selection from being dragged.
    const bool allPresets = std::all_of (dragged.begin(), dragged.end(), PresetLibrary::isPresetFile);
    if (dragged.isEmpty() || !allPresets)
        return {};
    return PresetTreeModel::presetsDragDescription (dragged);
}

//==================================================================================================
void MListBoxModel::rescanFolder (const juce::File& folderToList)
{
    showingFavourites = false;
    // The folder is remembered even if it turns out not to exist, so leaving the favourites view
    // later tries the same one again.
    folder = folderToList;
    files.clear();

    if (!folder.isDirectory())
        return;

    const auto children = folder.findChildFiles (juce::File::findFiles, false, "*");
    for (const auto& child : children)
        if (isListablePreset (child) && !hasDefaultName (child))
            files.add (child);

    files = sortFilesByName (files);

    // The Default preset goes in after sorting, or its name would be sorted among the others. If
    // several spellings exist, each is put in front of the one before.
    for (const auto& child : children)
        if (isListablePreset (child) && hasDefaultName (child))
            files.insert (0, child);
}

void MListBoxModel::setShowFavourites (bool show)
{
    showingFavourites = show;
    files.clear();

    if (!show)
    {
        rescanFolder (folder);
        return;
    }

    for (const auto& path : favourites)
    {
        // juce::File expects an absolute path, so an empty or relative entry is skipped before a
        // File is made from it.
        if (path.isEmpty() || !juce::File::isAbsolutePath (path))
            continue;
        const juce::File file (path);
        // A favourite whose file is missing is only left out of the rows. Its path stays in the
        // stored list, so it shows up again once the file is back.
        if (file.existsAsFile() && PresetLibrary::isPresetFile (file))
            files.add (file);
    }
    files = sortFilesByName (files);

    if (listBox != nullptr)
        listBox->updateContent();
}

juce::Array<juce::File> MListBoxModel::sortFilesByName (juce::Array<juce::File> filesToSort)
{
    const int count = filesToSort.size();
    // Each pass moves the largest remaining name to the end, so count - 1 passes are enough, and
    // lists of 0 or 1 files are returned as they are. Equal names are swapped too, so do not rely
    // on their order: two files with equal names come back exchanged.
    for (int pass = 0; pass < count - 1; ++pass)
        for (int j = 1; j < count; ++j)
            if (presetDisplayName (filesToSort[j - 1]).compareIgnoreCase (presetDisplayName (filesToSort[j])) >= 0)
                filesToSort.swap (j - 1, j);
    return filesToSort;
}

//==================================================================================================
void MListBoxModel::loadFavourites()
{
    // Clearing comes before the null check, so without a settings file there are no favourites
    // rather than old ones.
    favourites.clear();
    if (propertiesFile == nullptr)
        return;

    juce::StringArray lines;
    lines.addLines (propertiesFile->getValue (favouritesKey));
    // Blank lines and repeated paths are dropped here, so the list holds each file once. The trim
    // is only for the test; the path is kept as stored.
    for (const auto& line : lines)
        if (line.trim().isNotEmpty() && indexOfPath (favourites, line) < 0)
            favourites.add (line);
}

// Only updates the value in memory. The disk write follows from writeFavouritesFile or from the
// delayed save set in the options.
void MListBoxModel::storeFavourites()
{
    if (propertiesFile != nullptr)
        propertiesFile->setValue (favouritesKey, favourites.joinIntoString ("\n"));
}

void MListBoxModel::addFavourite (const juce::String& path)
{
    rereadFavouritesFile();
    if (indexOfPath (favourites, path) < 0)
        favourites.add (path);
    storeFavourites();
    writeFavouritesFile();
}

void MListBoxModel::removeFavourite (const juce::String& path)
{
    rereadFavouritesFile();
    // Runs backwards so that removing an entry does not shift the ones still to be checked.
    for (int i = favourites.size(); --i >= 0;)
        if (isSamePath (favourites[i], path))
            favourites.remove (i);
    storeFavourites();
    writeFavouritesFile();
}

bool MListBoxModel::isFavourite (const juce::String& path) const
{
    return indexOfPath (favourites, path) >= 0;
}

void MListBoxModel::rereadFavouritesFile()
{
    if (propertiesFile == nullptr)
        return;
    // A change of ours still waiting for the write-behind goes first, or the re-read would lose it.
    propertiesFile->saveIfNeeded();
    // The list is rebuilt from the file, so a path added to favourites without storeFavourites is
    // lost here. Make changes after this call, as adding and removing do.
    propertiesFile->reload();
    loadFavourites();
}

void MListBoxModel::writeFavouritesFile()
{
    if (propertiesFile != nullptr)
        propertiesFile->saveIfNeeded();
}

//==================================================================================================
int MListBoxModel::indexOfFile (const juce::File& file) const
{
    // Paths are compared exactly here, including case, unlike the favourites. The result is -1
    // when the file is not among the current rows.
    const auto path = file.getFullPathName();
    for (int i = 0; i < files.size(); ++i)
        if (files.getReference (i).getFullPathName() == path)
            return i;
    return -1;
}

juce::File MListBoxModel::getFile (int row) const
{
    // A row outside the list, such as -1 for no selection, gives an empty File.
    return juce::isPositiveAndBelow (row, files.size()) ? files[row] : juce::File();
}
