/*
 * Checks what the editor does beyond its own window: locating and opening user guides, filling in
 * the missing-guide notice, opening the preset folder and storing a setting. EditorFixture gives
 * each editor a temporary home, the probe reaches the editor's operations, and OpenRequestRecorder
 * collects the open commands for comparison.
 */
#include "EditorFixture.h"
#include "PluginEditorProbe.h"

#include "editor/UserGuideMissingDialog.h"
#include "unit/OpenRequestRecorder.h"

#include <gtest/gtest.h>

namespace
{
// Built from the fixture's home, so the expected paths lie in the test's own Documents folder.
juce::File guideFolder (const TemporaryHome& home)
{
    return home.documents().getChildFile ("Fennoq Trevane/Q58 Dravo/User Guides");
}
} // namespace

TEST (EditorOperations, SixUserGuidePathsInTheDocumentsFolder)
{
    EditorFixture fixture;
    PluginEditorProbe probe (fixture.open());
    const auto folder = guideFolder (fixture.home).getFullPathName() + "/Q58 Dravo User Guide-";
    // All three _D guides come first here, whereas the menu ids alternate between the two variants
    // of each language.
    const juce::StringArray expected { folder + "EN_D.pdf", folder + "DE_D.pdf", folder + "JA_D.pdf",
                                       folder + "EN.pdf",   folder + "DE.pdf",   folder + "JA.pdf" };
    EXPECT_EQ (juce::StringArray (probe.userGuidePaths().data(), 6), expected);
}

TEST (EditorOperations, ManualMenuItemsOpenTheirGuideThroughThePlatform)
{
    EditorFixture fixture;
    const auto folder = guideFolder (fixture.home);
    ASSERT_TRUE (folder.createDirectory());
    for (const auto* ending : { "EN_D", "DE_D", "JA_D", "EN", "DE", "JA" })
        ASSERT_TRUE (
            folder.getChildFile (juce::String ("Q58 Dravo User Guide-") + ending + ".pdf").replaceWithText ("%PDF"));

    PluginEditorProbe probe (fixture.open());
    OpenRequestRecorder recorder;
    // Ids go language by language with _D first: 8 is EN_D, 9 is EN, 10 is DE_D, and so on to 13,
    // JA.
    for (int id = 8; id <= 13; ++id)
        probe.headerBar().handleMenuResult (id);

    // The language is what follows the last hyphen: "Q58 Dravo User Guide-EN_D.pdf" gives
    // "EN_D.pdf".
    juce::StringArray opened;
    for (const auto& target : recorder.targets())
        opened.add (juce::File (target).getFileName().fromLastOccurrenceOf ("-", false, false));
    EXPECT_EQ (opened, juce::StringArray ({ "EN_D.pdf", "EN.pdf", "DE_D.pdf", "DE.pdf", "JA_D.pdf", "JA.pdf" }));
    // Program and path only: a path split at its spaces would give more than two parts.
    for (const auto& command : recorder.commands)
        EXPECT_EQ (command.size(), 2);
}

TEST (EditorOperations, UserGuideNoticeTextAndLook)
{
    PhosphorTheme theme;
    theme.setThemeType (PhosphorThemeType::green);
    juce::DialogWindow::LaunchOptions options;
    UserGuideMissingDialog::fillOptions (options, theme);

    // The title has a character outside ASCII, so its bytes must go through fromUTF8.
    EXPECT_EQ (options.dialogTitle, juce::String::fromUTF8 ("Q58 Dravo \xe2\x80\x94 User Guide"));
    EXPECT_EQ (options.dialogBackgroundColour, theme.getBackgroundColour());
    EXPECT_TRUE (options.escapeKeyTriggersCloseButton);
    EXPECT_TRUE (options.useNativeTitleBar);
    EXPECT_FALSE (options.resizable);
    EXPECT_EQ (options.componentToCentreAround, nullptr);

    auto* label = dynamic_cast<juce::Label*> (options.content.get());
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->getText(), "User Guide PDF not found on this machine.\n\nRun the installer to stage the PDFs, "
                                 "or place the files at:\nDocuments/Fennoq Trevane/Q58 Dravo/User Guides/");
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (0, 0, 380, 180));
    EXPECT_EQ (label->getJustificationType(), juce::Justification::centred);
    EXPECT_EQ (label->findColour (juce::Label::textColourId), theme.getColour (0.85f));
}

TEST (EditorOperations, OpenPresetFolderOpensAnExistingRootOnly)
{
    EditorFixture fixture;
    PluginEditorProbe probe (fixture.open());
    const auto root = fixture.processor->presetLibrary.presetsRoot;
    // Stops the test before it deletes anything if the root is not inside the temporary home.
    ASSERT_EQ (root, fixture.home.presetsRoot());
    ASSERT_TRUE (root.createDirectory());

    OpenRequestRecorder recorder;
    probe.openPresetFolder();
    const std::vector<juce::StringArray> expected { { "xdg-open", root.getFullPathName() } };
    EXPECT_EQ (recorder.commands, expected);

    // Deleted: nothing opens and nothing is created. A file in its place is not opened either.
    ASSERT_TRUE (root.deleteRecursively());
    probe.openPresetFolder();
    EXPECT_FALSE (root.exists());
    // Now the path exists without being a folder, so checking existence alone would not be enough.
    ASSERT_TRUE (root.replaceWithText ("not a folder"));
    probe.openPresetFolder();
    // Still the one command from the first call.
    EXPECT_EQ (recorder.commands.size(), 1u);
}

TEST (EditorOperations, SkyTimeFromTheUtilityRowIsStoredAtOnce)
{
    EditorFixture fixture;
    PluginEditorProbe probe (fixture.open());
    // The synchronous notification runs the slider's listeners before setValue returns, so the
    // stored value can be read straight away.
    probe.utilityRow().skyTauSlider.slider.setValue (2.5, juce::sendNotificationSync);
    EXPECT_NEAR (probe.preferences().getDoubleValue ("skyTau"), 2.5, 1.0e-6);
    // Nothing is left pending: the value is already on disk, not waiting for a delayed save.
    EXPECT_FALSE (probe.preferences().needsToBeSaved());
}
