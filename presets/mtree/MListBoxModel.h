#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class MListBox;
class PhosphorTheme;

// The rows of the preset list (the preset files of one folder, or the favourites), the stars that
// mark favourites and the favourites' settings file. Name rules (Default, the extension, the
// order) ignore case; favourite paths compare as the file system compares names.
class MListBoxModel : public juce::ListBoxModel
{
public:
    MListBoxModel();
    ~MListBoxModel() override;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent& event) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent& event) override;
    juce::var getDragSourceDescription (const juce::SparseSet<int>& rows) override;

    // Lists a folder's preset files, its Default preset first, and leaves the favourites view. The
    // caller refreshes the list box.
    void rescanFolder (const juce::File& folderToList);
    // With true lists the favourites that exist (and refreshes the list box); with false lists the
    // stored folder again, which the caller then refreshes.
    void setShowFavourites (bool show);

    void loadFavourites();
    void storeFavourites();
    // Both re-read the settings file first and write it at once, so that another instance's
    // changes are neither undone nor overwritten later.
    void addFavourite (const juce::String& path);
    void removeFavourite (const juce::String& path);
    bool isFavourite (const juce::String& path) const;

    int indexOfFile (const juce::File& file) const;
    juce::File getFile (int row) const;

    static juce::Array<juce::File> sortFilesByName (juce::Array<juce::File> filesToSort);

    // The favourites' settings file as the panel creates it. JUCE's default place on Linux is a
    // folder in the home; it lies in the application-data folder instead.
    static juce::PropertiesFile::Options favouritesFileOptions();
    static juce::File favouritesFileLocation();
    static std::unique_ptr<juce::PropertiesFile> createFavouritesFile();

    static const juce::String favouritesKey; // "favoritePresets"

    //==============================================================================================
    std::function<void (const juce::File&)> onPresetDoubleClicked;
    std::function<void (const juce::File&)> onPresetClicked;
    juce::Array<juce::File> files;
    juce::File folder;
    std::function<void (const juce::File&)> onFavouriteToggled;
    MListBox* listBox = nullptr;
    PhosphorTheme* theme = nullptr;
    juce::StringArray favourites;
    bool showingFavourites = false;
    juce::PropertiesFile* propertiesFile = nullptr;

private:
    void rereadFavouritesFile();
    void writeFavouritesFile();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MListBoxModel)
};
