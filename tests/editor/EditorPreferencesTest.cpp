/*
 * Follows theme, brightness offset and sky time between the settings file and the editor: what the
 * setters write, how odd stored text is read, and what a newly opened window shows. The file's
 * place depends on the environment, so a test needs its TemporaryHome, directly or through
 * EditorFixture, before it creates a preferences object. writePreferences stores raw text past the
 * setters' limits, and storedText reads the disk afresh, so a value held only in another object's
 * memory does not pass.
 */
#include "EditorFixture.h"
#include "PluginEditorProbe.h"

#include "editor/EditorPreferences.h"
#include "editor/PhosphorTheme.h"
#include "unit/TemporaryHome.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// What the file on disk holds for a key, read by a fresh file object.
juce::String storedText (const juce::String& key)
{
    // The fallback text tells a missing key from one stored as empty.
    return EditorPreferences::create()->getValue (key, "(absent)");
}

// Keys not named in values keep what the file already held. A failed save ends only this helper,
// not the calling test, since ASSERT_TRUE just returns from the function it is in.
void writePreferences (const juce::StringPairArray& values)
{
    auto file = EditorPreferences::create();
    for (const auto& key : values.getAllKeys())
        file->setValue (key, values[key]);
    ASSERT_TRUE (file->save());
}
} // namespace

TEST (EditorPreferences, FileSitsInTheApplicationDataFolderAndSettersSaveAtOnce)
{
    TemporaryHome home;
    const auto expected = home.home.getChildFile (".config/Fennoq Trevane/Q58 Dravo/Q58 Dravo_Preferences.settings");
    EXPECT_EQ (EditorPreferences::defaultFile(), expected);

    auto file = EditorPreferences::create();
    EXPECT_EQ (file->getFile(), expected);
    EXPECT_EQ (EditorPreferences::getThemeType (*file), PhosphorThemeType::amber);
    EXPECT_FLOAT_EQ (EditorPreferences::getIntensityOffset (*file), 0.0f);
    EXPECT_FLOAT_EQ (EditorPreferences::getSkyTau (*file), 1.0f);
    // Reading the defaults must not create the file.
    EXPECT_FALSE (expected.exists());

    // Each setter writes the file before it returns, not 3 s later.
    EditorPreferences::setThemeType (*file, PhosphorThemeType::green);
    ASSERT_TRUE (expected.existsAsFile());
    // The settings are kept as XML text, not in one of JUCE's binary formats.
    EXPECT_TRUE (expected.loadFileAsString().startsWith ("<?xml"));
    EXPECT_FALSE (file->needsToBeSaved());
    EXPECT_EQ (storedText ("theme"), "1");
    // Going back to the default theme stores an explicit 0 and does not drop the key.
    EditorPreferences::setThemeType (*file, PhosphorThemeType::amber);
    EXPECT_EQ (storedText ("theme"), "0");

    struct Case
    {
        float given;
        double stored;
    };
    // The offset is limited to -1 to 1 before it is stored: 5 becomes 1, -3 becomes -1, and 0.25
    // passes unchanged.
    for (const auto& c : { Case { 5.0f, 1.0 }, Case { -3.0f, -1.0 }, Case { 0.25f, 0.25 } })
    {
        EditorPreferences::setIntensityOffset (*file, c.given);
        EXPECT_DOUBLE_EQ (storedText ("intensityOffset").getDoubleValue(), c.stored) << c.given;
    }
    // Sky time is limited to 0.3 to 3: 0.1 is raised to 0.3, 9 is lowered to 3, and 1.5 is kept.
    for (const auto& c : { Case { 0.1f, 0.3f }, Case { 9.0f, 3.0 }, Case { 1.5f, 1.5 } })
    {
        EditorPreferences::setSkyTau (*file, c.given);
        EXPECT_NEAR (storedText ("skyTau").getDoubleValue(), c.stored, 1.0e-7) << c.given;
    }
}

TEST (EditorPreferences, ThemeReadsGreenOnlyForOne)
{
    TemporaryHome home;
    for (const auto& [text, type] : { std::pair { "1", PhosphorThemeType::green },
                                      { "0", PhosphorThemeType::amber },
                                      { "2", PhosphorThemeType::amber },
                                      { "-1", PhosphorThemeType::amber },
                                      { "green", PhosphorThemeType::amber } })
    {
        writePreferences ({});
        auto file = EditorPreferences::create();
        // Set and read on the same object, so this tests how the getter interprets the text, not
        // the trip through the disk. The word "green" counts as amber too.
        file->setValue ("theme", text);
        EXPECT_EQ (EditorPreferences::getThemeType (*file), type) << text;
    }
}

TEST (EditorPreferences, TheEditorOpensWithTheStoredValues)
{
    EditorFixture fixture;
    juce::StringPairArray values;
    values.set ("theme", "1");
    // This and the sky time are out of range on purpose: 5 must open as 1, and 0.1 as 0.3.
    values.set ("intensityOffset", "5");
    values.set ("skyTau", "0.1");
    writePreferences (values);

    PluginEditorProbe probe (fixture.open());
    EXPECT_EQ (probe.theme().getThemeType(), PhosphorThemeType::green);
    EXPECT_FLOAT_EQ (probe.theme().getIntensityOffset(), 1.0f);
    // The slider sits at its right end; the look-and-feel follows the restored theme.
    EXPECT_DOUBLE_EQ (probe.headerBar().getBrightnessSlider().getValue(), 1.0);
    EXPECT_EQ (fixture.editor->getLookAndFeel().findColour (juce::Label::textColourId), probe.theme().getColour (0.7f));
    EXPECT_NEAR (probe.utilityRow().skyTauSlider.slider.getValue(), 0.3, 1.0e-6);

    // Opening reads; nothing is written back until the user changes something.
    EXPECT_EQ (storedText ("intensityOffset"), "5");
    // The raw text is still there, so the limits were applied to the values read and not to the
    // file.
    EXPECT_EQ (storedText ("skyTau"), "0.1");
    probe.applyIntensityOffset (0.5f);
    EXPECT_DOUBLE_EQ (storedText ("intensityOffset").getDoubleValue(), 0.5);
    probe.applySkyTau (0.1f);
    // The limited value is stored this time. As a float 0.3 is about 0.300000012, hence the
    // tolerance.
    EXPECT_NEAR (storedText ("skyTau").getDoubleValue(), 0.3, 1.0e-7);

    values.set ("theme", "2");
    writePreferences (values);
    // Opening closes the previous window first, so the earlier probe is no longer usable and a new
    // one is made. The old window's changes were saved when they were made, so its closing does
    // not overwrite the file just prepared.
    fixture.open();
    EXPECT_EQ (PluginEditorProbe (*fixture.editor).theme().getThemeType(), PhosphorThemeType::amber);
}

// A brightness offset that is no number (a hand-edited or damaged file) reads and sets as 0: the
// window opens with the palette's own colours and writes 0 back when it stores the offset.
TEST (EditorPreferences, ANonFiniteBrightnessReadsAndSetsAsZero)
{
    // Infinity is not treated as a very large offset: it reads as 0, while the finite 5 above is
    // limited to 1.
    for (const auto* stored : { "nan", "inf", "-inf" })
    {
        SCOPED_TRACE (stored);
        // Made anew on each pass, so the offset written at the end of one pass does not reach the
        // next.
        EditorFixture fixture;
        juce::StringPairArray values;
        values.set ("theme", "1");
        values.set ("intensityOffset", stored);
        writePreferences (values);

        EXPECT_EQ (EditorPreferences::getIntensityOffset (*EditorPreferences::create()), 0.0f);
        PluginEditorProbe probe (fixture.open());
        EXPECT_EQ (probe.theme().getIntensityOffset(), 0.0f);
        EXPECT_EQ (probe.theme().getColour (1.0f), juce::Colour (0xFF33FF33));
        EXPECT_EQ (probe.headerBar().getBrightnessSlider().getValue(), 0.0);
        EXPECT_EQ (fixture.editor->getLookAndFeel().findColour (juce::Label::textColourId),
                   probe.theme().getColour (0.7f));

        probe.applyIntensityOffset (std::numeric_limits<float>::quiet_NaN());
        EXPECT_EQ (probe.theme().getIntensityOffset(), 0.0f);
        const auto written = storedText ("intensityOffset");
        // The character check rejects a stored nan or inf, and the numeric check rejects a
        // non-zero offset.
        EXPECT_TRUE (written.containsOnly ("0123456789.-") && written.getDoubleValue() == 0.0) << written;
    }

    PhosphorTheme theme;
    // Starting from 0.5 shows that infinity resets the offset; if it were merely ignored, 0.5
    // would remain.
    theme.setIntensityOffset (0.5f);
    theme.setIntensityOffset (std::numeric_limits<float>::infinity());
    EXPECT_EQ (theme.getIntensityOffset(), 0.0f);
}

TEST (EditorPreferences, ThemeAndBrightnessChosenInOneWindowOpenTheNext)
{
    EditorFixture fixture;
    {
        PluginEditorProbe probe (fixture.open());
        EXPECT_EQ (probe.theme().getThemeType(), PhosphorThemeType::amber);
        probe.applyThemeType (PhosphorThemeType::green);
        // Goes through the slider, not the probe's apply call, so the link from the header bar to
        // the theme is tested too.
        probe.headerBar().getBrightnessSlider().setValue (-0.4, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (probe.theme().getIntensityOffset(), -0.4f);
    }
    // Only the editor closes. The fixture stays alive because its home holds the file that the
    // next window reads.
    fixture.close();

    // Another instance of the plug-in, same user.
    EditorFixture other;
    // The second fixture comes with a home of its own, so both variables are pointed at the first
    // one's. This has to happen before open(), which reads the preferences.
    other.home.set ("HOME", fixture.home.home.getFullPathName());
    other.home.set ("XDG_CONFIG_HOME", fixture.home.home.getChildFile (".config").getFullPathName());
    PluginEditorProbe probe (other.open());
    EXPECT_EQ (probe.theme().getThemeType(), PhosphorThemeType::green);
    EXPECT_FLOAT_EQ (probe.theme().getIntensityOffset(), -0.4f);
    EXPECT_DOUBLE_EQ (probe.headerBar().getBrightnessSlider().getValue(), -0.4);
}
