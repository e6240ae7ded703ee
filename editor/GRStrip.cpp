/*
 * Records one gain reduction sample per timer tick in a ring buffer and draws the ring as a plot
 * scrolling left. Each tick stores a sample, ages the markers by one column and then compares the
 * columns' new positions with those last requested, repainting only when the picture would differ.
 * Painting, clicks and the change check share the same static geometry functions, so a click reads
 * the column drawn under it. The range index scales the plot and is changed by the two buttons or
 * from outside through setRangeDb.
 */
#include "editor/GRStrip.h"

#include "editor/BatchedLines.h"
#include "editor/ValueEntry.h"

#include <algorithm>
#include <cmath>

// Marker is four 4-byte members without padding; adding a field stops the build here.
static_assert (sizeof (GRStrip::Marker) == 16);

namespace
{
// The margins are repeated as plain numbers elsewhere: 30 left and 10 right make the width - 40 in
// columnX and columnAt, 25 above and 5 below make the height - 30 in valueY. Change them together.
constexpr float plotLeft = 30.0f;
constexpr float plotTop = 25.0f;
constexpr float dashes[] = { 3.0f, 5.0f };

float plotRight (int width) noexcept
{
    return (float)width - 10.0f;
}

float plotBottom (int height) noexcept
{
    return (float)height - 5.0f;
}

void drawDashed (juce::Graphics& g, juce::Line<float> line)
{
    fillDashedLine (g, line, dashes, 2);
}
} // namespace

GRStrip::GRStrip (PhosphorTheme& themeToUse)
    : theme (themeToUse)
{
    // Painting covers the whole bounds, so a tick never repaints what lies behind.
    setOpaque (true);
    theme.addListener (this);
    // 180 columns at 33 ms each hold 5.94 seconds.
    startTimer (33);
}

GRStrip::~GRStrip()
{
    // The theme is held by reference and must outlive the strip, because it is still called here.
    stopTimer();
    theme.removeListener (this);
}

int GRStrip::rangeIndexFor (int rangeDb) noexcept
{
    // Picks the nearest table entry; the strict comparison gives a tie to the earlier one, so -7
    // selects -6 rather than -8. Ranges are negative: a positive 12 would select -4.
    int best = 0;
    for (int i = 1; i < (int)rangeTable.size(); ++i)
        if (std::abs (rangeDb - rangeTable[(size_t)i]) < std::abs (rangeDb - rangeTable[(size_t)best]))
            best = i;
    return best;
}

void GRStrip::setRangeDb (int rangeDb)
{
    // Unlike stepRange this does not call onRangeChanged, so a range set from outside is not
    // reported back.
    const auto index = rangeIndexFor (rangeDb);
    if (index == rangeIndex)
        return;
    rangeIndex = index;
    repaint();
}

GRStrip::GRSample GRStrip::sampleAtColumn (int column) const noexcept
{
    // writeIndex is the oldest slot. With writeIndex 5, column 0 reads slot 5 and column 179 wraps
    // to slot 4, the newest.
    return history[(size_t)((writeIndex + juce::jlimit (0, columns - 1, column)) % columns)];
}

float GRStrip::columnX (int column, int width) noexcept
{
    // Divides by columns - 1 so that the last column falls exactly on plotRight: at width 398
    // columns are 2 units apart and column 179 is at 388.
    return plotLeft + (float)column * (float)(width - 40) / (float)(columns - 1);
}

float GRStrip::valueY (float dB, int rangeMagnitude, int height) noexcept
{
    // Values above 0 dB stay on the top edge and values beyond the range on the bottom edge. For
    // example, -3 dB with range 6 and height 130 is halfway down, at 75.
    return plotTop + juce::jlimit (0.0f, 1.0f, -dB / (float)rangeMagnitude) * (float)(height - 30);
}

std::vector<int> GRStrip::gridLinesDb (int rangeMagnitude)
{
    // A quarter of the range, rounded up: range 6 steps by 2 and gives 0, -2, -4, -6; range 12
    // steps by 3. The minimum of 1 avoids dividing by zero below.
    const auto step = std::max ((rangeMagnitude + 3) / 4, 1);
    std::vector<int> lines;
    for (int k = 0; k <= rangeMagnitude / step; ++k)
        lines.push_back (-k * step);
    return lines;
}

juce::Rectangle<float> GRStrip::minusButtonBounds (int width) noexcept
{
    return { (float)width - 124.0f, 5.5f, 14.0f, 14.0f };
}

juce::Rectangle<float> GRStrip::plusButtonBounds (int width) noexcept
{
    return { (float)width - 74.0f, 5.5f, 14.0f, 14.0f };
}

juce::Rectangle<int> GRStrip::historyArea (int width, int height) noexcept
{
    // Starts one unit early because a marker line one unit wide at plotLeft reaches half a unit to
    // its left.
    const auto left = (int)plotLeft - 1;
    const auto top = (int)plotTop;
    return { left, top, width - left, height - top };
}

int GRStrip::columnAt (float x, int wholeX, int width) noexcept
{
    if (x < plotLeft || x > plotRight (width))
        return -1;
    // The inverse of columnX, rounded to the nearest column: at width 398, x 130 gives column 50.
    const auto column = std::round ((double)(wholeX - 30) / (double)(width - 40) * (double)(columns - 1));
    return juce::jlimit (0, columns - 1, (int)column);
}

void GRStrip::ageMarkers (std::vector<Marker>& toAge)
{
    // A marker is shown at column minus age, so it moves left in step with its sample. One placed
    // at column 2 is last shown at age 2.
    for (auto& marker : toAge)
        ++marker.age;
    // A marker older than its column has scrolled past the left edge.
    toAge.erase (std::remove_if (toAge.begin(), toAge.end(), [] (const Marker& m) { return m.age > m.column; }),
                 toAge.end());
}

juce::String GRStrip::markerLabelText (float valueDb)
{
    // No reduction reads as zero, not as a negative zero.
    return ValueEntry::oneDecimal ((double)valueDb) + " dB";
}

juce::Rectangle<float> GRStrip::placeMarkerLabel (float markerX, int clickY, float textWidth, float fontHeight,
                                                  int width, int height,
                                                  const std::vector<juce::Rectangle<float>>& placed)
{
    const auto w = textWidth + 10.0f;
    const auto h = fontHeight + 4.0f;
    const auto bottomLimit = plotBottom (height);

    // Centred on the marker line, then pushed back inside the plot's sides.
    auto x = markerX - w / 2.0f;
    x = x < plotLeft ? plotLeft : std::min (x, plotRight (width) - w);
    auto y = (float)clickY + 6.0f;
    y = y < plotTop ? plotTop : std::min (y, bottomLimit - h);
    juce::Rectangle<float> box (x, y, w, h);

    // Moving clear of one label can land the box on another that was already passed, so the list
    // is searched again until a pass moves nothing. Moves only go down: a box at y 50 that meets a
    // label ending at 61 goes to 63. The pass count bounds the loop.
    for (size_t pass = 0; pass < placed.size() + 4; ++pass)
    {
        bool moved = false;
        for (const auto& other : placed)
            if (box.intersects (other))
            {
                box.setY (other.getBottom() + 2.0f);
                moved = true;
                // No room below: pin it to the bottom and let it overlap.
                if (box.getBottom() > bottomLimit)
                    return box.withY (bottomLimit - h);
            }
        if (!moved)
            break;
    }
    return box;
}

std::vector<GRStrip::MarkerLabel> GRStrip::layoutMarkerLabels() const
{
    const auto font = theme.getFont (10.0f);
    std::vector<MarkerLabel> labels;
    std::vector<juce::Rectangle<float>> placed;
    // Markers are stored oldest first, so an older label claims its place and newer ones move out
    // of its way.
    for (const auto& marker : markers)
    {
        const auto column = marker.column - marker.age;
        if (column < 0 || column >= columns)
            continue;
        MarkerLabel label;
        label.x = columnX (column, getWidth());
        label.text = markerLabelText (marker.valueDb);
        label.box = placeMarkerLabel (label.x, marker.clickY, juce::GlyphArrangement::getStringWidth (font, label.text),
                                      font.getHeight(), getWidth(), getHeight(), placed);
        placed.push_back (label.box);
        labels.push_back (std::move (label));
    }
    return labels;
}

void GRStrip::paint (juce::Graphics& g)
{
    const auto w = getWidth();

    g.fillAll (theme.getBackgroundColour());

    // A tick repaints below the header row (historyArea): its text is not laid out for nothing.
    if (g.clipRegionIntersects ({ 0, 0, w, (int)plotTop }))
    {
        g.setColour (theme.getColour (0.3f));
        g.setFont (theme.getFont (10.0f));
        g.drawText ("GAIN REDUCTION", juce::Rectangle<int> (30, 0, 200, 25), juce::Justification::centredLeft, false);

        g.setFont (theme.getFont (9.0f));
        g.drawText ("-3s", juce::Rectangle<int> (30 + (w - 40) / 2 - 10, 0, 30, 25), juce::Justification::bottomRight,
                    false);
        g.drawText ("NOW", juce::Rectangle<int> (w - 40, 0, 30, 25), juce::Justification::bottomRight, false);

        paintRangeButton (g, minusButtonBounds (w), juce::String::charToString ((juce::juce_wchar)0x2212),
                          isMinusEnabled(), hoverButton == 1);
        paintRangeButton (g, plusButtonBounds (w), "+", isPlusEnabled(), hoverButton == 2);

        g.setColour (theme.getColour (0.7f));
        g.setFont (theme.getFont (10.0f));
        g.drawText (juce::String (getRangeDb()),
                    juce::Rectangle<int> (juce::roundToInt ((float)w - 106.0f), 6, 28, 14),
                    juce::Justification::centred, false);
    }

    paintGrid (g);
    paintHistory (g);

    g.setColour (theme.getColour (0.3f));
    drawDashed (g, { plotRight (w), plotTop, plotRight (w), plotBottom (getHeight()) });

    paintMarkers (g);
}

void GRStrip::paintRangeButton (juce::Graphics& g, juce::Rectangle<float> bounds, const juce::String& glyph,
                                bool enabled, bool hovered)
{
    const auto outline = !enabled ? 0.18f : (hovered ? 0.7f : 0.18f);
    const auto text = !enabled ? 0.18f : (hovered ? 0.7f : 0.3f);
    g.setColour (theme.getColour (outline));
    g.drawRect (bounds, 1.0f);
    g.setColour (theme.getColour (text));
    g.setFont (theme.getFont (10.0f));
    g.drawText (glyph, bounds.toNearestInt(), juce::Justification::centred, false);
}

void GRStrip::paintGrid (juce::Graphics& g)
{
    const auto w = getWidth();
    for (const auto dB : gridLinesDb (rangeMagnitude()))
    {
        const auto y = valueY ((float)dB, rangeMagnitude(), getHeight());
        g.setColour (theme.getColour (dB == 0 ? 0.3f : 0.18f));
        drawDashed (g, { plotLeft, y, plotRight (w), y });
        const juce::Rectangle<float> label (0.0f, y - 6.0f, 27.0f, 12.0f);
        // Labels end at x 27 and historyArea begins at 29, so a repaint of that area alone skips
        // this text but still redraws the grid lines.
        if (!g.clipRegionIntersects (label.getSmallestIntegerContainer()))
            continue;
        g.setColour (theme.getColour (0.4f));
        g.setFont (theme.getFont (9.0f));
        g.drawText (juce::String (dB), label, juce::Justification::centredRight, false);
    }
}

void GRStrip::paintHistory (juce::Graphics& g)
{
    std::vector<juce::Line<float>> peakLines;
    peakLines.reserve ((size_t)columns);

    const auto w = getWidth();
    const auto h = getHeight();
    juce::Path area;
    // The outline starts on the 0 dB edge, follows the sustained reduction and returns to that
    // edge at the right, which makes the fill hang from the top.
    area.startNewSubPath (plotLeft, plotTop);
    for (int i = 0; i < columns; ++i)
    {
        const auto sample = sampleAtColumn (i);
        const auto x = columnX (i, w);
        const auto slowY = valueY (sample.slowDb, rangeMagnitude(), h);
        area.lineTo (x, slowY);
        if (sample.totalDb < sample.slowDb)
            peakLines.push_back ({ x, slowY, x, valueY (sample.totalDb, rangeMagnitude(), h) });
    }
    area.lineTo (plotRight (w), plotTop);
    area.closeSubPath();

    g.setColour (theme.getColour (0.55f).withAlpha (0.4f));
    g.fillPath (area);

    // Columns lie more than a unit apart, so no two peak lines share a pixel.
    g.setColour (theme.getColour (0.85f));
    fillSeparateLines (g, peakLines, 1.0f);
}

void GRStrip::paintMarkers (juce::Graphics& g)
{
    g.setFont (theme.getFont (10.0f));
    for (const auto& label : layoutMarkerLabels())
    {
        g.setColour (theme.getColour (0.7f).withAlpha (0.7f));
        g.drawLine (label.x, plotTop, label.x, plotBottom (getHeight()), 1.0f);

        // Filled after the marker line, so the line hardly shows behind the text.
        g.setColour (theme.getBackgroundColour().withAlpha (0.92f));
        g.fillRoundedRectangle (label.box, 2.0f);
        g.setColour (theme.getColour (0.7f));
        g.drawRoundedRectangle (label.box, 2.0f, 1.0f);
        g.setColour (theme.getColour (0.85f));
        g.drawText (label.text, label.box.toNearestInt(), juce::Justification::centred, false);
    }
}

void GRStrip::stepRange (int step)
{
    // A step of 1 goes to the next, wider range, such as -4 to -6. There is no bounds check here:
    // callers must test isMinusEnabled or isPlusEnabled first. The index changes before the
    // callback, which therefore receives the new range.
    rangeIndex += step;
    if (onRangeChanged)
        onRangeChanged (getRangeDb());
    repaint();
}

void GRStrip::mouseDown (const juce::MouseEvent& e)
{
    const auto w = getWidth();
    if (minusButtonBounds (w).contains (e.position))
    {
        if (isMinusEnabled())
            stepRange (1);
        // Returns for a disabled button too; columnAt looks only at x, so the click would
        // otherwise drop a marker.
        return;
    }
    if (plusButtonBounds (w).contains (e.position))
    {
        if (isPlusEnabled())
            stepRange (-1);
        return;
    }

    const auto column = columnAt (e.position.x, e.getPosition().x, w);
    if (column < 0)
        return;
    // At 16 markers the oldest, at the front, makes room.
    if ((int)markers.size() >= maxMarkers)
        markers.erase (markers.begin());
    // The value is read once, at the click, and stays with the marker as it scrolls.
    markers.push_back ({ column, 0, sampleAtColumn (column).totalDb, e.getPosition().y });
    repaint();
}

void GRStrip::mouseMove (const juce::MouseEvent& e)
{
    const auto w = getWidth();
    const auto button = minusButtonBounds (w).contains (e.position)  ? 1
                        : plusButtonBounds (w).contains (e.position) ? 2
                                                                     : 0;
    if (button == hoverButton)
        return;
    // Only a change of button repaints, not each mouse movement.
    hoverButton = button;
    repaint();
}

void GRStrip::mouseEnter (const juce::MouseEvent&)
{
    if (onHoverText)
        onHoverText ("6 seconds of gain reduction history");
}

void GRStrip::mouseExit (const juce::MouseEvent&)
{
    if (onHoverText)
        onHoverText ({});
    if (hoverButton != 0)
    {
        hoverButton = 0;
        repaint();
    }
}

GRStrip::ColumnLook GRStrip::lookOfColumn (int column) const noexcept
{
    const auto sample = sampleAtColumn (column);
    const auto slowY = valueY (sample.slowDb, rangeMagnitude(), getHeight());
    // Must follow the same rule as paintHistory, or a visible change could go without a repaint.
    // Comparing positions instead of dB also ignores changes beyond the range: with range 4, -5
    // and -7 look alike.
    return { slowY, sample.totalDb < sample.slowDb ? valueY (sample.totalDb, rangeMagnitude(), getHeight()) : slowY };
}

void GRStrip::repaintChangedHistory()
{
    const juce::Point<int> size (getWidth(), getHeight());
    bool changed = size != shownSize || rangeMagnitude() != shownRange;
    // Runs through all columns even once a change is found, because shownColumns has to be
    // complete for the next tick.
    for (int i = 0; i < columns; ++i)
    {
        const auto look = lookOfColumn (i);
        changed = changed || !(look == shownColumns[(size_t)i]);
        shownColumns[(size_t)i] = look;
    }
    shownSize = size;
    shownRange = rangeMagnitude();

    // Markers move with every tick. The labels, range buttons and scale above and left of the
    // plot stay. The area reaches the strip's right edge: the software renderer narrows a shape's
    // last anti-aliased column where a repainted area's right edge cuts through it, which a left
    // or top edge does not.
    const bool markersNow = !markers.empty();
    // markersShown causes one more repaint after the last marker is gone, which wipes it off the
    // screen.
    if (changed || markersNow || markersShown)
        repaint (historyArea (getWidth(), getHeight()));
    markersShown = markersNow;
}

void GRStrip::timerCallback()
{
    // Without a source a 0 dB sample is stored, so the history and its markers keep scrolling.
    history[(size_t)writeIndex] = sampleSource ? sampleSource() : GRSample {};
    writeIndex = (writeIndex + 1) % columns;
    // Aged right after the ring advances, to stay on their samples, and before the check below,
    // which looks at whether any are left.
    ageMarkers (markers);
    // A steady history (silence) scrolls into itself: nothing on screen changes.
    repaintChangedHistory();
}

void GRStrip::themeChanged()
{
    // The whole strip, since the tick's check compares positions and would miss a change of
    // colour.
    repaint();
}
