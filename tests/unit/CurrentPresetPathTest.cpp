#include "presets/CurrentPresetPath.h"
#include "presets/PresetNameRules.h"
#include "unit/TemporaryHome.h"

#include <gtest/gtest.h>

TEST (CurrentPresetPath, StoredNamesResolveOnlyInsideThePresetsRoot)
{
    const juce::File root ("/home/user/Documents/Fennoq Trevane/Q58 Dravo/Presets");
    const struct
    {
        const char* stored;
        const char* expected; // relative to the root; nullptr for no file
    } cases[] = {
        { "Default", "Default.Q58Preset" },
        { "Live\\Vocals", "Live/Vocals.Q58Preset" },
        { "Live/Vocals", "Live/Vocals.Q58Preset" },
        { "My.Mix", "My.Mix.Q58Preset" },
        { "Live\\..\\Bass", "Bass.Q58Preset" },
        { "-1", nullptr },
        { "", nullptr },
        { "..\\Elsewhere", nullptr },
        { "..\\..\\..\\..\\etc\\passwd", nullptr },
        { "Live\\..\\..\\Presets2\\x", nullptr },
        { "/etc/passwd", nullptr },
        // Names beginning with "~" are names, not the home or another user's.
        { "~Bass", "~Bass.Q58Preset" },
        { "~", "~.Q58Preset" },
        { "Live\\~root", "Live/~root.Q58Preset" },
        { "~\\x", "~/x.Q58Preset" },
    };
    for (const auto& c : cases)
    {
        const auto file = CurrentPresetPath::fileForStoredName (root, c.stored);
        // Joined as text: getChildFile would itself read "~" as the home.
        EXPECT_EQ (file, c.expected != nullptr ? juce::File (root.getFullPathName() + "/" + c.expected) : juce::File())
            << c.stored;
    }
    EXPECT_EQ (CurrentPresetPath::fileForStoredName ({}, "Default"), juce::File());
}

TEST (CurrentPresetPath, FilesAreStoredRelativeWithBackslashesAndWithoutTheExtension)
{
    const juce::File root ("/home/user/Documents/Fennoq Trevane/Q58 Dravo/Presets");
    EXPECT_EQ (CurrentPresetPath::storedNameForFile (root, root.getChildFile ("Live/Vocals.Q58Preset")),
               "Live\\Vocals");
    EXPECT_EQ (CurrentPresetPath::storedNameForFile (root, root.getChildFile ("a/b/My.Mix.Q58Preset")), "a\\b\\My.Mix");
    // Ten characters go whatever they are, as for a lower-case extension.
    EXPECT_EQ (CurrentPresetPath::storedNameForFile (root, root.getChildFile ("c.q58preset")), "c");
    EXPECT_EQ (CurrentPresetPath::storedNameForFile (root, root.getChildFile ("x")), "");

    for (const auto* stored : { "Live\\Vocals", "Default", "a\\b\\My.Mix" })
        EXPECT_EQ (CurrentPresetPath::storedNameForFile (root, CurrentPresetPath::fileForStoredName (root, stored)),
                   stored);
}

TEST (CurrentPresetPath, ThePresetNameIsTheLastComponent)
{
    EXPECT_EQ (CurrentPresetPath::presetNameOf ("Live\\Vocals"), "Vocals");
    EXPECT_EQ (CurrentPresetPath::presetNameOf ("Live/Vocals"), "Vocals");
    EXPECT_EQ (CurrentPresetPath::presetNameOf ("Mix"), "Mix");
    EXPECT_EQ (CurrentPresetPath::presetNameOf ("My.Mix"), "My.Mix");
    // A missing entry reads "-1": no name, so nothing would offer "-1" as a name to save under.
    EXPECT_EQ (CurrentPresetPath::presetNameOf ("-1"), "");
    EXPECT_EQ (CurrentPresetPath::presetNameOf (""), "");
}

TEST (PresetNameRules, TypedNamesBecomeOneFileInTheListedFolder)
{
    const juce::File folder ("/home/user/Documents/Fennoq Trevane/Q58 Dravo/Presets/Live");
    const struct
    {
        juce::String typed;
        juce::String name;
    } cases[] = {
        { "Mix", "Mix" },
        { "  Mix \t", "Mix" },
        { "My:Preset?.  ", "MyPreset" },
        { "My.Mix", "My.Mix" },
        { "v1.2.", "v1.2" },
        { ".x", "x" },
        { ". . hidden", "hidden" },
        { "a/b\\c", "abc" },
        { "../../etc/passwd", "etcpasswd" },
        { "..", "" },
        { " . . . ", "" },
        { "", "" },
        { "Tab\tand\nline", "Tabandline" },
        { "<>\"|*", "" },
        { juce::String::repeatedString ("a", 200), juce::String::repeatedString ("a", 128) },
        { "~", "~" },
        { "~root", "~root" },
        { "~/x", "~x" },
        { "~Bass", "~Bass" },
    };
    for (const auto& c : cases)
    {
        const auto name = sanitisePresetName (c.typed);
        EXPECT_EQ (name, c.name) << c.typed;
        if (name.isEmpty())
            continue;
        const auto file = presetFileForName (folder, name);
        EXPECT_EQ (file.getParentDirectory(), folder) << c.typed;
        EXPECT_EQ (file.getFileName(), name + ".Q58Preset") << c.typed;
    }
}

// A preset made outside the browser may spell the extension otherwise; the stored name (its path
// without the last ten characters) still finds that very file, and the usual spelling comes first.
TEST (CurrentPresetPath, StoredNamesFindTheirFileWhateverTheExtensionsLetterCase)
{
    TemporaryHome home;
    const auto root = home.presetsRoot();
    for (const auto* path : { "c.q58preset", "Live/d.Q58PRESET", "Both/e.q58preset", "Both/e.Q58Preset", "C.txt" })
    {
        root.getChildFile (path).getParentDirectory().createDirectory();
        root.getChildFile (path).replaceWithText ("x");
    }
    const struct
    {
        const char* stored;
        const char* expected;
    } cases[] = {
        { "c", "c.q58preset" },
        { "Live\\d", "Live/d.Q58PRESET" },
        { "Both\\e", "Both/e.Q58Preset" },
        { "C", "C.Q58Preset" }, // no such preset: the usual spelling, which does not exist
    };
    for (const auto& c : cases)
    {
        const auto file = CurrentPresetPath::fileForStoredName (root, c.stored);
        EXPECT_EQ (file, root.getChildFile (c.expected)) << c.stored;
        EXPECT_EQ (CurrentPresetPath::storedNameForFile (root, file), juce::String (c.stored)) << c.stored;
    }
}
