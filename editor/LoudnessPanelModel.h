#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <limits>

// What the loudness panel shows, as plain numbers and texts: where its rows sit for a channel
// layout, which row a point falls on, and how its readouts are written and lit.
namespace LoudnessPanelModel
{
// Fixed row numbers; the order on screen depends on the layout (rows 15 to 17 slot in between).
namespace Row
{
constexpr int none = -1;
constexpr int peakOut = 0;
constexpr int correlation = 1;
constexpr int grSlow = 2;
constexpr int grFast = 3;
constexpr int grMax = 4;
constexpr int trim = 5;
constexpr int trimPeak = 6;
constexpr int truePeak = 7;
constexpr int integrated = 8;
constexpr int match = 9;
constexpr int shortTerm = 10;
constexpr int momentary = 11;
constexpr int loudnessRange = 12;
constexpr int plr = 13;
constexpr int reset = 14;
constexpr int lfePeak = 15;
constexpr int foldDownTruePeak = 16;
constexpr int reference = 17;
constexpr int count = 18;
} // namespace Row

constexpr int rowHeight = 22;
constexpr int hidden = -1;

// The layout flags that move rows, and the rows' places for them.
struct RowLayout
{
    bool isStereo = true;
    bool hasLfe = false;
    bool foldDownReference = false;
    bool referenceSwitchShown = false;
    // The panel's height: the rows below LUFS-I close up as far as needed to end inside it.
    int availableHeight = std::numeric_limits<int>::max();

    // Top edge of the row in the panel, or `hidden`.
    int rowY (int row) const noexcept;
    bool isShown (int row) const noexcept { return rowY (row) != hidden; }

    // The row whose band holds the y position, or Row::none.
    int rowAt (int y) const noexcept;

private:
    int spacedRowY (int row) const noexcept;
};

// The "reset" button inside its row.
juce::Rectangle<float> resetButtonBounds (const RowLayout& layout, int panelWidth) noexcept;

juce::String labelText (int row);
juce::String hoverText (int row);
bool isClickable (int row) noexcept;

// One decimal place, as the engine's number stands ("-140.0" at the no-value level).
juce::String readoutText (float value);

// One decimal place for readouts whose zero is "nothing": a value that rounds to zero prints
// "0.0" without a sign (the gain reductions are stored negated, so their zero is often -0).
juce::String unsignedZeroText (float value);

// Two decimals with a sign, "+" from 0 upwards ("+1.00", "-0.35").
juce::String correlationText (float correlation);

// The Match difference with its sign, a true minus (U+2212) below zero; nothing without a value.
juce::String matchText (float loudnessAddedLu);

// Correlation indicator: 0 normal, 1 low (below 0.1), 2 negative (below -0.1); it leaves a state
// only past a margin, so a reading hovering at a threshold does not flicker between states.
int nextCorrelationState (int state, float correlation) noexcept;
float correlationIntensity (int state) noexcept;
// Fraction of the indicator's alpha at the time: steady, swinging at 1 Hz, or at 2 Hz.
float correlationBrightness (int state, double nowMs) noexcept;

float lfePeakIntensity (float lfePeakDb) noexcept;
float trimPeakIntensity (float trimPeakDb, bool flashing) noexcept;
// The TP MAX dot: dim while no true peak passed 0 dBFS, else blinking.
float clipDotIntensity (bool clipFree, double nowMs) noexcept;

// The width of a gain-reduction bar of the given full width, 0 to 6 dB of reduction.
float gainReductionBarWidth (float gainReductionDb, float fullWidth) noexcept;

// A colour with its alpha scaled (rounded, at most 255).
juce::Colour withAlphaFraction (juce::Colour colour, float fraction);
} // namespace LoudnessPanelModel
