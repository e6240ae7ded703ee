#pragma once

#include "editor/PhosphorTheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <vector>

// Six seconds of the limiter's gain reduction, newest at the right: the sustained reduction as an
// area hanging from 0 dB, the caught peaks as lines below it. Two buttons pick the vertical range;
// a click in the history drops a marker that reads the reduction there and scrolls away with it.
class GRStrip : public juce::Component, public juce::Timer, public PhosphorTheme::Listener
{
public:
    struct GRSample
    {
        float slowDb = 0.0f;  // minus the sustained reduction
        float totalDb = 0.0f; // slowDb minus the peaks caught since the previous sample
    };

    struct Marker
    {
        int column = 0; // history column at the click
        int age = 0;    // ticks since the click
        float valueDb = 0.0f;
        int clickY = 0;
    };

    static constexpr int columns = 180;
    static constexpr int maxMarkers = 16;
    static constexpr std::array<int, 4> rangeTable { -4, -6, -8, -12 };

    explicit GRStrip (PhosphorTheme& theme);
    ~GRStrip() override;

    void setRangeDb (int rangeDb);
    int getRangeDb() const noexcept { return rangeTable[(size_t)rangeIndex]; }
    bool isMinusEnabled() const noexcept { return rangeIndex < (int)rangeTable.size() - 1; }
    bool isPlusEnabled() const noexcept { return rangeIndex >= 1; }
    int getHoverButton() const noexcept { return hoverButton; }
    const std::vector<Marker>& getMarkers() const noexcept { return markers; }
    // Column 0 is the oldest sample, columns - 1 the newest.
    GRSample sampleAtColumn (int column) const noexcept;

    // What the strip shows, in its own coordinates for a strip of the given size.
    static int rangeIndexFor (int rangeDb) noexcept;
    static float columnX (int column, int width) noexcept;
    static float valueY (float dB, int rangeMagnitude, int height) noexcept;
    static std::vector<int> gridLinesDb (int rangeMagnitude);
    static juce::Rectangle<float> minusButtonBounds (int width) noexcept;
    static juce::Rectangle<float> plusButtonBounds (int width) noexcept;
    // What a tick can change: the plot with its markers, out to the strip's right edge.
    static juce::Rectangle<int> historyArea (int width, int height) noexcept;
    // The column a click at the whole-unit x lands on, or -1 when x is outside the plot.
    static int columnAt (float x, int wholeX, int width) noexcept;
    static void ageMarkers (std::vector<Marker>& markers);
    static juce::String markerLabelText (float valueDb);
    // A label box under the click, kept inside the plot and below the labels already placed.
    static juce::Rectangle<float> placeMarkerLabel (float markerX, int clickY, float textWidth, float fontHeight,
                                                    int width, int height,
                                                    const std::vector<juce::Rectangle<float>>& placed);

    struct MarkerLabel
    {
        float x = 0.0f; // of the marker line
        juce::String text;
        juce::Rectangle<float> box;
    };
    // The markers on screen, oldest first, with their label boxes as painting places them.
    std::vector<MarkerLabel> layoutMarkerLabels() const;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void timerCallback() override;
    void themeChanged() override;

    std::function<void (const juce::String&)> onHoverText;
    std::function<void (int rangeDb)> onRangeChanged;

private:
    int rangeMagnitude() const noexcept { return -getRangeDb(); }
    void paintRangeButton (juce::Graphics& g, juce::Rectangle<float> bounds, const juce::String& glyph, bool enabled,
                           bool hovered);
    void paintGrid (juce::Graphics& g);
    void paintHistory (juce::Graphics& g);
    void paintMarkers (juce::Graphics& g);
    void stepRange (int step);

    // A history column as drawn: the area's edge and, when a peak was caught, the line's end.
    struct ColumnLook
    {
        float slowY = 0.0f;
        float totalY = 0.0f; // NaN-free: equal to slowY when no peak line is drawn

        bool operator== (const ColumnLook& other) const
        {
            return juce::exactlyEqual (slowY, other.slowY) && juce::exactlyEqual (totalY, other.totalY);
        }
    };
    ColumnLook lookOfColumn (int column) const noexcept;
    void repaintChangedHistory();

    PhosphorTheme& theme;
    std::array<GRSample, columns> history {};
    int writeIndex = 0; // the slot the next sample overwrites, which holds the oldest
    // The columns as the last tick asked them to be drawn, for the size and range they were drawn at.
    std::array<ColumnLook, columns> shownColumns {};
    juce::Point<int> shownSize;
    int shownRange = 0;
    bool markersShown = false;

public:
    std::function<GRSample()> sampleSource;

private:
    std::vector<Marker> markers;
    int rangeIndex = 0;
    int hoverButton = 0; // 0 none, 1 minus, 2 plus

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GRStrip)
};
