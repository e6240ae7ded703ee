#include "EditorFixture.h"
#include "KnobTestSupport.h"
#include "PluginEditorProbe.h"

#include "editor/MakerLinks.h"
#include "unit/OpenRequestRecorder.h"

#include <gtest/gtest.h>

namespace
{
void clickAt (juce::Component& component, juce::Point<float> at)
{
    KnobTestSupport::SimulatedMouse mouse (component);
    mouse.press (at, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
    mouse.release();
}
} // namespace

TEST (VersionWindowGui, TextLinesNameTheProductBuildHostAndSystem)
{
    EditorFixture fixture;
    auto& box = PluginEditorProbe (fixture.open()).versionWindow();
    const auto lines = box.getTextLines();
    ASSERT_EQ (lines.size(), 5);
    EXPECT_EQ (lines[0], "Q58 Dravo v1.0.4");
    EXPECT_EQ (lines[1], "");
    // The module's compile date in the compiler's "Mmm dd yyyy" form. Not compared with this
    // file's own: a build that runs across midnight compiles the two on different days.
    const auto date = lines[2].fromFirstOccurrenceOf ("Build date: ", false, false);
    EXPECT_TRUE (lines[2].startsWith ("Build date: ")) << lines[2];
    EXPECT_EQ (date.length(), 11) << date;
    EXPECT_TRUE (juce::StringArray::fromTokens ("Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec", false)
                     .contains (date.substring (0, 3)))
        << date;
    EXPECT_TRUE (date.substring (4, 6).trim().containsOnly ("0123456789") && date.substring (7).containsOnly ("0123456789"))
        << date;
    EXPECT_EQ (lines[3], "");
    // Under VST3 on Linux; a system name shorter than 7 characters is shown whole.
    EXPECT_EQ (lines[4], "VST3 plug-in for Linux");

    fixture.processor->operatingSystemName = "Windows 11";
    EXPECT_EQ (box.getTextLines()[4], "VST3 plug-in for Windows");
    fixture.processor->wrapperTypeName = {};
    fixture.processor->operatingSystemName = {};
    EXPECT_EQ (box.getTextLines()[4], " plug-in for ");
}

TEST (VersionWindowGui, LayoutAtTheDesignSize)
{
    EditorFixture fixture;
    auto& editor = fixture.open();
    auto& box = PluginEditorProbe (editor).versionWindow();
    EXPECT_FALSE (box.isVisible());
    EXPECT_EQ (box.getBounds(), juce::Rectangle<int> (117, 135, 546, 284));

    // 284 × 12 / 250 in floating point: an integer division would give 13.
    EXPECT_FLOAT_EQ (box.getTextHeight(), 13.632f);
    const auto arrangement = box.getArrangement();
    EXPECT_FLOAT_EQ (arrangement.logo.getWidth(), 163.8f);
    EXPECT_FLOAT_EQ (arrangement.logo.getHeight(), 163.8f);
    EXPECT_FLOAT_EQ (arrangement.logo.getCentreX(), 136.5f);
    EXPECT_FLOAT_EQ (arrangement.logo.getCentreY(), 142.0f);
    EXPECT_EQ (arrangement.text, juce::Rectangle<int> (273, 0, 273, 284));
    // The link along the bottom edge: 0.9 w by 0.06 h, centred on (w / 2, 0.95 h).
    EXPECT_EQ (box.link.getBounds(), juce::Rectangle<int> (28, 261, 491, 17));

    // Stacked when the parent is taller than wide.
    juce::Component tall;
    tall.setSize (300, 600);
    VersionWindowGui loose (*fixture.processor, PluginEditorProbe (editor).theme());
    tall.addAndMakeVisible (loose);
    loose.setSize (400, 500);
    const auto stacked = loose.getArrangement();
    EXPECT_FLOAT_EQ (stacked.logo.getCentreX(), 200.0f);
    EXPECT_FLOAT_EQ (stacked.logo.getCentreY(), 75.0f);
    EXPECT_EQ (stacked.text, juce::Rectangle<int> (0, 100, 400, 400));
}

TEST (VersionWindowGui, AClickOutsideTheLinkClosesTheBoxAndTheSectionsComeBack)
{
    OpenRequestRecorder recorder;
    EditorFixture fixture;
    auto& editor = fixture.open();
    PluginEditorProbe probe (editor);
    auto& box = probe.versionWindow();

    probe.showAboutBox();
    ASSERT_TRUE (box.isVisible());
    EXPECT_EQ (box.shown, 1);
    KnobTestSupport::saveSnapshot (fixture.paint(), "editor-780-about-box");

    // On the link: the maker's page opens and the box stays.
    clickAt (box.link, { 200.0f, 8.0f });
    EXPECT_EQ (recorder.targets(), juce::StringArray (MakerLinks::homePage));
    clickAt (box, box.link.getBounds().getCentre().toFloat());
    EXPECT_TRUE (box.isVisible());
    EXPECT_EQ (box.shown, 1);

    // Anywhere else: the box closes and the sections are back at once, with no timer tick between.
    clickAt (box, { 20.0f, 20.0f });
    EXPECT_FALSE (box.isVisible());
    EXPECT_EQ (box.shown, 0);
    for (auto* section : probe.mainSections())
        EXPECT_TRUE (section->isVisible());
}

TEST (VersionWindowGui, SwitchingTheThemeRecoloursTheOpenBoxAndItsLink)
{
    EditorFixture fixture;
    auto& editor = fixture.open();
    PluginEditorProbe probe (editor);
    auto& box = probe.versionWindow();
    auto& theme = probe.theme();
    probe.showAboutBox();

    for (const auto mode : { PhosphorThemeType::green, PhosphorThemeType::amber })
    {
        probe.applyThemeType (mode);
        EXPECT_EQ (box.link.findColour (juce::HyperlinkButton::textColourId), theme.getColour (0.7f));
        const auto image = KnobTestSupport::render (box);
        EXPECT_EQ (image.getPixelAt (273, 20), theme.getBackgroundColour());
        // The outer hexagon's top corner sits straight above the logo's centre.
        const auto logo = box.getArrangement().logo;
        const auto r = 0.45f * logo.getWidth();
        EXPECT_TRUE (
            KnobTestSupport::looksLike (image.getPixelAt ((int)logo.getCentreX(), (int)(logo.getCentreY() - r + 0.5f)),
                                        theme.getColour (0.7f), 60));
    }
    // The link's font follows the theme's typeface as well.
    probe.applyThemeType (PhosphorThemeType::green);
    const auto greenLink = KnobTestSupport::render (box.link);
    probe.applyThemeType (PhosphorThemeType::amber);
    const auto amberLink = KnobTestSupport::render (box.link);
    int differing = 0;
    for (int y = 0; y < greenLink.getHeight(); ++y)
        for (int x = 0; x < greenLink.getWidth(); ++x)
            differing += greenLink.getPixelAt (x, y).getBrightness() > 0.3f !=
                         amberLink.getPixelAt (x, y).getBrightness() > 0.3f;
    EXPECT_GT (differing, 20);
}
