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
    };
    for (const auto& c : cases)
    {
        const auto file = CurrentPresetPath::fileForStoredName (root, c.stored);
        EXPECT_EQ (file, c.expected != nullptr ? root.getChildFile (c.expected) : juce::File()) << c.stored;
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

TEST (PresetNameRules, TheDefaultPresetIsAnyExistingFileShownAsDefault)
{
    TemporaryHome home;
    const auto folder = home.home.getChildFile ("presets");
    folder.getChildFile ("sub").createDirectory();
    const struct
    {
        const char* path;
        bool isDefault;
    } cases[] = {
        { "Default.Q58Preset", true }, { "DEFAULT.q58preset", true },    { "sub/default.txt", true },
        { "Default", true },           { "Default.x.Q58Preset", false }, { "Defaults.Q58Preset", false },
        { ".Default", false },
    };
    for (const auto& c : cases)
    {
        const auto file = folder.getChildFile (c.path);
        file.replaceWithText ("x");
        EXPECT_EQ (isDefaultPresetFile (file), c.isDefault) << c.path;
    }
    EXPECT_FALSE (isDefaultPresetFile (folder.getChildFile ("Missing/Default.Q58Preset")));
    folder.getChildFile ("Default.dir").createDirectory();
    EXPECT_FALSE (isDefaultPresetFile (folder.getChildFile ("Default.dir")));
    EXPECT_FALSE (isDefaultPresetFile ({}));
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
