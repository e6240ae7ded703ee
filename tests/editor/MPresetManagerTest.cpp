/*
 * Drives a real MPresetManager over a real processor and preset files in a temporary home, then
 * checks what the panel shows, what the processor holds and what is on disk. A test usually
 * prepares files and stored properties first and calls open() after that, because the panel takes
 * both in while it is built. Actions go in through the panel's methods, its buttons, or the
 * callbacks set on its model and inline panels; alerts are collected in a list. A button's
 * triggerClick() only posts a message, so the message queue has to be dispatched before its effect
 * can be checked.
 */
#include "EditorFixture.h"
#include "KnobTestSupport.h"
#include "MPresetManagerProbe.h"
#include "PixelCountSupport.h"
#include "PluginEditorProbe.h"
#include "RepaintRecorder.h"

#include "editor/PhosphorTheme.h"
#include "engine/ParameterIds.h"
#include "presets/mtree/FavoritesTreeItem.h"
#include "presets/mtree/PresetDisplayName.h"
#include "unit/ProcessorFixture.h"
#include "unit/TemporaryHome.h"

#include <gtest/gtest.h>

#include <thread>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace
{
// Extra properties are read and written with a name and this type string together, so every access
// in these tests passes the same value.
const juce::String extra = Q58Ids::extraType.toString();

// A processor as a VST3 host makes it, in a throw-away home, and a preset manager panel of
// 600 × 400 pixels over it, as the editor lays one out. The processor has just loaded its Default.
class MPresetManagerTest : public ::testing::Test
{
protected:
    // The members are complete when this body runs, so the processor has already worked in the
    // temporary home; only the path of its presets folder is kept here.
    MPresetManagerTest() { root = home.presetsRoot(); }

    // Builds the panel from the files and stored properties as they are now. A test may call it
    // again after changing either; that replaces manager and probe, so references taken from the
    // earlier pair are dead afterwards.
    MPresetManager& open()
    {
        // The old panel goes before the next one is made. Assigning alone would construct the
        // second panel while the first still works on the same processor and its timers.
        manager.reset();
        manager = std::make_unique<MPresetManager> (*processor);
        manager->setTheme (&theme);
        manager->setSize (600, 400);
        // Alerts end up in a list, so that a test can compare them and none waits for an answer.
        // Title and text are joined by " / ", the form in which the expected strings below are
        // written.
        manager->showWarning = [this] (const juce::String& title, const juce::String& text)
        { warnings.add (title + " / " + text); };
        probe = std::make_unique<MPresetManagerProbe> (*manager);
        return *manager;
    }

    // The raw parameter value is in the parameter's own range, here the same figures that
    // setGain() takes, and not the normalised 0 to 1.
    float gain() { return processor->valueTreeState.getRawParameterValue (Q58Ids::gain)->load(); }
    void setGain (float db) { ProcessorFixture::setParameter (*processor, Q58Ids::gain, db); }
    juce::String storedName() { return processor->getExtraProperty (Q58Ids::Extra::presetName, extra).toString(); }

    // A preset file of the live state with the gain set, as a save would write it.
    juce::File writePreset (const juce::String& relativePath, float gainDb)
    {
        return writePreset (relativePath, gainDb, *processor, root);
    }

    // Borrows a live processor to make the file: sets the gain, serialises the whole state, then
    // puts the earlier gain back. Everything but the gain is therefore what the source holds at
    // the call. Being static, it also serves tests that run on an EditorFixture, which has a
    // processor and a home of its own.
    static juce::File writePreset (const juce::String& relativePath, float gainDb, PluginProcessor& source,
                                   const juce::File& presetsRoot)
    {
        auto* parameter = source.valueTreeState.getParameter (Q58Ids::gain);
        // getValue() gives the normalised value, which is also what setValueNotifyingHost() takes.
        // Handing a gain in decibels to that call would set a wrong gain.
        const auto saved = parameter->getValue();
        ProcessorFixture::setParameter (source, Q58Ids::gain, gainDb);
        juce::MemoryBlock blob;
        source.getStateInformation (blob);
        parameter->setValueNotifyingHost (saved);
        // The extension is appended, not exchanged: "Live/My.Mix" becomes "My.Mix" plus the
        // extension, whereas replacing everything after the last dot would turn it into "My" and
        // hit another preset.
        const auto file = presetsRoot.getChildFile (relativePath + Q58Ids::presetExtension);
        // A relative path may name folders that do not exist yet, such as "Live" in "Live/Vocals",
        // so the parent is created before the data is written.
        file.getParentDirectory().createDirectory();
        file.replaceWithData (blob.getData(), blob.getSize());
        return file;
    }

    // The model's rows in list order, each without what follows its last dot, so that one
    // comparison checks content and order together.
    juce::StringArray listedNames()
    {
        juce::StringArray names;
        for (int i = 0; i < probe->model().getNumRows(); ++i)
            names.add (probe->model().getFile (i).getFileNameWithoutExtension());
        return names;
    }

    // The text character stays 0, so a handler under test has only the key code and the modifiers
    // to decide by.
    static juce::KeyPress key (int code, juce::ModifierKeys mods = {}) { return { code, mods, 0 }; }

    // Members are built in this order and destroyed in reverse. The home has to stand before
    // makeProcessor() runs, because the processor loads its Default from there, and the panel has
    // to go before the theme and the processor it was given.
    TemporaryHome home;
    juce::File root;
    std::unique_ptr<PluginProcessor> processor = ProcessorFixture::makeProcessor();
    PhosphorTheme theme;
    std::unique_ptr<MPresetManager> manager;
    std::unique_ptr<MPresetManagerProbe> probe;
    juce::StringArray warnings; // every alert the panel raised, as "title / text"
};

// Runs the message loop (timers included) until the condition holds or a generous limit passes.
template <typename Condition> bool runMessageLoopUntil (Condition condition)
{
    // 2000 rounds with a pause of 5 ms give up after about ten seconds. The condition is looked at
    // before each round, so one that already holds costs nothing, and it is evaluated once more at
    // the end so that the caller learns whether it was met or the limit was reached.
    for (int i = 0; i < 2000 && !condition(); ++i)
    {
        KnobTestSupport::dispatchPendingMessages();
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    return condition();
}
} // namespace

//==================================================================================================
TEST_F (MPresetManagerTest, BuildsOnAMissingPresetsRootWithTheBrowserClosed)
{
    // The root exists by now and holds the Default that other tests find as a row. With the folder
    // gone the panel has to create it again, and the new one comes up empty, hence no rows in the
    // list.
    root.deleteRecursively();
    open();

    EXPECT_TRUE (root.isDirectory());
    auto* superRoot = probe->superRoot();
    ASSERT_NE (superRoot, nullptr);
    ASSERT_EQ (superRoot->getNumSubItems(), 2);
    EXPECT_EQ (superRoot->getSubItem (0), probe->favouritesItem());
    EXPECT_EQ (superRoot->getSubItem (1), probe->presetsItem());
    EXPECT_TRUE (probe->presetsItem()->isPresetsRoot);
    EXPECT_EQ (probe->presetsItem()->folder, root);
    // The super root only joins the two visible branches and stays hidden itself, so the first
    // visible row is Favorites.
    EXPECT_FALSE (probe->tree().isRootItemVisible());
    EXPECT_EQ (probe->model().folder, root);
    EXPECT_EQ (probe->model().getNumRows(), 0);

    // Closed: only the name row shows, with nothing drawn behind it.
    EXPECT_FALSE (probe->tree().isVisible());
    EXPECT_FALSE (probe->list().isVisible());
    for (auto* button : probe->bottomButtons())
        EXPECT_FALSE (button->isVisible()) << button->getButtonText();
    for (auto* panel : probe->inlinePanels())
        EXPECT_FALSE (panel->isVisible());
    EXPECT_TRUE (probe->nameButton().isVisible());
    EXPECT_TRUE (probe->previousButton().isVisible());
    EXPECT_TRUE (probe->nextButton().isVisible());
    EXPECT_EQ (probe->browserFade(), 0.0f);
    EXPECT_FALSE (manager->isOpaque());
    // Both start with the opposite of what is expected, so the checks would also fail if the call
    // left them untouched. Clicks must pass through the closed panel's empty area and still reach
    // its child buttons.
    bool selfClicks = true, childClicks = false;
    manager->getInterceptsMouseClicks (selfClicks, childClicks);
    EXPECT_FALSE (selfClicks);
    EXPECT_TRUE (childClicks);

    // The processor's Default has become the current preset.
    EXPECT_EQ (probe->nameButton().getButtonText(), "Default");
    // The file was deleted together with the root, yet it counts as current: the path comes from
    // the stored name, and its file does not have to exist for that.
    EXPECT_EQ (probe->currentPresetFile(), root.getChildFile ("Default.Q58Preset"));

    const juce::StringArray texts { "New Folder", "Save", "Save as", "Rename", "Delete", "Close" };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (probe->bottomButtons()[(size_t)i]->getButtonText(), texts[i]);
    // The three buttons of the name row and the six along the bottom account for nine. The other
    // ten are included in the count so that a look added or dropped anywhere shows up here.
    EXPECT_EQ (probe->buttonLookAndFeels().size(), 19u);
}

TEST_F (MPresetManagerTest, LaysOutSixHundredByFourHundred)
{
    // Two nested folders give the tree items at every depth from 0 to 3, which the width checks at
    // the end need. They must exist before open(), as the tree is built there.
    root.getChildFile ("Live/Drums").createDirectory();
    open();
    manager->setBrowserVisible (true);

    // The name button ends at 153 + 207 = 360 while the next button starts at 361, so a gap of one
    // pixel is part of the expected layout.
    EXPECT_EQ (probe->previousButton().getBounds(), juce::Rectangle<int> (130, 0, 23, 33));
    EXPECT_EQ (probe->nameButton().getBounds(), juce::Rectangle<int> (153, 0, 207, 33));
    EXPECT_EQ (probe->nextButton().getBounds(), juce::Rectangle<int> (361, 0, 23, 33));
    // Tree and list share the band from y = 39 to 39 + 317 = 356 and split the width at x = 240,
    // since 240 + 360 = 600.
    EXPECT_EQ (probe->tree().getBounds(), juce::Rectangle<int> (0, 39, 240, 317));
    EXPECT_EQ (probe->list().getBounds(), juce::Rectangle<int> (240, 39, 360, 317));
    EXPECT_EQ (probe->tree().getIndentSize(), 18);
    EXPECT_EQ (probe->list().getRowHeight(), 24);
    // Each inline panel is centred: (600 - 480) / 2 = 60 and (400 - 160) / 2 = 120. They all share
    // one place, so two of them visible at once would cover each other.
    for (auto* panel : probe->inlinePanels())
        EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (60, 120, 480, 160));
    const auto buttons = probe->bottomButtons();
    // Six buttons of 100 fill the width of 600, and 367 + 33 = 400 puts them on the bottom edge.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (buttons[(size_t)i]->getBounds(), juce::Rectangle<int> (100 * i, 367, 100, 33));
    // The marker is a square in the upper left corner of the name button, whose origin is also
    // (153, 0).
    EXPECT_EQ (probe->dotArea(), juce::Rectangle<int> (153, 0, 13, 13));
    // The nine buttons of the panel come first; each look knows its button's height.
    const auto looks = probe->buttonLookAndFeels();
    for (size_t i = 0; i < 9; ++i)
        EXPECT_FLOAT_EQ (looks[i]->getButtonHeight(), 33.0f);

    // Rows 24 high; each item as wide as the tree less its indent per ancestor.
    auto* presets = probe->presetsItem();
    EXPECT_EQ (presets->getItemHeight(), 24);
    EXPECT_EQ (probe->favouritesItem()->getItemHeight(), 24);
    ASSERT_EQ (presets->getNumSubItems(), 1);
    auto* live = presets->getSubItem (0);
    ASSERT_EQ (live->getNumSubItems(), 1);
    EXPECT_EQ (live->getSubItem (0)->getItemHeight(), 24);
    // With an indent of 18 the widths fall from 240 without an ancestor to 240 - 18 = 222, 240 -
    // 36 = 204 and, for Drums with three ancestors, 240 - 54 = 186.
    EXPECT_EQ (probe->superRoot()->getItemWidth(), 240);
    EXPECT_EQ (presets->getItemWidth(), 222);
    EXPECT_EQ (probe->favouritesItem()->getItemWidth(), 222);
    EXPECT_EQ (live->getItemWidth(), 204);
    EXPECT_EQ (live->getSubItem (0)->getItemWidth(), 186);
}

// Every row is laid out to the tree's width, so sideways there is nothing to scroll to: the slack
// the tree leaves beside its widest row must not bring up a horizontal scroll bar.
TEST_F (MPresetManagerTest, TheTreeScrollsOnlyUpAndDown)
{
    // Thirty folders with Favorites and the presets root make 32 rows of 24, so 768 pixels of
    // content in a tree 317 high, which needs vertical scrolling.
    for (int i = 0; i < 30; ++i)
        root.getChildFile ("Folder " + juce::String (i)).createDirectory();
    open();
    manager->setBrowserVisible (true);

    auto* viewport = probe->tree().getViewport();
    ASSERT_NE (viewport, nullptr);
    // The tree lays out its content from the message loop, so the vertical bar is waited for. The
    // later checks mean nothing without it, hence the ASSERT.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return viewport->getVerticalScrollBar().isVisible(); }));
    // First shows that the content really is wider than the view. If it fitted, a hidden
    // horizontal bar and an x position of 0 would prove nothing.
    EXPECT_GT (viewport->getViewedComponent()->getWidth(), viewport->getMaximumVisibleWidth());
    EXPECT_FALSE (viewport->getHorizontalScrollBar().isVisible());

    // A sideways wheel or trackpad swipe leaves the view where it is.
    const juce::MouseWheelDetails sideways { -1.0f, 0.0f, false, false, false };
    viewport->mouseWheelMove (KnobTestSupport::eventOn (*viewport, { 20.0f, 20.0f }), sideways);
    EXPECT_EQ (viewport->getViewPositionX(), 0);

    // So does a drag that passes the tree's right edge (its auto-scroll), and any other road.
    auto& tree = probe->tree();
    const juce::var dragged ("dragged");
    // The pointer is two pixels inside the right edge, where a tree scrolls by itself during a
    // drag, and halfway down, so that no vertical scrolling mixes in. Five moves give the
    // auto-scroll several chances.
    for (int step = 0; step < 5; ++step)
        tree.itemDragMove ({ dragged, &tree, { tree.getWidth() - 2, tree.getHeight() / 2 } });
    tree.itemDragExit ({ dragged, &tree, { tree.getWidth() + 10, tree.getHeight() / 2 } });
    EXPECT_EQ (viewport->getViewPositionX(), 0);
    // The most direct way to scroll. An ordinary viewport would follow by as much as the content
    // is wider than the view, so staying at 0 shows that the tree itself forbids it.
    viewport->setViewPosition (10, 0);
    EXPECT_EQ (viewport->getViewPositionX(), 0);
}

//==================================================================================================
TEST_F (MPresetManagerTest, TheMarkerComesBackTwoHandOffsAfterEveryClear)
{
    // A state holding "0" starts clear; the panel's one-shot then hands over to the processor's
    // timer 0, which marks the state modified once something has changed.
    processor->setExtraProperty (0, Q58Ids::Extra::redDotState, extra);
    open();
    EXPECT_EQ (processor->presetModifiedPending, 0);
    EXPECT_TRUE (manager->isTimerRunning (MPresetManager::markerHandOffTimer));
    EXPECT_TRUE (manager->isTimerRunning (MPresetManager::dotRepaintTimer));

    // Here the panel's one-shot expires for real in the message loop; processor timer 0 running is
    // the sign that the first hand-off took place.
    ASSERT_TRUE (runMessageLoopUntil ([this] { return processor->isTimerRunning (0); }));
    EXPECT_FALSE (manager->isTimerRunning (MPresetManager::markerHandOffTimer));
    // Called by hand as if the timer had fired. With nothing changed the state must stay unmarked
    // and the timer must go on, because the wait after the parameter change depends on its next
    // tick.
    processor->timerCallback (0);
    EXPECT_EQ (processor->presetModifiedPending, 0) << "nothing changed";
    // Only a real parameter change makes the next tick mark the state. Once it is marked neither
    // timer has anything left to watch, so both are expected to be stopped.
    ProcessorFixture::setParameter (*processor, Q58Ids::grip, 70.0f);
    ASSERT_TRUE (runMessageLoopUntil ([this] { return processor->presetModifiedPending == 1; }));
    EXPECT_EQ ((int)processor->getExtraProperty (Q58Ids::Extra::redDotState, extra), 1);
    EXPECT_FALSE (manager->isTimerRunning (MPresetManager::markerHandOffTimer));
    EXPECT_FALSE (processor->isTimerRunning (0));

    // A clear forgets the change, stops the processor's timer and starts the panel's one-shot again.
    processor->startTimer (0, 1000);
    manager->clearModifiedDot();
    EXPECT_FALSE (processor->isModifiedSinceLoadOrSave());
    EXPECT_EQ (processor->presetModifiedPending, 0);
    EXPECT_EQ ((int)processor->getExtraProperty (Q58Ids::Extra::redDotState, extra), 0);
    EXPECT_FALSE (processor->isTimerRunning (0));
    EXPECT_TRUE (manager->isTimerRunning (MPresetManager::markerHandOffTimer));

    // The one-shot is fired by hand. It must stop itself and start the processor's timer, which is
    // the same hand-off as at the beginning, now after a clear.
    manager->timerCallback (MPresetManager::markerHandOffTimer);
    EXPECT_FALSE (manager->isTimerRunning (MPresetManager::markerHandOffTimer));
    EXPECT_TRUE (processor->isTimerRunning (0));
}

// The marker's timer looks at the state twice a second but paints the marker only when it is to
// change; what is painted is the state at that paint.
TEST_F (MPresetManagerTest, TheMarkerTimerPaintsOnlyAChange)
{
    // A stored 0 makes the panel start with a clear marker. Without a stored value it would come
    // up lit, as the next test shows, and the first count of lit pixels could not be 0.
    processor->setExtraProperty (0, Q58Ids::Extra::redDotState, extra);
    open();
    manager->setVisible (true);
    // setCachedComponentImage() takes ownership, so the recorder is created with new and must not
    // be deleted here; the raw pointer is good for as long as the manager keeps it.
    auto* recorder = new RepaintRecorder (*manager);
    manager->setCachedComponentImage (recorder);
    juce::Image image (juce::Image::ARGB, manager->getWidth(), manager->getHeight(), true);
    const auto dot = probe->dotArea();
    // As the window's peer does: the asked areas are cleared, then painted.
    const auto paintAsked = [&]
    {
        for (const auto& area : recorder->areas)
            image.clear (area);
        juce::Graphics g (image);
        g.reduceClipRegion (recorder->areas);
        manager->paintEntireComponent (g, false);
        // Emptied only after the paint, as the clip region above is taken from it. Whatever tick()
        // returns next was therefore asked for since this paint.
        recorder->areas.clear();
    };
    // Exact equality counts only pixels the marker covers fully. The blended rim of the circle
    // falls out, which is why the check asks for more than 4 pixels and not for an area.
    const auto litPixels = [&]
    {
        return PixelCountSupport::countPixels (image, dot,
                                               [lit = theme.getColour (0.7f)] (juce::Colour c) { return c == lit; });
    };
    const auto tick = [&]
    {
        manager->timerCallback (MPresetManager::dotRepaintTimer);
        return recorder->areas;
    };

    // One paint of the whole panel lets it note that the marker was shown clear. From then on a
    // tick has something to compare with and must stay quiet as long as nothing changes.
    recorder->areas = manager->getLocalBounds();
    paintAsked();
    EXPECT_EQ (litPixels(), 0);
    EXPECT_TRUE (tick().isEmpty()) << "nothing changed";

    // The flag is set directly, without the processor's timer, so the panel can learn of the
    // change only by looking at the state in its own tick.
    processor->presetModifiedPending = 1;
    EXPECT_TRUE (tick().containsRectangle (dot));
    paintAsked();
    EXPECT_GT (litPixels(), 4);
    EXPECT_TRUE (tick().isEmpty()) << "the marker is shown";

    // A paint that cuts through the marker leaves its pixels unknown: the next tick paints it whole.
    processor->presetModifiedPending = 0;
    // Half of 13 is 6, so this paint refreshes six columns to the clear state while the other
    // seven keep their lit pixels. If the panel noted the marker as painted now, the rest would
    // stay lit for good.
    recorder->areas = dot.withWidth (dot.getWidth() / 2);
    paintAsked();
    EXPECT_TRUE (tick().containsRectangle (dot));
    paintAsked();
    EXPECT_EQ (litPixels(), 0);
    EXPECT_TRUE (tick().isEmpty());
    EXPECT_EQ (manager->getTimerInterval (MPresetManager::dotRepaintTimer), 500);
}

TEST_F (MPresetManagerTest, TheDotShowsAtOnceWithoutAStoredMarkerAndNotWhenClear)
{
    // Paints the whole panel into a fresh transparent image and reads one pixel, so no earlier
    // paint can leak into the result.
    const auto dotPixel = [this]
    {
        juce::Image image (juce::Image::ARGB, manager->getWidth(), manager->getHeight(), true);
        juce::Graphics g (image);
        manager->paintEntireComponent (g, true);
        // The middle of the dot's square, in the circle.
        const auto centre = probe->dotArea().getCentre();
        return image.getPixelAt (centre.x, centre.y);
    };

    // "-1" is what reading a property that was never stored gives, as it does for the missing
    // preset name further down. The test rests on this start, so it is asserted and not assumed.
    ASSERT_EQ (processor->getExtraProperty (Q58Ids::Extra::redDotState, extra).toString(), "-1");
    open();
    EXPECT_NE (processor->presetModifiedPending, 0);
    EXPECT_EQ (dotPixel(), theme.getColour (0.7f));

    manager->clearModifiedDot();
    EXPECT_NE (dotPixel(), theme.getColour (0.7f));
}

//==================================================================================================
TEST_F (MPresetManagerTest, TheNameButtonOpensAndClosesTheBrowserAtTheCurrentPreset)
{
    const auto vocals = writePreset ("Live/Vocals", 3.0f);
    writePreset ("Live/Bass", 2.0f);
    // Stored names separate folder and preset with a backslash on every platform and carry no
    // extension: the file Live/Vocals is stored as Live\Vocals. The name button shows only the
    // last part.
    processor->setExtraProperty ("Live\\Vocals", Q58Ids::Extra::presetName, extra);
    open();
    EXPECT_EQ (probe->nameButton().getButtonText(), "Vocals");

    manager->openBrowser();
    EXPECT_TRUE (probe->closeButton().isVisible());
    EXPECT_TRUE (probe->tree().isVisible());
    EXPECT_FLOAT_EQ (probe->browserFade(), 0.7f);
    EXPECT_EQ (probe->model().folder, root.getChildFile ("Live"));
    // Only the files directly in Live are listed, sorted by name, and the Default in the root is
    // not among them. Bass is row 0 and Vocals row 1, which is the row expected to be selected.
    EXPECT_EQ (listedNames(), juce::StringArray ({ "Bass", "Vocals" }));
    EXPECT_EQ (probe->list().getSelectedRow(), 1);
    auto* selectedFolder = probe->tree().getSelectedItem (0);
    ASSERT_NE (selectedFolder, nullptr);
    EXPECT_EQ (selectedFolder->folder, root.getChildFile ("Live"));
    EXPECT_EQ (probe->currentPresetFile(), vocals);

    // openBrowser() is a toggle: called while the browser is open, it closes it. Tests that need
    // it open whatever its state call setBrowserVisible (true).
    manager->openBrowser();
    EXPECT_FALSE (probe->closeButton().isVisible());
    EXPECT_FALSE (probe->list().isVisible());
    EXPECT_EQ (probe->browserFade(), 0.0f);

    manager->openBrowser();
    probe->closeButton().triggerClick();
    KnobTestSupport::dispatchPendingMessages();
    EXPECT_FALSE (probe->closeButton().isVisible());
}

TEST_F (MPresetManagerTest, ClickingARowLoadsItAndADoubleClickAlsoClosesTheBrowser)
{
    const auto a = writePreset ("A", 4.0f);
    const auto b = writePreset ("B", -5.0f);
    open();
    manager->openBrowser();
    // The flag goes up before the load, so that finding it at 0 afterwards shows that a load
    // clears the marker.
    processor->setExtraProperty (0, Q58Ids::Extra::redDotState, extra);
    processor->presetModifiedPending = 1;

    probe->model().onPresetClicked (a);
    EXPECT_FLOAT_EQ (gain(), 4.0f);
    EXPECT_EQ (storedName(), "A");
    EXPECT_EQ (probe->nameButton().getButtonText(), "A");
    EXPECT_EQ (processor->presetModifiedPending, 0);
    // A load only raises this flag. The editor stores its size and lowers the flag at its next
    // paint, which the editor test below follows to the end; without an editor it stays 1.
    EXPECT_EQ (manager->storeWindowSizePending, 1);
    EXPECT_TRUE (probe->closeButton().isVisible());

    // The double click is delivered without a single click before it, so it has to load the preset
    // by itself and not rely on the first click having done so.
    probe->model().onPresetDoubleClicked (b);
    EXPECT_FLOAT_EQ (gain(), -5.0f);
    EXPECT_EQ (storedName(), "B");
    EXPECT_FALSE (probe->closeButton().isVisible());
}

TEST_F (MPresetManagerTest, APresetThatCannotBeLoadedNeverBecomesCurrent)
{
    const auto good = writePreset ("Good", 2.0f);
    const auto corrupt = root.getChildFile ("Corrupt.Q58Preset");
    corrupt.replaceWithText ("not a state");
    const auto empty = root.getChildFile ("Empty.Q58Preset");
    empty.create();
    const auto vanishing = writePreset ("Vanishing", 6.0f);
    open();
    manager->openBrowser();
    probe->model().onPresetClicked (good);
    // A successful load leaves 0 in the marker flag and 1 in the window size flag. Both are set to
    // the opposite here, so a failed load that still ran part of the follow-up work would be
    // noticed.
    manager->clearModifiedDot();
    processor->presetModifiedPending = 1;
    manager->storeWindowSizePending = 0;

    // Compares everything a load changes, from the stored name and button text to the gain and
    // both flags, with the state after Good was loaded. The argument names the attempt in a
    // failure message.
    const auto expectUnchanged = [&] (const char* what)
    {
        EXPECT_EQ (storedName(), "Good") << what;
        EXPECT_EQ (probe->nameButton().getButtonText(), "Good") << what;
        EXPECT_EQ (probe->currentPresetFile(), good) << what;
        EXPECT_FLOAT_EQ (gain(), 2.0f) << what;
        EXPECT_EQ (processor->presetModifiedPending, 1) << what;
        EXPECT_EQ (manager->storeWindowSizePending, 0) << what;
    };

    probe->model().onPresetClicked (corrupt);
    expectUnchanged ("corrupt file");
    probe->model().onPresetClicked (empty);
    expectUnchanged ("empty file");
    // A path without a file and a folder have no row to click, so these two go straight to the
    // method that the clicks end in as well.
    manager->loadPresetFile (root.getChildFile ("Missing.Q58Preset"));
    expectUnchanged ("missing file");
    manager->loadPresetFile (root);
    expectUnchanged ("folder");

    // Listed, then deleted outside the browser before the arrow reaches it.
    const auto row = probe->model().indexOfFile (vanishing);
    // The arrow steps from the selected row, so the row above the vanishing preset is selected.
    // The ASSERT keeps row - 1 from becoming negative when the preset is not listed or comes
    // first.
    ASSERT_GE (row, 1);
    probe->list().selectRow (row - 1);
    // The list is not scanned again after this, so the model still offers a row whose file is gone
    // and the step runs into it.
    vanishing.deleteFile();
    manager->loadPresetAtOffset (1);
    expectUnchanged ("deleted file");
}

//==================================================================================================
TEST_F (MPresetManagerTest, TheArrowsStepThroughTheCurrentFolderWithoutWrappingAround)
{
    writePreset ("Set/A", 1.0f);
    writePreset ("Set/B", 2.0f);
    writePreset ("Set/C", 3.0f);
    // This one lies in the root, outside Set. If a step past either end left the folder or wrapped
    // around, its gain of 9 or another name would give it away.
    writePreset ("Other", 9.0f);
    processor->setExtraProperty ("Set\\A", Q58Ids::Extra::presetName, extra);
    open();
    const auto click = [this] (juce::Button& button)
    {
        button.triggerClick();
        KnobTestSupport::dispatchPendingMessages();
    };

    // A is the first row, so there is nothing to step to and it stays current. The browser was
    // never opened, yet the click has to bring the listed folder and the selected row in line with
    // the current preset.
    click (probe->previousButton());
    EXPECT_EQ (storedName(), "Set\\A");
    EXPECT_EQ (probe->model().folder, root.getChildFile ("Set"));
    EXPECT_EQ (probe->list().getSelectedRow(), 0);

    click (probe->nextButton());
    EXPECT_EQ (storedName(), "Set\\B");
    EXPECT_FLOAT_EQ (gain(), 2.0f);
    click (probe->nextButton());
    EXPECT_EQ (storedName(), "Set\\C");
    EXPECT_EQ (probe->nameButton().getButtonText(), "C");

    // C is the last row: a further step must neither go round to A nor clear the selection. Name,
    // gain and row 2 all stay as they were.
    click (probe->nextButton());
    EXPECT_EQ (storedName(), "Set\\C");
    EXPECT_FLOAT_EQ (gain(), 3.0f);
    EXPECT_EQ (probe->list().getSelectedRow(), 2);
    auto* selectedFolder = probe->tree().getSelectedItem (0);
    ASSERT_NE (selectedFolder, nullptr);
    EXPECT_EQ (selectedFolder->folder, root.getChildFile ("Set"));

    click (probe->previousButton());
    EXPECT_EQ (storedName(), "Set\\B");
}

TEST_F (MPresetManagerTest, ListKeysReloadAtTheEndsAndLeftGoesBackToTheTree)
{
    writePreset ("A", 1.0f);
    writePreset ("B", 2.0f);
    open();
    manager->openBrowser();
    // Default, A, B.
    ASSERT_EQ (probe->model().getNumRows(), 3);

    probe->list().selectRow (0);
    // A gain that no preset here holds makes a reload of the same row visible: the name would read
    // Default either way, but only a real load brings the gain back to 0.
    setGain (-7.0f);
    // The result does not say whether the key had an effect. Up, down and left do their work and
    // still return false, while Return closes the browser and returns true.
    EXPECT_FALSE (manager->handleListKey (key (juce::KeyPress::upKey)));
    EXPECT_EQ (probe->list().getSelectedRow(), 0);
    EXPECT_EQ (storedName(), "Default");
    EXPECT_FLOAT_EQ (gain(), 0.0f);

    EXPECT_FALSE (manager->handleListKey (key (juce::KeyPress::downKey)));
    EXPECT_EQ (storedName(), "A");
    EXPECT_FALSE (manager->handleListKey (key (juce::KeyPress::downKey)));
    EXPECT_EQ (storedName(), "B");
    // The same at the lower end: B is the last row, so down keeps row 2 and loads it again, which
    // takes the gain from -7 back to 2.
    setGain (-7.0f);
    EXPECT_FALSE (manager->handleListKey (key (juce::KeyPress::downKey)));
    EXPECT_EQ (probe->list().getSelectedRow(), 2);
    EXPECT_FLOAT_EQ (gain(), 2.0f);

    // Left drops the row selection, so the keys act on the tree again and Delete would now be
    // about the listed folder, here the presets root.
    EXPECT_FALSE (manager->handleListKey (key (juce::KeyPress::leftKey)));
    EXPECT_EQ (probe->list().getNumSelectedRows(), 0);
    // The presets root with no row selected offers Delete nothing.
    EXPECT_FALSE (probe->deleteButton().isEnabled());

    EXPECT_TRUE (manager->handleListKey (key (juce::KeyPress::returnKey)));
    EXPECT_FALSE (probe->closeButton().isVisible());
}

TEST_F (MPresetManagerTest, TreeKeysMoveOpenAndCloseOnlyWithoutModifiers)
{
    root.getChildFile ("Live/Drums").createDirectory();
    root.getChildFile ("Mixes").createDirectory();
    open();
    manager->setBrowserVisible (true);
    auto& tree = probe->tree();
    // An empty File stands for no selection, so a comparison with a folder fails cleanly where a
    // null item would be dereferenced.
    const auto selectedFolder = [&tree]
    { return tree.getSelectedItem (0) != nullptr ? tree.getSelectedItem (0)->folder : juce::File(); };

    // Favorites is the first row, the presets root the second.
    EXPECT_TRUE (manager->handleTreeKey (key (juce::KeyPress::homeKey)));
    EXPECT_EQ (tree.getSelectedItem (0), probe->favouritesItem());
    EXPECT_TRUE (manager->handleTreeKey (key (juce::KeyPress::downKey)));
    EXPECT_EQ (selectedFolder(), root);
    EXPECT_TRUE (manager->handleTreeKey (key (juce::KeyPress::endKey)));
    EXPECT_EQ (selectedFolder(), root.getChildFile ("Mixes"));
    EXPECT_EQ (probe->model().folder, root.getChildFile ("Mixes"));

    // Mixes is the last row, so both Home and Up would move away from it if they were taken. The
    // unchanged selection shows that the modifier alone makes the tree pass the key on.
    for (const auto mods :
         { juce::ModifierKeys::shiftModifier, juce::ModifierKeys::ctrlModifier, juce::ModifierKeys::altModifier })
    {
        EXPECT_FALSE (manager->handleTreeKey (key (juce::KeyPress::homeKey, mods)));
        EXPECT_FALSE (manager->handleTreeKey (key (juce::KeyPress::upKey, mods)));
        EXPECT_EQ (selectedFolder(), root.getChildFile ("Mixes"));
    }

    // Return on a folder without sub-folders does nothing.
    EXPECT_FALSE (manager->handleTreeKey (key (juce::KeyPress::returnKey)));

    // Back to the presets root by Home to row 0 and Down to row 1. It has sub-folders, so Return
    // has something to close and open again, unlike Mixes.
    EXPECT_TRUE (manager->handleTreeKey (key (juce::KeyPress::homeKey)));
    EXPECT_TRUE (manager->handleTreeKey (key (juce::KeyPress::downKey)));
    EXPECT_EQ (selectedFolder(), root);
    EXPECT_TRUE (probe->presetsItem()->isOpen());
    EXPECT_TRUE (manager->handleTreeKey (key (juce::KeyPress::returnKey)));
    EXPECT_FALSE (probe->presetsItem()->isOpen());
    EXPECT_TRUE (manager->handleTreeKey (key (juce::KeyPress::returnKey)));
    EXPECT_TRUE (probe->presetsItem()->isOpen());

    EXPECT_FALSE (manager->handleTreeKey (key ('x')));
}

TEST_F (MPresetManagerTest, RightInTheTreeLoadsTheFirstRow)
{
    writePreset ("Live/Keys", 5.0f);
    open();
    manager->setBrowserVisible (true);
    // Revealing a folder selects its tree item and lists its files, but loads nothing. The load
    // expected below can therefore come only from the Right key.
    manager->revealTreeItem (root.getChildFile ("Live"));
    ASSERT_EQ (probe->model().folder, root.getChildFile ("Live"));

    EXPECT_TRUE (manager->handleTreeKey (key (juce::KeyPress::rightKey)));
    EXPECT_EQ (storedName(), "Live\\Keys");
    EXPECT_FLOAT_EQ (gain(), 5.0f);
    // A preset row is selected now, so Delete has a target.
    EXPECT_TRUE (probe->deleteButton().isEnabled());
}

TEST_F (MPresetManagerTest, CtrlSIsThePanelsOwnKey)
{
    open();
    // Either letter case counts, and Shift beside Ctrl does not matter. Without Ctrl, with Alt in
    // its place, or with another letter the key is not taken and remains free for others.
    const struct
    {
        juce::KeyPress press;
        bool taken;
    } cases[] = {
        { key ('s', juce::ModifierKeys::ctrlModifier), true },
        { key ('S', juce::ModifierKeys::ctrlModifier), true },
        { key ('S', juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier)), true },
        { key ('s'), false },
        { key ('s', juce::ModifierKeys::altModifier), false },
        { key ('d', juce::ModifierKeys::ctrlModifier), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (manager->keyPressed (c.press), c.taken) << c.press.getTextDescription();
    // The key listener it registers on itself answers nothing.
    EXPECT_FALSE (manager->keyPressed (key ('s', juce::ModifierKeys::ctrlModifier), manager.get()));
}

//==================================================================================================
TEST_F (MPresetManagerTest, AMissingPresetNameIsNoName)
{
    auto& state = processor->valueTreeState.state;
    // Counts down because removing a child moves the later ones forward; counting up would skip
    // the child that follows each removed one.
    for (int i = state.getNumChildren(); --i >= 0;)
        if (state.getChild (i).getProperty ("id").toString() == Q58Ids::Extra::presetName)
            state.removeChild (i, nullptr);
    // Reading an absent property gives "-1". The panel has to see that as no name at all, or it
    // would show and look for a preset called "-1".
    ASSERT_EQ (storedName(), "-1");

    open();
    EXPECT_EQ (probe->nameButton().getButtonText(), "");
    EXPECT_EQ (manager->getCurrentPresetName(), "");
    manager->openBrowser();
    EXPECT_EQ (probe->nameButton().getButtonText(), "");
    EXPECT_EQ (probe->currentPresetFile(), juce::File());
}

TEST_F (MPresetManagerTest, AStoredNameLeadingOutsideThePresetsRootIsIgnored)
{
    // Written inside the root first and then moved out, so this is a valid preset that would load
    // if the stored path were followed. A file that could not be loaded anyway would hide such a
    // slip.
    const auto outside = home.documents().getChildFile ("Elsewhere.Q58Preset");
    writePreset ("Inside", 1.0f).moveFileTo (outside);
    // The ".." steps, in the stored form with backslashes, climb out of the presets root. Such a
    // name has to count as no name: nothing on the button and no current file.
    processor->setExtraProperty ("..\\..\\..\\Elsewhere", Q58Ids::Extra::presetName, extra);

    open();
    EXPECT_EQ (probe->nameButton().getButtonText(), "");
    EXPECT_EQ (probe->currentPresetFile(), juce::File());
    manager->openBrowser();
    EXPECT_EQ (probe->currentPresetFile(), juce::File());
    EXPECT_EQ (probe->model().folder, root);
    // Nothing outside the root is listed or loaded by the arrows either.
    probe->nextButton().triggerClick();
    // Without a current preset the step starts in the root. Which preset it loads is left open; it
    // only has to lie below the root.
    KnobTestSupport::dispatchPendingMessages();
    EXPECT_EQ (probe->model().folder, root);
    EXPECT_TRUE (probe->currentPresetFile().isAChildOf (root));
}

TEST_F (MPresetManagerTest, ARealFolderNamedFavStaysReachable)
{
    // A folder on disk that must behave like any other: its item has to be distinct from the
    // favourites item, list its own files and allow a new folder inside.
    const auto fav = root.getChildFile ("FAV");
    const auto inFav = writePreset ("FAV/Kept", 1.0f);
    open();
    manager->setBrowserVisible (true);

    manager->revealTreeItem (fav);
    auto* selected = probe->tree().getSelectedItem (0);
    ASSERT_NE (selected, nullptr);
    EXPECT_NE (selected, probe->favouritesItem());
    EXPECT_EQ (selected->folder, fav);
    EXPECT_FALSE (probe->model().showingFavourites);
    EXPECT_EQ (probe->model().indexOfFile (inFav), 0);
    EXPECT_TRUE (probe->newFolderButton().isEnabled());

    // The second argument deselects the other items first, so this acts like a click that moves
    // the selection. New Folder has to go off with the change to the favourites view.
    probe->favouritesItem()->setSelected (true, true);
    EXPECT_TRUE (probe->model().showingFavourites);
    EXPECT_FALSE (probe->newFolderButton().isEnabled());
}

TEST_F (MPresetManagerTest, DeleteIsEnabledOnlyWithATarget)
{
    const auto keys = writePreset ("Live/Keys", 1.0f);
    open();
    manager->setBrowserVisible (true);

    // Right in an empty favourites view selects nothing and leaves nothing to delete.
    probe->favouritesItem()->setSelected (true, true);
    ASSERT_TRUE (probe->model().showingFavourites);
    // The key counts as taken although there is no row to go to. An empty list must not leave a
    // selected row or an enabled Delete behind.
    EXPECT_TRUE (manager->handleTreeKey (key (juce::KeyPress::rightKey)));
    EXPECT_EQ (probe->list().getNumSelectedRows(), 0);
    EXPECT_FALSE (probe->deleteButton().isEnabled());

    // A favourite listed there is a target once Right selects it.
    probe->model().addFavourite (keys.getFullPathName());
    // Selecting an item that is already selected changes nothing. It is deselected first so that
    // the second call is a real change and the view lists the favourite added meanwhile.
    probe->favouritesItem()->setSelected (false, true);
    probe->favouritesItem()->setSelected (true, true);
    EXPECT_TRUE (manager->handleTreeKey (key (juce::KeyPress::rightKey)));
    EXPECT_EQ (probe->list().getSelectedRow(), 0);
    EXPECT_TRUE (probe->deleteButton().isEnabled());
    EXPECT_EQ (storedName(), "Live\\Keys");

    // A sub-folder with nothing selected is a target itself; the presets root is not.
    manager->revealTreeItem (root.getChildFile ("Live"));
    EXPECT_TRUE (probe->deleteButton().isEnabled());
    manager->revealTreeItem (root);
    EXPECT_FALSE (probe->deleteButton().isEnabled());
}

TEST_F (MPresetManagerTest, UnstarringInTheFavouritesViewDropsTheRowAtOnce)
{
    const auto a = writePreset ("A", 1.0f);
    const auto b = writePreset ("B", 2.0f);
    open();
    probe->model().addFavourite (a.getFullPathName());
    probe->model().addFavourite (b.getFullPathName());
    probe->favouritesItem()->setSelected (true, true);
    ASSERT_EQ (listedNames(), juce::StringArray ({ "A", "B" }));

    // A star click does both steps: it changes the favourites and then reports the file. They are
    // repeated in that order, because the panel lists the view anew from the favourites as they
    // are when the callback runs.
    probe->model().removeFavourite (a.getFullPathName());
    probe->model().onFavouriteToggled (a);
    EXPECT_TRUE (probe->model().showingFavourites);
    EXPECT_EQ (listedNames(), juce::StringArray ({ "B" }));
    EXPECT_EQ (probe->tree().getSelectedItem (0), probe->favouritesItem());
}

//==================================================================================================
TEST_F (MPresetManagerTest, TheEditorHostsThePanelAndStoresTheWindowSizeAfterALoad)
{
    // The editor fixture brings its own processor and temporary home. The preset is therefore
    // written through the static overload into that home; a file in this class's root would not be
    // found there.
    EditorFixture fixture;
    const auto a = writePreset ("A", 1.0f, *fixture.processor, fixture.home.presetsRoot());
    auto& editor = fixture.open();
    PluginEditorProbe editorProbe (editor);
    auto& panel = editorProbe.presetManager();
    EXPECT_EQ (panel.getParentComponent(), &editor);
    EXPECT_EQ (panel.getBounds(), EditorLayout::presetManagerBounds (editor.getWidth(), editor.getHeight()));
    // Over every section.
    for (auto* section : editorProbe.mainSections())
        if (section != &panel)
            EXPECT_LT (editor.getIndexOfChildComponent (section), editor.getIndexOfChildComponent (&panel));

    editor.setSize (1000, EditorLayout::heightForWidth (1000));
    EXPECT_EQ (panel.getBounds(), EditorLayout::presetManagerBounds (1000, EditorLayout::heightForWidth (1000)));

    panel.loadPresetFile (a);
    // The load has cleared this flag already. Raising it once more is what makes the 0 after the
    // paint attributable to the editor's storing of the window size.
    fixture.processor->presetModifiedPending = 1;
    ASSERT_EQ (panel.storeWindowSizePending, 1);
    // The paint does the pending work: it stores 1000 and the height that goes with it, then
    // lowers the request so that later paints store nothing.
    fixture.paint();
    EXPECT_EQ (panel.storeWindowSizePending, 0);
    EXPECT_EQ ((int)fixture.getExtra (Q58Ids::Extra::windowWidth), 1000);
    EXPECT_EQ ((int)fixture.getExtra (Q58Ids::Extra::windowHeight), EditorLayout::heightForWidth (1000));
    EXPECT_EQ (fixture.processor->presetModifiedPending, 0);

    // A theme change reaches the panel's looks.
    editorProbe.applyThemeType (PhosphorThemeType::green);
    MPresetManagerProbe panelProbe (panel);
    // The looks hold a pointer to the editor's theme object, so its address is compared. A look
    // left without that pointer would go on drawing untouched by any theme change.
    EXPECT_EQ (panelProbe.treeLookAndFeel().theme, &editorProbe.theme());
    for (auto* look : panelProbe.buttonLookAndFeels())
        EXPECT_EQ (look->theme, &editorProbe.theme());
}

TEST_F (MPresetManagerTest, TheOpenBrowserTakesEitherThemeAtBothEndsOfTheSizeRange)
{
    EditorFixture fixture;
    writePreset ("Live/Bright", 6.0f, *fixture.processor, fixture.home.presetsRoot());
    writePreset ("Live/Dark", -6.0f, *fixture.processor, fixture.home.presetsRoot());
    // Set before the editor opens, so Dark is the current preset from the start. The browser then
    // opens on Live with Bright in row 0 and Dark in row 1.
    fixture.setExtra ("Live\\Dark", Q58Ids::Extra::presetName);
    auto& editor = fixture.open();
    PluginEditorProbe editorProbe (editor);
    auto& panel = editorProbe.presetManager();
    MPresetManagerProbe panelProbe (panel);
    // Gives the current row a favourite's star, so that the saved pictures show a marked row
    // together with the selection.
    panelProbe.model().addFavourite (panelProbe.currentPresetFile().getFullPathName());
    panel.openBrowser();
    ASSERT_EQ (panelProbe.list().getSelectedRow(), 1);

    for (const auto type : { PhosphorThemeType::amber, PhosphorThemeType::green })
    {
        editorProbe.applyThemeType (type);
        for (const auto width : { 780, 1560 })
        {
            editor.setSize (width, EditorLayout::heightForWidth (width));
            // The tree lays its rows out on the next pass of the message loop.
            KnobTestSupport::dispatchPendingMessages();
            const auto image = fixture.paint();
            const auto name = juce::String ("preset-browser-") +
                              (type == PhosphorThemeType::green ? "green-" : "amber-") + juce::String (width);
            KnobTestSupport::saveSnapshot (image, name);

            // The selected row (Dark) is tinted with the theme's emphasis colour, left of its name.
            const auto list = panelProbe.list().getScreenBounds() - editor.getScreenPosition();
            // The row's position is relative to the list, so the list's own place in the editor
            // has to be added before the painted picture is sampled.
            const auto row = panelProbe.list().getRowPosition (1, true);
            const auto pixel = image.getPixelAt (list.getX() + row.getWidth() / 2, list.getY() + row.getCentreY());
            // Compares channels instead of an exact colour, as the tint is blended with what lies
            // beneath. The margin of 20 is there to rule out a neutral grey.
            if (type == PhosphorThemeType::green)
                EXPECT_GT (pixel.getGreen(), pixel.getRed() + 20) << name << " " << pixel.toString();
            else
                EXPECT_GT (pixel.getRed(), pixel.getGreen() + 20) << name << " " << pixel.toString();
        }
    }
}

TEST_F (MPresetManagerTest, PageKeysMoveTheTreeSelectionByAViewful)
{
    // Counting from 10 to 39 keeps all numbers at two digits, so sorting by text and by number
    // gives the same order and the expected folder is certain.
    for (int i = 10; i < 40; ++i)
        root.getChildFile ("Folder " + juce::String (i)).createDirectory();
    open();
    manager->setBrowserVisible (true);
    KnobTestSupport::dispatchPendingMessages();
    auto& tree = probe->tree();

    // From Favorites (y 0, 24 high) a page down goes to the first row at or below 317 - 24 = 293:
    // Favorites, the root at 24, then the folders from 48 on, 24 apart, so the twelfth folder.
    EXPECT_TRUE (manager->handleTreeKey (key (juce::KeyPress::homeKey)));
    EXPECT_TRUE (manager->handleTreeKey (key (juce::KeyPress::pageDownKey)));
    ASSERT_NE (tree.getSelectedItem (0), nullptr);
    // (293 - 48) / 24 is a little over 10, so the first row far enough down comes 11 rows after
    // Folder 10, at y = 48 + 11 * 24 = 312. That is Folder 21.
    EXPECT_EQ (tree.getSelectedItem (0)->folder, root.getChildFile ("Folder 21"));
    EXPECT_TRUE (manager->handleTreeKey (key (juce::KeyPress::pageUpKey)));
    EXPECT_EQ (tree.getSelectedItem (0), probe->favouritesItem());
    EXPECT_FALSE (manager->handleTreeKey (key (juce::KeyPress::pageDownKey, juce::ModifierKeys::shiftModifier)));
    EXPECT_EQ (tree.getSelectedItem (0), probe->favouritesItem());
}

//==================================================================================================
namespace
{
// What a preset file holds, read back through a processor of its own: the gain and the name the
// file carries for itself.
struct SavedPreset
{
    // A gain that no test writes. An unreadable file thus fails every comparison, where 0 could
    // pass for a real setting.
    float gain = -1000.0f;
    juce::String storedName;
};

// Returns the default values when the file cannot be read, for example when it does not exist, so
// a caller sees a wrong gain and not a crash.
SavedPreset readPreset (const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (!file.loadFileAsData (bytes))
        return {};
    // A processor of its own takes the state, so reading a file back cannot change the gain, the
    // name or the marker of the one under test.
    auto reader = ProcessorFixture::makeProcessor();
    reader->setStateInformation (bytes.getData(), (int)bytes.getSize());
    return { reader->valueTreeState.getRawParameterValue (Q58Ids::gain)->load(),
             reader->getExtraProperty (Q58Ids::Extra::presetName, extra).toString() };
}
} // namespace

TEST_F (MPresetManagerTest, SaveAsWritesTheTypedNameAndNumbersTakenNames)
{
    // With Mix and Mix(2) both taken, the first free number for the typed "Mix" is 3.
    writePreset ("Mix", 1.0f);
    writePreset ("Mix(2)", 2.0f);
    open();
    manager->openBrowser();
    setGain (4.0f);
    processor->presetModifiedPending = 1;

    // "Save as" toggles its panel and offers the current preset's name.
    probe->saveAsButton().triggerClick();
    KnobTestSupport::dispatchPendingMessages();
    ASSERT_TRUE (probe->saveAsPanel().isVisible());
    EXPECT_EQ (probe->saveAsPanel().nameEditor.getText(), "Default");
    probe->saveAsButton().triggerClick();
    KnobTestSupport::dispatchPendingMessages();
    EXPECT_FALSE (probe->saveAsPanel().isVisible());

    // The typed text, the file expected and the name expected in the state. Numbering goes past
    // Mix(2); the dot in "My.Mix" belongs to the name; the colon, the question mark and the dot
    // and spaces at the end are dropped; so is a leading dot, with which the file would be hidden
    // on Linux.
    const struct
    {
        const char* typed;
        const char* file;
        const char* stored;
    } cases[] = {
        { "Mix", "Mix(3)", "Mix(3)" },
        { "My.Mix", "My.Mix", "My.Mix" },
        { "My:Preset?.  ", "MyPreset", "MyPreset" },
        { ".hidden", "hidden", "hidden" },
    };
    for (const auto& c : cases)
    {
        // A finished save closes the browser, so from the second case on it has to be opened
        // again. As openBrowser() toggles, calling it without this check would close it in the
        // first.
        if (!probe->closeButton().isVisible())
            manager->openBrowser();
        manager->onSaveAsClicked();
        // Stands for the user's confirmation: the inline panel hands the typed text over through
        // this callback, before any clean-up of the name.
        probe->saveAsPanel().onSave (c.typed);
        const auto file = root.getChildFile (juce::String (c.file) + ".Q58Preset");
        ASSERT_TRUE (file.existsAsFile()) << c.typed;
        EXPECT_FLOAT_EQ (readPreset (file).gain, 4.0f) << c.typed;
        EXPECT_EQ (readPreset (file).storedName, c.stored) << c.typed;
        EXPECT_EQ (storedName(), c.stored) << c.typed;
        EXPECT_EQ (probe->currentPresetFile(), file) << c.typed;
        EXPECT_EQ (processor->presetModifiedPending, 0) << c.typed;
        EXPECT_FALSE (probe->closeButton().isVisible()) << c.typed;
        EXPECT_FALSE (probe->saveAsPanel().isVisible()) << c.typed;
    }
    // The presets whose names were taken keep their own gains of 1 and 2. A file called My would
    // mean that ".Mix" had been cut off as an extension.
    EXPECT_FLOAT_EQ (readPreset (root.getChildFile ("Mix.Q58Preset")).gain, 1.0f);
    EXPECT_FLOAT_EQ (readPreset (root.getChildFile ("Mix(2).Q58Preset")).gain, 2.0f);
    EXPECT_FALSE (root.getChildFile ("My.Q58Preset").exists());
    EXPECT_FALSE (root.getChildFile (".hidden.Q58Preset").exists());
    EXPECT_TRUE (warnings.isEmpty()) << warnings.joinIntoString ("\n");
}

TEST_F (MPresetManagerTest, SaveWithoutARowAsksBeforeReplacingATypedName)
{
    const auto mix = writePreset ("Live/Mix", 1.0f);
    processor->setExtraProperty ("Live\\Mix", Q58Ids::Extra::presetName, extra);
    open();
    manager->openBrowser();
    // Opening the browser selected the current preset's row. Without a row Save does not know
    // which file is meant and asks for a name, offering the current one.
    probe->list().deselectAllRows();
    setGain (5.0f);

    probe->saveButton().triggerClick();
    KnobTestSupport::dispatchPendingMessages();
    ASSERT_TRUE (probe->saveAsPanel().isVisible());
    EXPECT_EQ (probe->saveAsPanel().nameEditor.getText(), "Mix");

    // An existing name asks first; cancelling forgets the overwrite.
    probe->saveAsPanel().onSave ("Mix");
    EXPECT_FALSE (probe->saveAsPanel().isVisible());
    ASSERT_TRUE (probe->overwritePanel().isVisible());
    EXPECT_FALSE (probe->overwritePanel().isNoticeOnly());
    EXPECT_EQ (probe->overwritePanel().getMessage(), "Overwrite the preset 'Mix'?");
    probe->overwritePanel().onCancel();
    EXPECT_FALSE (probe->overwritePanel().isVisible());
    // Called as though the question had been confirmed after all. The cancel has taken away its
    // target, so nothing may be written and Mix keeps its gain of 1 and not the live 5.
    manager->overwriteCurrentPreset();
    EXPECT_FLOAT_EQ (readPreset (mix).gain, 1.0f);

    manager->onSaveClicked();
    probe->saveAsPanel().onSave ("Mix");
    // Uses the button itself where the other tests call the panel's callback, so the way from the
    // click to the overwrite is covered once.
    probe->overwritePanel().confirmButton.triggerClick();
    KnobTestSupport::dispatchPendingMessages();
    EXPECT_FLOAT_EQ (readPreset (mix).gain, 5.0f);
    EXPECT_EQ (storedName(), "Live\\Mix");
    EXPECT_FALSE (probe->closeButton().isVisible());

    // A new name is written at once, in the listed folder.
    manager->openBrowser();
    probe->list().deselectAllRows();
    manager->onSaveClicked();
    probe->saveAsPanel().onSave ("Keys");
    EXPECT_TRUE (root.getChildFile ("Live/Keys.Q58Preset").existsAsFile());
    EXPECT_EQ (storedName(), "Live\\Keys");
}

// A link whose target is away (a preset kept on a stick that is not plugged in) is listed like any
// preset; a save under its name must treat it as taken, as it does a file.
TEST_F (MPresetManagerTest, ALinkWhoseTargetIsAwayIsATakenName)
{
    const auto link = root.getChildFile ("Stick.Q58Preset");
    ASSERT_TRUE (root.createDirectory());
    // The link exists but what it points to does not. A check that follows links reports no file
    // here and would take the name as free, so a save could replace the link.
    ASSERT_EQ (symlink ("/nonexistent/Stick.Q58Preset", link.getFullPathName().toRawUTF8()), 0);
    open();
    manager->openBrowser();
    // Scans the root afresh so that the listing certainly includes the link before its name is put
    // to the test.
    probe->model().rescanFolder (root);
    ASSERT_TRUE (listedNames().contains ("Stick"));
    setGain (3.0f);

    // Save as numbers the name.
    manager->savePresetAs ("Stick");
    // isSymbolicLink() looks at the link and not at its target. A save that had written over the
    // name would have left a regular file in its place.
    EXPECT_TRUE (link.isSymbolicLink());
    EXPECT_FLOAT_EQ (readPreset (root.getChildFile ("Stick(2).Q58Preset")).gain, 3.0f);

    // Save under the typed name asks first, and only the answer replaces it.
    manager->openBrowser();
    probe->list().deselectAllRows();
    manager->saveWithName ("Stick");
    EXPECT_TRUE (link.isSymbolicLink());
    ASSERT_TRUE (probe->overwritePanel().isVisible());
    EXPECT_EQ (probe->overwritePanel().getMessage(), "Overwrite the preset 'Stick'?");
    probe->overwritePanel().onCancel();
    EXPECT_TRUE (link.isSymbolicLink());
    EXPECT_TRUE (warnings.isEmpty()) << warnings.joinIntoString ("\n");
}

TEST_F (MPresetManagerTest, SaveOnASelectedRowAndCtrlSAskUnlessTheRowIsCurrent)
{
    const auto a = writePreset ("A", 1.0f);
    const auto b = writePreset ("B", 2.0f);
    open();
    manager->openBrowser();
    // Loading A makes it the current preset. Only then does a selected row for A mean the same
    // file as the live state, which is the case that may be replaced without a question.
    probe->model().onPresetClicked (a);
    setGain (7.0f);
    const auto ctrlS = key ('s', juce::ModifierKeys::ctrlModifier);

    // The selected row is the current preset: Ctrl+S replaces it at once.
    probe->list().selectRow (probe->model().indexOfFile (a));
    EXPECT_TRUE (manager->keyPressed (ctrlS));
    EXPECT_FLOAT_EQ (readPreset (a).gain, 7.0f);

    // Another row selected without loading it (as a star click does): a question, no write.
    manager->openBrowser();
    // The save above closed the browser, so the toggle before this line opened it. A third gain of
    // 8 tells apart a write to B from its own 2 and from the 7 now stored in A.
    setGain (8.0f);
    probe->list().selectRow (probe->model().indexOfFile (b));
    EXPECT_TRUE (manager->keyPressed (ctrlS));
    EXPECT_FLOAT_EQ (readPreset (b).gain, 2.0f);
    ASSERT_TRUE (probe->overwritePanel().isVisible());
    EXPECT_EQ (probe->overwritePanel().getMessage(), "Overwrite the preset 'B'?");
    probe->overwritePanel().onConfirm();
    EXPECT_FLOAT_EQ (readPreset (b).gain, 8.0f);
    EXPECT_EQ (storedName(), "B");

    // "Save" on a row whose file went away does nothing; no row and no name is a notice only.
    manager->openBrowser();
    // The file is deleted after its row was selected and the list is not scanned again, so the
    // selection names a preset that is gone.
    probe->list().selectRow (probe->model().indexOfFile (a));
    a.deleteFile();
    manager->onSaveClicked();
    EXPECT_FALSE (probe->overwritePanel().isVisible());
    probe->list().deselectAllRows();
    // With no row and no stored name there is nothing to offer in the name entry, so the panel can
    // only show a notice, which confirming merely hides.
    processor->setExtraProperty ("", Q58Ids::Extra::presetName, extra);
    manager->onSaveClicked();
    EXPECT_TRUE (probe->overwritePanel().isNoticeOnly());
    EXPECT_EQ (probe->overwritePanel().getMessage(), "Pick a preset to save!");
    probe->overwritePanel().onConfirm();
    EXPECT_FALSE (probe->overwritePanel().isVisible());
}

TEST_F (MPresetManagerTest, AFailedSaveChangesNothingAndSaysWhy)
{
    const auto good = writePreset ("Good", 2.0f);
    root.getChildFile ("Blocked.Q58Preset").createDirectory(); // a folder in the way of the file
    open();
    manager->openBrowser();
    probe->model().onPresetClicked (good);
    // The marker is lit in the flag and in the stored property, and no window size is asked for. A
    // successful save would change this, so any follow-up work done after a failed one shows.
    processor->presetModifiedPending = 1;
    processor->setExtraProperty (1, Q58Ids::Extra::redDotState, extra);
    manager->storeWindowSizePending = 0;
    // Includes folders and everything below, so that the count at the end covers whatever a failed
    // save might leave in any sub-folder.
    const auto before = root.findChildFiles (juce::File::findFilesAndDirectories, true);

    // A folder bearing the file's name blocks a new preset and an overwrite, each with its own
    // warning. " .. " has nothing left once dots and spaces are dropped and so equals an empty
    // name. The last two point the model at a folder that does not exist and at one that exists
    // outside the presets root; both are refused as a destination.
    const struct
    {
        std::function<void()> action;
        const char* warning;
    } cases[] = {
        { [&] { manager->savePresetAs ("Blocked"); }, "Save Preset / Couldn't write the preset file." },
        { [&] { manager->saveWithName ("Blocked"); }, "Error whilst saving / Couldn't overwrite the selected preset!" },
        { [&] { manager->savePresetAs (" .. "); }, "Save Preset / Please enter a name." },
        { [&] { manager->saveWithName (""); }, "Save Preset / Please enter a name." },
        { [&]
          {
              probe->model().rescanFolder (root.getChildFile ("Gone"));
              manager->savePresetAs ("X");
          },
          "Save Preset / Destination folder is invalid." },
        { [&]
          {
              probe->model().rescanFolder (home.home);
              manager->saveWithName ("X");
          },
          "Save Preset / Destination folder is invalid." },
    };
    for (const auto& c : cases)
    {
        warnings.clear();
        // The last two cases leave the model on another folder, so each round starts from the
        // root. With the warnings emptied as well, the exact comparison also proves that just one
        // alert was raised.
        probe->model().rescanFolder (root);
        c.action();
        EXPECT_EQ (warnings.joinIntoString ("\n"), c.warning);
        EXPECT_EQ (storedName(), "Good") << c.warning;
        EXPECT_EQ (probe->nameButton().getButtonText(), "Good") << c.warning;
        EXPECT_EQ (probe->currentPresetFile(), good) << c.warning;
        EXPECT_EQ (processor->presetModifiedPending, 1) << c.warning;
        EXPECT_EQ ((int)processor->getExtraProperty (Q58Ids::Extra::redDotState, extra), 1) << c.warning;
        EXPECT_EQ (manager->storeWindowSizePending, 0) << c.warning;
        EXPECT_TRUE (probe->closeButton().isVisible()) << c.warning;
    }
    // The same number of entries as before: a failed save leaves neither a preset nor a temporary
    // file behind. Nor did the refused folder outside the root receive one.
    EXPECT_EQ (root.findChildFiles (juce::File::findFilesAndDirectories, true).size(), before.size());
    EXPECT_FALSE (home.home.getChildFile ("X.Q58Preset").exists());
}

//==================================================================================================
TEST_F (MPresetManagerTest, RenamingAPresetKeepsOtherFilesAndFollowsTheCurrentOne)
{
    const auto mix = writePreset ("Live/Mix", 1.0f);
    const auto other = writePreset ("Live/Other", 2.0f);
    const auto dotted = writePreset ("Live/My.Mix", 3.0f);
    processor->setExtraProperty ("Live\\Mix", Q58Ids::Extra::presetName, extra);
    open();
    manager->openBrowser();
    probe->model().addFavourite (mix.getFullPathName());
    const auto live = root.getChildFile ("Live");
    // One whole rename as a user does it: select the row, open the panel, check the name it
    // offers, confirm the text. The panel must close in every case, also when the rename is
    // refused.
    const auto renameRow = [&] (const juce::File& file, const juce::String& text)
    {
        probe->list().selectRow (probe->model().indexOfFile (file));
        manager->onRenameClicked();
        EXPECT_TRUE (probe->renamePanel().isVisible());
        EXPECT_EQ (probe->renamePanel().nameEditor.getText(), presetDisplayName (file));
        probe->renamePanel().onSave (text);
        EXPECT_FALSE (probe->renamePanel().isVisible());
    };

    // Onto another preset, to the same name, to nothing: refused, nothing changes.
    renameRow (mix, "Other");
    EXPECT_EQ (warnings.joinIntoString ("\n"), "Rename Preset / A file with that name already exists.");
    warnings.clear();
    // An unchanged name and one that is empty after clean-up end without a warning; only the clash
    // with another file is worth an alert.
    renameRow (mix, "Mix");
    renameRow (mix, " .. ");
    EXPECT_TRUE (warnings.isEmpty());
    EXPECT_FLOAT_EQ (readPreset (mix).gain, 1.0f);
    EXPECT_FLOAT_EQ (readPreset (other).gain, 2.0f);

    // Letter case only, then a new name: the current preset and its star follow.
    processor->presetModifiedPending = 1;
    renameRow (mix, "mix");
    // From here on the preset is addressed by its new path. On a file system that tells letter
    // cases apart the old spelling is a different path, and no file may remain under it.
    const auto lower = live.getChildFile ("mix.Q58Preset");
    EXPECT_FALSE (mix.exists());
    EXPECT_FLOAT_EQ (readPreset (lower).gain, 1.0f);
    EXPECT_EQ (storedName(), "Live\\mix");
    // Renaming the current preset clears its marker, which was raised before this rename for that
    // reason.
    EXPECT_EQ (processor->presetModifiedPending, 0);
    renameRow (lower, "Master");
    const auto master = live.getChildFile ("Master.Q58Preset");
    EXPECT_EQ (storedName(), "Live\\Master");
    EXPECT_EQ (probe->nameButton().getButtonText(), "Master");
    // Favourites are stored as full paths, so a rename has to exchange the entry. A single entry
    // with the new path shows that the old one was not left beside it.
    EXPECT_EQ (probe->model().favourites, juce::StringArray (master.getFullPathName()));
    EXPECT_EQ (probe->list().getSelectedRow(), probe->model().indexOfFile (master));

    // Another preset's rename leaves the current one alone; a current name with a dot follows too.
    renameRow (other, "Keys");
    EXPECT_EQ (storedName(), "Live\\Master");
    EXPECT_TRUE (live.getChildFile ("Keys.Q58Preset").existsAsFile());
    // Loaded first because the stored name follows only a rename of the current preset.
    // "Vocal.Take" must keep both halves in the file and in the stored name.
    probe->model().onPresetClicked (dotted);
    renameRow (dotted, "Vocal.Take");
    EXPECT_EQ (storedName(), "Live\\Vocal.Take");
    EXPECT_FLOAT_EQ (readPreset (live.getChildFile ("Vocal.Take.Q58Preset")).gain, 3.0f);
    EXPECT_TRUE (warnings.isEmpty()) << warnings.joinIntoString ("\n");
}

TEST_F (MPresetManagerTest, DefaultAndThePresetsRootAreNeverRenamedOrDeleted)
{
    open();
    manager->openBrowser();
    const auto defaultFile = root.getChildFile ("Default.Q58Preset");
    ASSERT_TRUE (defaultFile.existsAsFile());
    probe->list().selectRow (probe->model().indexOfFile (defaultFile));

    probe->renameButton().triggerClick();
    KnobTestSupport::dispatchPendingMessages();
    EXPECT_TRUE (probe->renameWarningPanel().isNoticeOnly());
    EXPECT_EQ (probe->renameWarningPanel().getMessage(), "Cannot rename the Default Preset!");
    EXPECT_FALSE (probe->renamePanel().isVisible());
    probe->renameWarningPanel().onConfirm();
    EXPECT_FALSE (probe->renameWarningPanel().isVisible());
    // Goes past the notice and calls the rename itself. The method has to refuse the Default on
    // its own, not only the button that leads to it.
    manager->renameSelected ("Other");

    manager->onDeleteClicked();
    EXPECT_TRUE (probe->deletePanel().isNoticeOnly());
    EXPECT_EQ (probe->deletePanel().getMessage(), "Cannot delete the Default Preset!");
    probe->deletePanel().onConfirm();
    EXPECT_FALSE (probe->deletePanel().isVisible());
    EXPECT_TRUE (defaultFile.existsAsFile());
    EXPECT_FALSE (root.getChildFile ("Other.Q58Preset").exists());

    // The root listed with no row selected: nothing to rename or delete.
    probe->list().deselectAllRows();
    manager->onRenameClicked();
    manager->onDeleteClicked();
    EXPECT_FALSE (probe->renamePanel().isVisible());
    EXPECT_FALSE (probe->deletePanel().isVisible());
    // Again without the panels before them: with the root listed and no row selected, both methods
    // have to find no target. Otherwise the whole presets folder would be renamed or deleted.
    manager->renameSelected ("Elsewhere");
    manager->deleteSelected();
    EXPECT_TRUE (root.isDirectory());
    EXPECT_TRUE (defaultFile.existsAsFile());
}

TEST_F (MPresetManagerTest, RenamingAFolderNeverReplacesAnother)
{
    writePreset ("Set/A", 1.0f);
    root.getChildFile ("Other").createDirectory();
    root.getChildFile ("Other/Keep.txt").replaceWithText ("x");
    // An empty folder is the delicate case: a POSIX rename() silently replaces an empty directory
    // but fails on one with content. Only a check made beforehand protects this one, so both kinds
    // are tried.
    root.getChildFile ("Empty").createDirectory();
    open();
    manager->openBrowser();
    manager->selectFolder (root.getChildFile ("Set"));
    probe->list().deselectAllRows();

    manager->onRenameClicked();
    ASSERT_TRUE (probe->renamePanel().isVisible());
    EXPECT_EQ (probe->renamePanel().nameEditor.getText(), "Set");
    probe->renamePanel().onCancel();
    EXPECT_FALSE (probe->renamePanel().isVisible());

    for (const auto* taken : { "Empty", "Other" })
    {
        warnings.clear();
        manager->renameSelected (taken);
        EXPECT_EQ (warnings.joinIntoString ("\n"), "Rename Folder / A folder with that name already exists.") << taken;
    }
    EXPECT_TRUE (root.getChildFile ("Empty").isDirectory());
    EXPECT_TRUE (root.getChildFile ("Other/Keep.txt").existsAsFile());
    EXPECT_TRUE (root.getChildFile ("Set/A.Q58Preset").existsAsFile());

    warnings.clear();
    manager->renameSelected ("Sets");
    EXPECT_TRUE (warnings.isEmpty());
    EXPECT_TRUE (root.getChildFile ("Sets/A.Q58Preset").existsAsFile());
    // The listed folder has moved, so model and tree must both go on with the new path; the old
    // one no longer exists.
    EXPECT_EQ (probe->model().folder, root.getChildFile ("Sets"));
    auto* selected = probe->tree().getSelectedItem (0);
    ASSERT_NE (selected, nullptr);
    EXPECT_EQ (static_cast<MTreeViewItem*> (selected)->folder, root.getChildFile ("Sets"));
}

TEST_F (MPresetManagerTest, DeletingMovesToTheTrashAndAsksTheRightQuestion)
{
    // The trash of the temporary home, where a Linux desktop keeps it. It is made beforehand so
    // that this test is only about moving things there; a later test starts without one.
    const auto trash = home.home.getChildFile (".local/share/Trash/files");
    trash.createDirectory();
    const auto mix = writePreset ("Live/Mix", 1.0f);
    writePreset ("Live/Keys", 2.0f);
    root.getChildFile ("Hollow/Inner").createDirectory();
    root.getChildFile ("Bare").createDirectory();
    open();
    manager->openBrowser();
    probe->model().addFavourite (mix.getFullPathName());

    // The row is looked up after the folder was listed, because its index counts within the
    // listing of that moment.
    manager->selectFolder (root.getChildFile ("Live"));
    probe->list().selectRow (probe->model().indexOfFile (mix));
    probe->deleteButton().triggerClick();
    KnobTestSupport::dispatchPendingMessages();
    EXPECT_FALSE (probe->deletePanel().isNoticeOnly());
    EXPECT_EQ (probe->deletePanel().getMessage(), "Delete preset 'Mix'?");
    probe->deletePanel().onCancel();
    EXPECT_TRUE (mix.existsAsFile());
    // Asked anew because the cancel before has disarmed the first question; a confirmation without
    // a new one would have no target.
    manager->onDeleteClicked();
    probe->deletePanel().onConfirm();
    EXPECT_FALSE (probe->deletePanel().isVisible());
    EXPECT_FALSE (mix.exists());
    EXPECT_TRUE (trash.getChildFile ("Mix.Q58Preset").existsAsFile());
    EXPECT_TRUE (probe->model().favourites.isEmpty());
    EXPECT_EQ (listedNames(), juce::StringArray ("Keys"));
    // No neighbouring row is selected in place of the deleted one, so a second Delete cannot hit
    // the next preset by accident.
    EXPECT_EQ (probe->list().getSelectedRow(), -1);

    // A folder holding only an empty folder is not empty; after the Default notice the folder
    // question has both buttons again.
    probe->model().rescanFolder (root);
    probe->list().selectRow (probe->model().indexOfFile (root.getChildFile ("Default.Q58Preset")));
    manager->onDeleteClicked();
    EXPECT_TRUE (probe->deletePanel().isNoticeOnly());
    probe->deletePanel().onConfirm();
    // The question is compared to the character, including the carriage return before the remark
    // on the content. Hollow contains no file at all, only the folder Inner, so counting files
    // alone would give the wrong question.
    const struct
    {
        const char* folder;
        juce::String question;
    } folders[] = {
        { "Hollow", juce::String ("Delete folder 'Hollow'? \r It is not empty") },
        { "Bare", juce::String ("Delete folder 'Bare'?") },
    };
    for (const auto& f : folders)
    {
        manager->selectFolder (root.getChildFile (f.folder));
        probe->list().deselectAllRows();
        manager->onDeleteClicked();
        EXPECT_FALSE (probe->deletePanel().isNoticeOnly()) << f.folder;
        EXPECT_EQ (probe->deletePanel().getMessage(), f.question) << f.folder;
        probe->deletePanel().onConfirm();
        EXPECT_FALSE (root.getChildFile (f.folder).exists()) << f.folder;
        EXPECT_TRUE (trash.getChildFile (f.folder).isDirectory()) << f.folder;
        // The deleted folder cannot stay listed, so the panel goes back to its parent, which for
        // both is the root.
        EXPECT_EQ (probe->model().folder, root) << f.folder;
    }
    EXPECT_TRUE (trash.getChildFile ("Hollow/Inner").isDirectory());
}

namespace
{
// Marks a file immutable for as long as it lives, so that neither a move nor a delete reaches it,
// not even for root; isSet() is false where the file system or the rights do not allow it.
class ScopedImmutableFile
{
public:
    // Opening for reading is enough for the flag calls. The descriptor stays open until the
    // destructor so that the flags are restored on the very same file.
    explicit ScopedImmutableFile (const juce::File& file)
        : fd (::open (file.getFullPathName().toRawUTF8(), O_RDONLY))
    {
        // The present flags are read first and kept, so that only the one bit is added and the
        // destructor can write back exactly what was there. If any step fails, set stays false and
        // nothing has to be undone.
        if (fd >= 0 && ::ioctl (fd, FS_IOC_GETFLAGS, &flags) == 0)
        {
            int immutable = flags | FS_IMMUTABLE_FL;
            set = ::ioctl (fd, FS_IOC_SETFLAGS, &immutable) == 0;
        }
    }

    ~ScopedImmutableFile()
    {
        // Without this the file would stay immutable and the temporary home could not be removed.
        // The flags have to be written before the descriptor is closed.
        if (set)
            ::ioctl (fd, FS_IOC_SETFLAGS, &flags);
        if (fd >= 0)
            ::close (fd);
    }

    bool isSet() const { return set; }

private:
    int fd = -1;
    int flags = 0;
    bool set = false;
};
} // namespace

// A home that never had a trash gets one: the preset is restorable, not gone for good.
TEST_F (MPresetManagerTest, WithoutATrashFolderTheDeleteMakesOneAndKeepsTheRecord)
{
    const auto trash = home.home.getChildFile (".local/share/Trash");
    // The test is about a home without a trash, so a folder that was already there would make the
    // rest meaningless.
    ASSERT_FALSE (trash.exists());
    const auto mix = writePreset ("Mix", 1.0f);
    open();
    manager->openBrowser();
    probe->list().selectRow (probe->model().indexOfFile (mix));
    manager->onDeleteClicked();
    probe->deletePanel().onConfirm();
    EXPECT_FALSE (mix.exists());
    EXPECT_EQ (probe->model().indexOfFile (mix), -1);
    EXPECT_TRUE (trash.getChildFile ("files/Mix.Q58Preset").existsAsFile());
    // The record beside the file holds the path it came from, which is what a restore needs. The
    // line break in the pattern makes sure that the path ends with the file name.
    EXPECT_TRUE (trash.getChildFile ("info/Mix.Q58Preset.trashinfo").loadFileAsString().contains ("/Mix.Q58Preset\n"));
}

TEST_F (MPresetManagerTest, APresetThatCannotBeDeletedKeepsItsStar)
{
    home.home.getChildFile (".local/share/Trash/files").createDirectory();
    const auto stuck = writePreset ("Stuck", 2.0f);
    open();
    manager->openBrowser();
    probe->model().addFavourite (stuck.getFullPathName());
    probe->list().selectRow (probe->model().indexOfFile (stuck));

    // A local object, so its destructor gives the old flags back at the end of the test body,
    // before the fixture removes its home.
    ScopedImmutableFile immutable (stuck);
    // Setting the flag takes special rights and a file system that knows it. Where either is
    // lacking the situation cannot be produced, so the test is skipped and not failed.
    if (!immutable.isSet())
        GTEST_SKIP() << "this file system or user cannot make a file immutable";
    manager->deleteSelected();
    EXPECT_TRUE (stuck.existsAsFile());
    // The star may go only once the file has really gone. A preset that is still there has to keep
    // both its favourite entry and its row.
    EXPECT_TRUE (probe->model().isFavourite (stuck.getFullPathName()));
    EXPECT_GE (probe->model().indexOfFile (stuck), 0);
}

TEST_F (MPresetManagerTest, NewFolderTakesTheFirstFreeNameAndOffersItForRenaming)
{
    // The plain name and (3) are taken while (2) is free, so the result tells the first free
    // number from a count of folders or the highest number plus one, which would give another
    // name.
    root.getChildFile ("Live/New Folder").createDirectory();
    root.getChildFile ("Live/New Folder (3)").createDirectory();
    open();
    manager->openBrowser();
    manager->selectFolder (root.getChildFile ("Live"));

    probe->newFolderButton().triggerClick();
    KnobTestSupport::dispatchPendingMessages();
    const auto created = root.getChildFile ("Live/New Folder (2)");
    EXPECT_TRUE (created.isDirectory());
    EXPECT_EQ (probe->model().folder, created);
    ASSERT_TRUE (probe->renamePanel().isVisible());
    EXPECT_EQ (probe->renamePanel().nameEditor.getText(), "New Folder (2)");
    // The whole name is highlighted, so typing replaces it at once.
    EXPECT_EQ (probe->renamePanel().nameEditor.getHighlightedText(), "New Folder (2)");
    probe->renamePanel().onSave ("Drums");
    EXPECT_TRUE (root.getChildFile ("Live/Drums").isDirectory());
    EXPECT_FALSE (created.exists());

    // After the rename Drums is the listed folder, so the next one is made inside it and not
    // beside it. Nothing is taken there, so it gets the plain name without a number.
    manager->createNewFolder();
    EXPECT_TRUE (root.getChildFile ("Live/Drums/New Folder").isDirectory());

    // Only ever inside the presets root.
    probe->renamePanel().setVisible (false);
    probe->model().rescanFolder (home.home);
    manager->createNewFolder();
    EXPECT_FALSE (home.home.getChildFile ("New Folder").exists());
}

TEST_F (MPresetManagerTest, DeletingAFavouriteInTheFavouritesViewListsTheFolderListedBefore)
{
    home.home.getChildFile (".local/share/Trash/files").createDirectory();
    const auto keys = writePreset ("Live/Keys", 1.0f);
    writePreset ("Live/Pads", 2.0f);
    open();
    manager->openBrowser();
    probe->model().addFavourite (keys.getFullPathName());
    // Live is listed directly before the favourites view. This is the folder the panel has to
    // remember and go back to after the delete.
    manager->selectFolder (root.getChildFile ("Live"));
    ASSERT_NE (probe->favouritesItem(), nullptr);
    probe->favouritesItem()->setSelected (true, true);
    ASSERT_TRUE (probe->model().showingFavourites);
    probe->list().selectRow (probe->model().indexOfFile (keys));

    manager->onDeleteClicked();
    EXPECT_EQ (probe->deletePanel().getMessage(), "Delete preset 'Keys'?");
    probe->deletePanel().onConfirm();
    EXPECT_FALSE (keys.exists());
    EXPECT_FALSE (probe->model().showingFavourites);
    EXPECT_EQ (probe->model().folder, root.getChildFile ("Live"));
    EXPECT_EQ (listedNames(), juce::StringArray ("Pads"));
    EXPECT_TRUE (probe->model().favourites.isEmpty());
    EXPECT_EQ (probe->list().getSelectedRow(), -1);
}

//==================================================================================================
// The rows beside an inline panel stay clickable while it asks; its confirmation acts on what it
// named, never on what is selected by then.
TEST_F (MPresetManagerTest, AQuestionActsOnlyOnWhatItNamed)
{
    const auto a1 = writePreset ("Alpha/A1", 1.0f);
    const auto a2 = writePreset ("Alpha/A2", 2.0f);
    writePreset ("Beta/B1", 3.0f);
    const auto alpha = root.getChildFile ("Alpha");
    const auto beta = root.getChildFile ("Beta");
    open();
    manager->openBrowser();
    const auto selectRow = [&] (const juce::File& file)
    { probe->list().selectRow (probe->model().indexOfFile (file)); };

    // Delete folder Beta asked, Alpha selected, confirmed: Beta goes.
    manager->selectFolder (beta);
    // With no row selected the question is about the folder. A row still selected would turn it
    // into one about a preset.
    probe->list().deselectAllRows();
    manager->onDeleteClicked();
    manager->selectFolder (alpha);
    probe->deletePanel().onConfirm();
    EXPECT_FALSE (beta.exists());
    EXPECT_TRUE (a1.existsAsFile());
    EXPECT_TRUE (a2.existsAsFile());

    // Delete preset A1 asked, A2 selected, confirmed: A1 goes.
    manager->selectFolder (alpha);
    selectRow (a1);
    manager->onDeleteClicked();
    selectRow (a2);
    probe->deletePanel().onConfirm();
    EXPECT_FALSE (a1.exists());
    EXPECT_FLOAT_EQ (readPreset (a2).gain, 2.0f);
    // Puts A1 back with its gain of 1 for the next part; selecting the folder again brings the new
    // file into the listing.
    writePreset ("Alpha/A1", 1.0f);
    manager->selectFolder (alpha);

    // Overwrite A1 asked, A2 selected (a star click selects), confirmed: A1 holds the live state.
    selectRow (a1);
    // The live gain of 5 differs from the 1 in A1 and the 2 in A2, so the values read back tell
    // which of the two files was written.
    setGain (5.0f);
    manager->onSaveClicked();
    ASSERT_EQ (probe->overwritePanel().getMessage(), "Overwrite the preset 'A1'?");
    selectRow (a2);
    probe->overwritePanel().onConfirm();
    EXPECT_FLOAT_EQ (readPreset (a1).gain, 5.0f);
    EXPECT_FLOAT_EQ (readPreset (a2).gain, 2.0f);

    // Rename offered for A2, A1 selected, confirmed: A2 takes the name.
    manager->openBrowser();
    // The confirmed overwrite closed the browser, so the toggle before this line opened it again.
    selectRow (a2);
    manager->onRenameClicked();
    selectRow (a1);
    probe->renamePanel().onSave ("Two");
    EXPECT_FALSE (a2.exists());
    EXPECT_FLOAT_EQ (readPreset (alpha.getChildFile ("Two.Q58Preset")).gain, 2.0f);
    EXPECT_FLOAT_EQ (readPreset (a1).gain, 5.0f);

    // A notice arms nothing: confirmed after a row is selected, it writes nothing.
    probe->list().deselectAllRows();
    // Without a stored name and without a row, Save can only show its notice. A gain of 7 follows,
    // which none of the files holds and which must not turn up in A1.
    processor->setExtraProperty ("", Q58Ids::Extra::presetName, extra);
    setGain (7.0f);
    manager->onSaveClicked();
    ASSERT_TRUE (probe->overwritePanel().isNoticeOnly());
    selectRow (a1);
    probe->overwritePanel().onConfirm();
    EXPECT_FALSE (probe->overwritePanel().isVisible());
    EXPECT_FLOAT_EQ (readPreset (a1).gain, 5.0f);
    EXPECT_TRUE (warnings.isEmpty()) << warnings.joinIntoString ("\n");
}

// Every road that hides a question disarms it: a later Ctrl+S saves only the current preset.
TEST_F (MPresetManagerTest, AHiddenQuestionIsForgotten)
{
    const auto bright = writePreset ("Live/Bright", 6.0f);
    const auto dark = writePreset ("Live/Dark", -6.0f);
    const auto live = root.getChildFile ("Live");
    const struct
    {
        const char* road;
        std::function<void()> hide;
    } roads[] = {
        { "the Close button", [&] { probe->closeButton().triggerClick(); } },
        { "the preset name button", [&] { probe->nameButton().triggerClick(); } },
        { "a double-click on a row", [&] { probe->model().onPresetDoubleClicked (bright); } },
        { "the browser closed", [&] { manager->setBrowserVisible (false); } },
        { "the browser opened", [&] { manager->setBrowserVisible (true); } },
    };
    for (const auto& r : roads)
    {
        // Each round gets a new panel, so nothing armed on one road can carry over to the next.
        // The files stay, and Dark has to be at -6 after every one.
        open();
        manager->openBrowser();
        probe->model().onPresetClicked (bright);
        manager->selectFolder (live);
        probe->list().deselectAllRows();
        setGain (3.0f);
        manager->onSaveClicked();
        // Dark exists, so the entered name leads to the overwrite question and arms it with this
        // file; a free name would be written at once.
        probe->saveAsPanel().onSave ("Dark");
        ASSERT_TRUE (probe->overwritePanel().isVisible()) << r.road;
        r.hide();
        KnobTestSupport::dispatchPendingMessages();
        EXPECT_FALSE (probe->overwritePanel().isVisible()) << r.road;
        EXPECT_TRUE (manager->keyPressed (key ('s', juce::ModifierKeys::ctrlModifier))) << r.road;
        // Confirms the hidden panel by hand. If its target were still armed, the live state would
        // now replace Dark, and the gain read back would no longer be -6.
        probe->overwritePanel().onConfirm();
        EXPECT_FLOAT_EQ (readPreset (dark).gain, -6.0f) << r.road;
    }

    // The name entry forgets what it was opened for as well: "Save" then the browser closed and
    // opened again, and a confirmation there saves a new preset instead of replacing one.
    manager->openBrowser();
    manager->selectFolder (live);
    probe->list().deselectAllRows();
    manager->onSaveClicked();
    manager->setBrowserVisible (false);
    manager->setBrowserVisible (true);
    probe->saveAsPanel().onSave ("Dark");
    EXPECT_FLOAT_EQ (readPreset (dark).gain, -6.0f);
    EXPECT_FALSE (probe->overwritePanel().isVisible());
}

// Only the file the library loads as its Default is protected; another spelling beside it, or a
// preset in a sub-folder renamed "Default", is a preset like any other.
TEST_F (MPresetManagerTest, OnlyTheLibrarysDefaultIsProtected)
{
    const auto mix = writePreset ("Live/Mix", 1.0f);
    const auto theDefault = root.getChildFile ("Default.Q58Preset");
    open();
    manager->openBrowser();
    manager->selectFolder (root);
    probe->list().deselectAllRows();
    manager->onSaveAsClicked();
    // On a file system that tells letter cases apart this is a new file beside the Default, and
    // the name does not count as taken.
    probe->saveAsPanel().onSave ("default");
    const auto lowerCase = root.getChildFile ("default.Q58Preset");
    ASSERT_TRUE (lowerCase.existsAsFile());

    // Selects the preset, asks to delete it and returns the notice's text, or "asked" for a real
    // question. It leaves the panel open, so the caller ends it with onConfirm(), which hides a
    // notice but carries out a question.
    const auto asks = [&] (const juce::File& file)
    {
        // Given a preset file and not a folder: the call has to list the folder the file lies in,
        // or the row lookup after it would find nothing.
        manager->selectFolder (file);
        probe->list().selectRow (probe->model().indexOfFile (file));
        manager->onDeleteClicked();
        return probe->deletePanel().isNoticeOnly() ? probe->deletePanel().getMessage() : juce::String ("asked");
    };
    EXPECT_EQ (asks (theDefault), "Cannot delete the Default Preset!");
    probe->deletePanel().onConfirm();
    EXPECT_EQ (asks (lowerCase), "asked");
    probe->deletePanel().onConfirm();
    EXPECT_FALSE (lowerCase.exists());
    EXPECT_TRUE (theDefault.existsAsFile());

    manager->selectFolder (mix);
    probe->list().selectRow (probe->model().indexOfFile (mix));
    // The name is free in Live, so the rename goes through. It makes a preset that shares the
    // Default's name but not its path, and the path is what the protection goes by.
    manager->renameSelected ("Default");
    const auto subDefault = root.getChildFile ("Live/Default.Q58Preset");
    ASSERT_TRUE (subDefault.existsAsFile());
    manager->onRenameClicked();
    EXPECT_TRUE (probe->renamePanel().isVisible());
    probe->renamePanel().onCancel();
    EXPECT_EQ (asks (subDefault), "asked");
    probe->deletePanel().onConfirm();
    EXPECT_FALSE (subDefault.exists());
    EXPECT_TRUE (theDefault.existsAsFile());
}

// A current preset whose extension is spelt otherwise (made outside the browser) stays the
// current one: the browser shows it, the arrows step from it, a rename is followed.
TEST_F (MPresetManagerTest, TheCurrentPresetKeepsItsExtensionsSpelling)
{
    writePreset ("Live/a", 1.0f);
    writePreset ("Live/b", 2.0f);
    const auto d = writePreset ("Live/d", 4.0f);
    const auto c = root.getChildFile ("Live/c.q58preset");
    // writePreset() can only append the usual extension, so the file is moved to the other
    // spelling afterwards.
    writePreset ("Live/c", 3.0f).moveFileTo (c);
    processor->setExtraProperty ("Live\\c", Q58Ids::Extra::presetName, extra);
    open();
    EXPECT_EQ (probe->nameButton().getButtonText(), "c");
    // The stored name Live\c carries no extension, so the panel has to find the file on disk with
    // the case of its extension ignored and then keep the path as it is really spelt.
    EXPECT_EQ (probe->currentPresetFile(), c);
    manager->openBrowser();
    EXPECT_EQ (probe->list().getSelectedRow(), probe->model().indexOfFile (c));

    probe->list().selectRow (probe->model().indexOfFile (c));
    manager->renameSelected ("See");
    // A rename writes the extension in its usual spelling, whatever it was before, so c.q58preset
    // becomes See.Q58Preset.
    const auto see = root.getChildFile ("Live/See.Q58Preset");
    EXPECT_TRUE (see.existsAsFile());
    EXPECT_EQ (storedName(), "Live\\See");

    processor->setExtraProperty ("Live\\b", Q58Ids::Extra::presetName, extra);
    open();
    // The button handler is called directly, so no message has to be dispatched. From b the next
    // preset by name is d, as c is now called See.
    manager->buttonClicked (&probe->nextButton());
    EXPECT_EQ (storedName(), "Live\\d");
    EXPECT_FLOAT_EQ (gain(), 4.0f);
    // d is the current preset by now, and only its extension changes on disk. The panel opened
    // next has to recognise it under that spelling, for without it the step back could not start
    // from d and reach b.
    d.moveFileTo (root.getChildFile ("Live/d.Q58PRESET"));
    open();
    manager->buttonClicked (&probe->previousButton());
    EXPECT_EQ (storedName(), "Live\\b");
}
