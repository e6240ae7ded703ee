#include "KnobTestSupport.h"
#include "PixelCountSupport.h"

#include "editor/PhosphorTheme.h"
#include "presets/mtree/MListBox.h"
#include "presets/mtree/MListBoxModel.h"
#include "presets/mtree/PresetDisplayName.h"
#include "unit/TemporaryHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using KnobTestSupport::looksLike;
using KnobTestSupport::SimulatedMouse;

namespace
{
const juce::Colour starYellow { 0xffffff00 };

// The preset list as the panel wires it (one selected row, selected on the press), over a folder of
// a throw-away home, with every callback recorded.
class PresetListBoxTest : public ::testing::Test
{
protected:
    PresetListBoxTest()
    {
        home.presetsRoot().createDirectory();
        for (const auto* name : { "Alpha.Q58Preset", "Beta.Q58Preset", "Gamma.Q58Preset" })
            home.presetsRoot().getChildFile (name).replaceWithText (name);

        list.setMultipleSelectionEnabled (false);
        list.setRowSelectedOnMouseDown (true);
        list.setMouseMoveSelectsRows (false);
        list.setColour (juce::ListBox::backgroundColourId, juce::Colours::black.withAlpha (0.9f));
        list.setModel (&model);
        list.setVisible (true);
        model.listBox = &list;
        model.propertiesFile = settings.get();
        model.onPresetClicked = [this] (const juce::File& f) { clicked.push_back (f); };
        model.onPresetDoubleClicked = [this] (const juce::File& f) { doubleClicked.push_back (f); };
        model.onFavouriteToggled = [this] (const juce::File& f) { toggled.push_back (f); };
        model.loadFavourites();
        model.rescanFolder (home.presetsRoot());
        layOut (24);
    }

    ~PresetListBoxTest() override { list.setModel (nullptr); }

    void layOut (int rowHeight)
    {
        list.setRowHeight (rowHeight);
        list.setBounds (0, 0, 300, rowHeight * 5);
        list.updateContent();
    }

    // A press and release at a point of the list, delivered to the row's own component as the
    // list box's peer would.
    void clickAt (juce::Point<int> inList)
    {
        auto* rowComponent = list.getComponentAt (inList);
        ASSERT_NE (rowComponent, nullptr) << inList.toString();
        ASSERT_EQ (rowComponent->getParentComponent(), list.getViewport()->getViewedComponent()) << inList.toString();
        SimulatedMouse mouse (*rowComponent);
        const auto local = rowComponent->getLocalPoint (&list, inList).toFloat();
        mouse.press (local, juce::ModifierKeys::leftButtonModifier);
        mouse.release();
    }

    juce::File fileOf (int row) const { return model.getFile (row); }

    juce::Component* rowComponent (int row)
    {
        return list.getComponentAt (list.getRowPosition (row, true).getCentre());
    }

    // An event on a row's component at a point of it, for calling the model directly.
    juce::MouseEvent eventOnRow (int row, juce::Point<float> at)
    {
        auto* rowComponent = this->rowComponent (row);
        return { juce::Desktop::getInstance().getMainMouseSource(),
                 at,
                 juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                 1.0f,
                 0.0f,
                 0.0f,
                 0.0f,
                 0.0f,
                 rowComponent,
                 rowComponent,
                 juce::Time(),
                 at,
                 juce::Time(),
                 1,
                 false };
    }

    TemporaryHome home;
    std::unique_ptr<juce::PropertiesFile> settings = MListBoxModel::createFavouritesFile();
    MListBoxModel model;
    MListBox list;
    std::vector<juce::File> clicked, doubleClicked, toggled;
};
} // namespace

//==================================================================================================
TEST_F (PresetListBoxTest, TheStarSquareTogglesTheFavouriteAndTheRestOfTheRowSelects)
{
    // Margin m = max(h / 8, 2) and side s = max(h - 2m, 14): the square [m, m + s) toggles.
    const struct
    {
        int rowHeight, margin, side;
    } sizes[] = { { 10, 2, 14 }, { 24, 3, 18 }, { 40, 5, 30 } };

    for (const auto& size : sizes)
    {
        SCOPED_TRACE (size.rowHeight);
        layOut (size.rowHeight);
        const int m = size.margin, s = size.side;
        const int top = list.getRowPosition (1, true).getY();
        const auto path = fileOf (1).getFullPathName();

        // Clicks land in the row under the pointer: a square taller than the row (h = 10) is cut off.
        const int lastInside = std::min (m + s, size.rowHeight) - 1;
        for (const auto star : { juce::Point<int> (m, m), juce::Point<int> (m + s - 1, lastInside) })
        {
            SCOPED_TRACE (star.toString());
            const bool wasFavourite = model.isFavourite (path);
            clicked.clear();
            toggled.clear();
            clickAt (star.translated (0, top));
            EXPECT_NE (model.isFavourite (path), wasFavourite);
            EXPECT_EQ (toggled, std::vector<juce::File> { fileOf (1) });
            EXPECT_TRUE (clicked.empty());
        }

        for (const auto outside : { juce::Point<int> (m + s, m), juce::Point<int> (m - 1, m),
                                    juce::Point<int> (m, m - 1), juce::Point<int> (250, m) })
        {
            SCOPED_TRACE (outside.toString());
            list.deselectAllRows();
            clicked.clear();
            toggled.clear();
            clickAt (outside.translated (0, top));
            EXPECT_TRUE (toggled.empty());
            EXPECT_EQ (clicked, std::vector<juce::File> { fileOf (1) });
            EXPECT_EQ (list.getSelectedRows().size(), 1);
            EXPECT_TRUE (list.isRowSelected (1));
        }
    }
    EXPECT_TRUE (model.favourites.isEmpty());
}

TEST_F (PresetListBoxTest, AStarClickLeavesThePressSelectionAndAnotherRowSelectsAlone)
{
    clickAt ({ 200, list.getRowPosition (0, true).getCentreY() });
    EXPECT_TRUE (list.isRowSelected (0));

    clickAt (list.getRowPosition (2, true).getTopLeft().translated (3, 3));
    EXPECT_TRUE (model.isFavourite (fileOf (2).getFullPathName()));
    EXPECT_TRUE (list.isRowSelected (2));
    EXPECT_EQ (list.getNumSelectedRows(), 1);
    EXPECT_EQ (clicked, std::vector<juce::File> { fileOf (0) });
}

TEST_F (PresetListBoxTest, DoubleClicksReportTheRowsFile)
{
    SimulatedMouse (*rowComponent (1)).doubleClick ({ 100.0f, 5.0f });
    EXPECT_EQ (doubleClicked, std::vector<juce::File> { fileOf (1) });

    model.listBoxItemDoubleClicked (3, eventOnRow (1, { 100.0f, 5.0f }));
    model.listBoxItemDoubleClicked (-1, eventOnRow (1, { 100.0f, 5.0f }));
    EXPECT_EQ (doubleClicked.size(), 1u);
}

TEST_F (PresetListBoxTest, ClicksOnRowsThatAreNotThereDoNothing)
{
    const auto press = eventOnRow (0, { 3.0f, 3.0f });
    for (const int row : { -1, 3 })
        model.listBoxItemClicked (row, press);
    model.listBox = nullptr;
    model.listBoxItemClicked (0, press);

    EXPECT_TRUE (model.favourites.isEmpty());
    EXPECT_TRUE (clicked.empty());
    EXPECT_TRUE (toggled.empty());
}

TEST_F (PresetListBoxTest, KeysGoToTheHookAndNeverMoveTheSelection)
{
    list.selectRow (1);
    std::vector<int> keys;
    const juce::KeyPress down (juce::KeyPress::downKey);
    const juce::KeyPress home (juce::KeyPress::homeKey);

    EXPECT_TRUE (list.keyPressed (down));
    list.keyHook = [&keys] (const juce::KeyPress& key)
    {
        keys.push_back (key.getKeyCode());
        return false;
    };
    EXPECT_TRUE (list.keyPressed (down));
    EXPECT_TRUE (list.keyPressed (home));

    EXPECT_EQ (keys, (std::vector<int> { down.getKeyCode(), home.getKeyCode() }));
    EXPECT_EQ (list.getSelectedRow(), 1);
}

//==================================================================================================
TEST_F (PresetListBoxTest, PaintsSeeThroughWithAFrameOnThreeSidesAndStarsForFavourites)
{
    list.setColour (juce::ListBox::outlineColourId, juce::Colours::red);
    model.addFavourite (fileOf (0).getFullPathName());
    list.selectRow (2);
    list.updateContent();

    const auto image = KnobTestSupport::render (list);
    KnobTestSupport::saveSnapshot (image, "MListBox_unthemed");

    // Frame: light grey at half alpha on the left, top and bottom; the right edge is clipped.
    const int bottom = list.getHeight() - 1;
    for (const auto p : { juce::Point<int> (0, 30), juce::Point<int> (150, 0), juce::Point<int> (150, bottom) })
    {
        const auto pixel = image.getPixelAt (p.x, p.y);
        EXPECT_NEAR (pixel.getAlpha(), 128, 2) << p.toString();
        EXPECT_TRUE (looksLike (pixel, juce::Colours::lightgrey)) << p.toString();
    }
    EXPECT_EQ (image.getPixelAt (299, 90).getAlpha(), 0);
    // Below the rows nothing is filled, although the list has a background colour.
    EXPECT_EQ (image.getPixelAt (150, 100).getAlpha(), 0);

    // The selected row is filled with the base colour at alpha 0.4; the others are not filled.
    const auto selected = image.getPixelAt (295, list.getRowPosition (2, true).getCentreY());
    EXPECT_NEAR (selected.getAlpha(), 102, 2);
    EXPECT_TRUE (looksLike (selected, juce::Colours::white));
    EXPECT_EQ (image.getPixelAt (295, list.getRowPosition (1, true).getCentreY()).getAlpha(), 0);

    // The favourite's star is yellow; the other rows' stars have none.
    const auto countYellow = [&image] (juce::Rectangle<int> area)
    {
        int count = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (const auto pixel = image.getPixelAt (x, y);
                    pixel.getAlpha() > 200 && looksLike (pixel, starYellow, 40))
                    ++count;
        return count;
    };
    const auto starArea = [this] (int row) { return list.getRowPosition (row, true).withWidth (27); };
    EXPECT_GT (countYellow (starArea (0)), 20);
    EXPECT_EQ (countYellow (starArea (1)), 0);
    EXPECT_EQ (countYellow (starArea (2)), 0);

    // The name starts at m + s + max(h / 6, 6) = 27 in a row of 24; its text is drawn right of it.
    const auto rowOne = list.getRowPosition (1, true);
    int firstInk = -1;
    for (int x = 22; x < 120 && firstInk < 0; ++x)
        for (int y = rowOne.getY() + 1; y < rowOne.getBottom() - 1; ++y)
            if (image.getPixelAt (x, y).getAlpha() > 100)
            {
                firstInk = x;
                break;
            }
    EXPECT_GE (firstInk, 27);
    EXPECT_LE (firstInk, 32);
}

TEST_F (PresetListBoxTest, TheThemeColoursTheFrameRowsAndText)
{
    PhosphorTheme theme;
    theme.setThemeType (PhosphorThemeType::green);
    list.theme = &theme;
    model.theme = &theme;
    list.selectRow (0);

    const auto image = KnobTestSupport::render (list);
    KnobTestSupport::saveSnapshot (image, "MListBox_green");

    const auto frame = image.getPixelAt (0, 60);
    EXPECT_NEAR (frame.getAlpha(), 128, 2);
    EXPECT_TRUE (looksLike (frame, theme.getColour (0.7f)));

    const auto selected = image.getPixelAt (295, list.getRowPosition (0, true).getCentreY());
    EXPECT_NEAR (selected.getAlpha(), 102, 2);
    EXPECT_TRUE (looksLike (selected, theme.getColour (0.85f)));
}

// A row 60 high: m = 7, s = 46, the star's font 66 high, the name at x = 63 in a font 48 high; every
// glyph in the base colour unless it is a favourite's star.
TEST_F (PresetListBoxTest, RowsDrawAnOpenStarAndTheNameAtTheirSizesInTheBaseColour)
{
    PhosphorTheme theme;
    theme.setThemeType (PhosphorThemeType::green);
    const PixelCountSupport::ScopedDefaultTypeface themed (theme.getTypeface());
    const auto themeFont = [&theme] (float height)
    { return juce::Font (juce::FontOptions (theme.getTypeface()).withHeight (height)); };
    list.theme = &theme;
    model.theme = &theme;
    layOut (60);
    const auto base = theme.getColour (0.85f);
    const auto image = KnobTestSupport::render (list);
    KnobTestSupport::saveSnapshot (image, "MListBox_row60");

    const auto row = list.getRowPosition (1, true);
    const auto inBase = [&base] (juce::Colour c) { return c.getAlpha() > 200 && looksLike (c, base, 40); };
    const juce::Rectangle<int> starSquare { 7, row.getY() + 7, 46, 46 };
    EXPECT_GT (PixelCountSupport::countPixels (image, starSquare, inBase), 40);
    EXPECT_EQ (PixelCountSupport::countPixels (image, starSquare,
                                               [] (juce::Colour c) { return looksLike (c, starYellow, 40); }),
               0);

    // The star's font is 1.1 h = 66 high; a glyph wider than the square is only narrowed.
    const auto star = PixelCountSupport::drawnArea (image, { 2, row.getY(), 51, row.getHeight() });
    const auto openStar = PixelCountSupport::renderedInk (juce::String::fromUTF8 ("\xe2\x98\x86"), themeFont (66.0f));
    EXPECT_NEAR (star.getHeight(), openStar.getHeight(), 1);

    const auto name = PixelCountSupport::drawnArea (image, row.withLeft (7 + 46).withTrimmedBottom (1));
    const auto expected = PixelCountSupport::renderedInk (presetDisplayName (fileOf (1)), themeFont (48.0f));
    EXPECT_NEAR (name.getHeight(), expected.getHeight(), 1);
    EXPECT_NEAR (name.getWidth(), expected.getWidth(), 1);
    // The ink starts where it starts after the pen position of a line drawn at x = 48.
    EXPECT_NEAR (name.getX(), 63 + expected.getX() - 48, 1);
    EXPECT_GT (PixelCountSupport::countPixels (image, name, inBase), 40);
}

// A theme change swaps the default typeface; rows painted before must not keep the old one.
TEST_F (PresetListBoxTest, RowsFollowADefaultTypefaceChange)
{
    PhosphorTheme theme;
    list.theme = &theme;
    model.theme = &theme;
    layOut (40);
    const auto row = list.getRowPosition (2, true);

    for (const auto type : { PhosphorThemeType::amber, PhosphorThemeType::green })
    {
        SCOPED_TRACE ((int)type);
        theme.setThemeType (type);
        const PixelCountSupport::ScopedDefaultTypeface themed (theme.getTypeface());
        // m = 5, s = 30: the name starts right of 35 in a font 32 high.
        const auto name = PixelCountSupport::drawnArea (KnobTestSupport::render (list), row.withLeft (35));
        const auto expected = PixelCountSupport::renderedInk (
            presetDisplayName (fileOf (2)), juce::Font (juce::FontOptions (theme.getTypeface()).withHeight (32.0f)));
        EXPECT_NEAR (name.getWidth(), expected.getWidth(), 1);
        EXPECT_NEAR (name.getHeight(), expected.getHeight(), 1);
    }
}

TEST_F (PresetListBoxTest, TheFavouritesViewRefreshesTheListBox)
{
    const auto gamma = fileOf (2);
    model.addFavourite (gamma.getFullPathName());
    model.setShowFavourites (true);
    EXPECT_EQ (model.files, juce::Array<juce::File> { gamma });
    // The list's content is as tall as its rows once it has been refreshed.
    EXPECT_EQ (list.getViewport()->getViewedComponent()->getHeight(), list.getRowHeight());
}

TEST_F (PresetListBoxTest, StoredFavouritesReachTheFileWhenTheSettingsTimerHasRun)
{
    const auto storedOnDisk = []
    {
        const auto xml = juce::parseXML (MListBoxModel::favouritesFileLocation());
        const auto* value = xml != nullptr ? xml->getChildByAttribute ("name", MListBoxModel::favouritesKey) : nullptr;
        return value != nullptr ? value->getStringAttribute ("val") : juce::String ("<none>");
    };

    model.favourites = { fileOf (0).getFullPathName(), fileOf (1).getFullPathName() };
    model.storeFavourites();
    // Nothing is written before the message loop runs the file's own timer.
    EXPECT_EQ (storedOnDisk(), "<none>");
    EXPECT_TRUE (settings->needsToBeSaved());

    // A generous bound only so that a broken timer ends the test; no time is asserted.
    const auto giveUpAt = juce::Time::getMillisecondCounter() + 20'000;
    while (settings->needsToBeSaved() && juce::Time::getMillisecondCounter() < giveUpAt)
    {
        KnobTestSupport::dispatchPendingMessages();
        juce::Thread::sleep (5);
    }
    EXPECT_EQ (storedOnDisk(), fileOf (0).getFullPathName() + "\n" + fileOf (1).getFullPathName());
}
