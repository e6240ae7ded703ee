#include "editor/BatchedLines.h"

#include <gtest/gtest.h>

#include <cstring>

// Lines filled as one path leave exactly the pixels of JUCE drawing them one by one: the meters'
// dashed grid and separators, lines that start, end and run between pixels, and the strip's peak
// lines, at the sizes the window scales to, over a background and under a clip that cuts them.
namespace
{
template <typename Drawing> juce::Image draw (float scale, juce::Rectangle<int> clip, Drawing&& drawing)
{
    juce::Image image (juce::Image::ARGB, 240, 160, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff0a0500));
    g.addTransform (juce::AffineTransform::scale (scale));
    g.reduceClipRegion (clip);
    g.setColour (juce::Colour (0xffc49020).withAlpha (0.45f));
    drawing (g);
    return image;
}

const float scales[] = { 0.8f, 1.0f, 1.25f, 1.5f, 2.0f };
const juce::Rectangle<int> clips[] = { { 0, 0, 240, 160 }, { 33, 20, 50, 100 } };

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < da.height; ++y)
        if (std::memcmp (da.getLinePointer (y), db.getLinePointer (y), (size_t)da.lineStride) != 0)
            return false;
    return true;
}
} // namespace

TEST (BatchedLines, DashedLineLeavesThePixelsOfJucesDashedLine)
{
    const std::vector<float> grid { 3.0f, 5.0f }, separator { 4.0f, 3.0f }, uneven { 2.5f, 2.25f, 0.75f, 3.0f };
    const struct
    {
        juce::Line<float> line;
        const std::vector<float>& dashes;
    } lines[] = {
        { { 30.0f, 25.0f, 110.0f, 25.0f }, grid },     // the strip's 0 dB line
        { { 30.0f, 112.25f, 110.0f, 112.25f }, grid }, // a grid line between pixels
        { { 110.0f, 25.0f, 110.0f, 140.0f }, grid },   // the strip's now line
        { { 4.0f, 44.0f, 196.0f, 44.0f }, separator }, // the panel's separators
        { { 7.3f, 10.6f, 151.9f, 97.1f }, uneven },    // slanted, odd dash lengths
        { { 20.0f, 60.0f, 20.05f, 60.0f }, grid },     // too short for a dash
    };
    for (const auto scale : scales)
        for (const auto& clip : clips)
            for (const auto& l : lines)
            {
                const auto& dashes = l.dashes;
                EXPECT_TRUE (samePixels (
                    draw (scale, clip,
                          [&] (juce::Graphics& g) { fillDashedLine (g, l.line, dashes.data(), (int)dashes.size()); }),
                    draw (scale, clip,
                          [&] (juce::Graphics& g)
                          { g.drawDashedLine (l.line, dashes.data(), (int)dashes.size(), 1.0f); })))
                    << "scale " << scale << ", clip " << clip.toString() << ", line " << l.line.getStart().toString()
                    << " to " << l.line.getEnd().toString();
            }
}

TEST (BatchedLines, SeparateLinesLeaveThePixelsOfDrawingEachLine)
{
    // Peak lines as the strip draws them: vertical, one unit thick, a column (2.37 units) apart,
    // from an area's edge down to the caught peak; and two slanted ones well apart. (Dashes and
    // lines closer than a pixel would share pixels, which the one path covers differently.)
    std::vector<juce::Line<float>> lines;
    for (int i = 0; i < 40; ++i)
    {
        const auto x = 30.0f + (float)i * 424.0f / 179.0f;
        lines.push_back ({ x, 25.0f + 0.37f * (float)i, x, 60.0f + 1.9f * (float)(i % 7) });
    }
    lines.push_back ({ 150.0f, 20.0f, 190.3f, 80.7f });
    lines.push_back ({ 200.5f, 100.25f, 230.0f, 150.0f });
    for (const auto scale : scales)
        for (const auto& clip : clips)
            EXPECT_TRUE (
                samePixels (draw (scale, clip, [&] (juce::Graphics& g) { fillSeparateLines (g, lines, 1.0f); }),
                            draw (scale, clip,
                                  [&] (juce::Graphics& g)
                                  {
                                      for (const auto& line : lines)
                                          g.drawLine (line, 1.0f);
                                  })))
                << "scale " << scale << ", clip " << clip.toString();
}
