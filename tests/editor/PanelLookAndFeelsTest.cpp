/*
 * Checks what two look-and-feels draw by painting into images and reading pixels back. For the
 * tree's open/close mark, drawMark paints the box through the look-and-feel, and the tests then
 * compare the extent, single pixels, colour and highest alpha of the result. The folder tree's
 * line and indent answers are asked for directly, and the text editor's fill is read from a
 * rendered component.
 */
#include "KnobTestSupport.h"
#include "PixelCountSupport.h"

#include "editor/PhosphorTheme.h"
#include "presets/TreeEditorLAF.h"
#include "presets/mtree/LookAndFeel_MTree.h"
#include "presets/mtree/MTreeView.h"

#include <gtest/gtest.h>

using KnobTestSupport::looksLike;

namespace
{
// A 20 x 20 open/close box drawn the way the tree's items ask for it: through JUCE's look-and-feel.
juce::Image drawMark (juce::LookAndFeel& lookAndFeel, bool isOpen, bool isMouseOver)
{
    // Cleared to transparent, so an alpha of 0 later means that nothing was drawn at that pixel.
    juce::Image image (juce::Image::ARGB, 20, 20, true);
    juce::Graphics g (image);
    lookAndFeel.drawTreeviewPlusMinusBox (g, { 0.0f, 0.0f, 20.0f, 20.0f }, juce::Colours::red, isOpen, isMouseOver);
    return image;
}

juce::Rectangle<int> drawnArea (const juce::Image& image)
{
    return PixelCountSupport::drawnArea (image, image.getBounds());
}
} // namespace

// Centre (10, 10), s = 7, a stroke of 2: closed spans x 7.2 to 14.2 with its tip at the middle of
// its right side; open spans y 6.5 to 14.2 with its tip at the middle of its bottom.
TEST (LookAndFeel_MTree, MarksPointRightWhenClosedAndDownWhenOpen)
{
    struct Case
    {
        bool isOpen;
        // As x, y, width, height: half the stroke widens the closed mark's 7.2 to 14.2 to 6.2 to
        // 15.2, which touches pixels 6 up to 16, hence x 6 and width 10.
        juce::Rectangle<int> drawn;
        // The tip must be covered; the opening between the arms must stay empty, which a filled
        // triangle would fail, and so must the spot outside the arm.
        juce::Point<int> tip, opening, beside;
    };
    const Case cases[] = {
        { false, { 6, 2, 10, 16 }, { 13, 9 }, { 7, 9 }, { 14, 4 } },
        { true, { 2, 5, 16, 11 }, { 9, 13 }, { 9, 6 }, { 4, 14 } },
    };

    LookAndFeel_MTree lookAndFeel;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.isOpen ? "open" : "closed");
        const auto image = drawMark (lookAndFeel, c.isOpen, false);
        const auto area = drawnArea (image);
        // One pixel of slack for the antialiased edges.
        EXPECT_NEAR (area.getX(), c.drawn.getX(), 1);
        EXPECT_NEAR (area.getRight(), c.drawn.getRight(), 1);
        EXPECT_NEAR (area.getY(), c.drawn.getY(), 1);
        EXPECT_NEAR (area.getBottom(), c.drawn.getBottom(), 1);
        EXPECT_GT (image.getPixelAt (c.tip.x, c.tip.y).getAlpha(), 200);
        EXPECT_EQ (image.getPixelAt (c.opening.x, c.opening.y).getAlpha(), 0);
        EXPECT_EQ (image.getPixelAt (c.beside.x, c.beside.y).getAlpha(), 0);
    }
}

TEST (LookAndFeel_MTree, MarkColourIsTheThemesBrightOneAndFullOnlyUnderTheMouse)
{
    LookAndFeel_MTree lookAndFeel;
    for (const bool withTheme : { false, true })
    {
        SCOPED_TRACE (withTheme ? "theme" : "no theme");
        PhosphorTheme theme;
        // Without a theme the mark has to fall back to white.
        lookAndFeel.theme = withTheme ? &theme : nullptr;
        const auto colour = withTheme ? theme.getColour (0.85f) : juce::Colours::white;

        const auto idle = drawMark (lookAndFeel, false, false);
        const auto hovered = drawMark (lookAndFeel, false, true);
        // (13, 9) is the closed mark's tip, which the test above expects to be covered.
        EXPECT_TRUE (looksLike (idle.getPixelAt (13, 9), colour));
        EXPECT_TRUE (looksLike (hovered.getPixelAt (13, 9), colour));
        // The stroke is 2 pixels wide, so its core pixels show the colour's own alpha.
        EXPECT_NEAR (PixelCountSupport::highestAlpha (idle, idle.getBounds()), 230, 2);
        // Idle stops at about 0.9 x 255 = 230; hovering must reach full opacity.
        EXPECT_EQ (PixelCountSupport::highestAlpha (hovered, hovered.getBounds()), 255);
    }
}

TEST (LookAndFeel_MTree, AnswersNoLinesAndAnIndentOf18ToTheFolderTree)
{
    LookAndFeel_MTree lookAndFeel;
    MTreeView tree;
    // Asked through the tree's own interface, so the answers are the ones a tree would get.
    MTreeView::LookAndFeelMethods& methods = lookAndFeel;
    EXPECT_FALSE (methods.areLinesDrawnForTreeView (tree));
    EXPECT_EQ (methods.getTreeViewIndentSize (tree), 18);
}

TEST (TreeEditorLAF, FillsTheEditorWithBlackAtThirtyPercent)
{
    TreeEditorLAF lookAndFeel;
    juce::TextEditor editor;
    editor.setLookAndFeel (&lookAndFeel);
    editor.setSize (100, 30);
    const auto image = KnobTestSupport::render (editor);
    editor.setLookAndFeel (nullptr);

    const auto inside = image.getPixelAt (50, 15);
    // 0.3 x 255 = 76.5, so 77 give or take one, read at the middle of the 100 x 30 editor.
    EXPECT_NEAR (inside.getAlpha(), 77, 1);
    EXPECT_TRUE (looksLike (inside, juce::Colours::black));
}
