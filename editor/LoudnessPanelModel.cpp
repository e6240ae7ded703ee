/*
 * Works out where each row of the loudness panel lies, which row a point falls on, and how the
 * readouts are worded, lit and animated. Nothing here keeps state between calls: the caller passes
 * in the layout flags, the previous correlation state and the time. `spacedRowY` gives positions
 * at full spacing and `rowY` squeezes them into the available height; hit testing and the button
 * bounds go through `rowY`, so they match what is painted. A row that is not shown answers
 * `hidden`, which has to be tested before any arithmetic on a position.
 */
#include "editor/LoudnessPanelModel.h"

#include "editor/ValueEntry.h"

#include <algorithm>
#include <cmath>

namespace LoudnessPanelModel
{
namespace
{
// Rows 0 to 14 for a stereo layout; the wider steps leave room for the separators.
constexpr int baseY[] = { 0, 22, 46, 68, 90, 116, 138, 160, 184, 206, 228, 250, 272, 294, 320 };

// `juce::String` expects ASCII from a plain `const char*`, so literals with other characters have
// to come through here.
juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}
} // namespace

int RowLayout::rowY (int row) const noexcept
{
    const auto y = spacedRowY (row);
    // How far the bottom of the reset row passes the available height. In stereo without the
    // switch that bottom is 342, so a height of 330 gives 12. With a height of zero or less the
    // full spacing is kept.
    const auto overflow = spacedRowY (Row::reset) + rowHeight - availableHeight;
    if (y == hidden || overflow <= 0 || availableHeight <= 0)
        return y;

    // Every step from LUFS-I down gives up the same share, so the order and the separators stay;
    // the rows above it keep their places.
    int steps = 0, position = 0;
    for (const auto r : { Row::foldDownTruePeak, Row::reference, Row::match, Row::shortTerm, Row::momentary,
                          Row::loudnessRange, Row::plr, Row::reset })
    {
        // `position` ends as the row's place among the shown ones and stays 0 for LUFS-I and the
        // rows above. The reset row is always shown, so `steps` is at least 1 and the division
        // below is defined.
        if (spacedRowY (r) == hidden)
            continue;
        ++steps;
        if (r == row)
            position = steps;
    }
    // Rounded up so that the last row fits: with 6 steps an overflow of 13 gives a share of 3 and
    // lifts the reset row by 18. Rounding down would lift it by 12 and leave one unit outside.
    const auto share = (overflow + steps - 1) / steps;
    return y - position * share;
}

juce::Rectangle<float> resetButtonBounds (const RowLayout& layout, int panelWidth) noexcept
{
    return { (float)panelWidth - 60.0f, (float)layout.rowY (Row::reset) + 3.3f, 56.0f, 15.4f };
}

int RowLayout::spacedRowY (int row) const noexcept
{
    if (row == Row::peakOut)
        return 0;
    if (row == Row::correlation)
        return isStereo ? 22 : hidden;
    if (row == Row::lfePeak)
        return hasLfe ? 22 : hidden;
    if (row == Row::foldDownTruePeak)
        return foldDownReference ? spacedRowY (Row::integrated) + 22 : hidden;
    if (row == Row::reference)
        return referenceSwitchShown ? spacedRowY (Row::integrated) + (foldDownReference ? 44 : 22) : hidden;
    if (row < Row::grSlow || row > Row::reset)
        return hidden;

    // The table assumes stereo, with correlation in the slot at 22. Without that row everything
    // below moves up by 22, and an LFE row moves it down again: GR SLOW is at 46 in stereo, at 24
    // with neither row and at 46 with LFE alone.
    auto y = baseY[row] + (hasLfe ? 22 : 0) - (isStereo ? 0 : 22);
    if (row >= Row::match)
        y += (foldDownReference ? 22 : 0) + (referenceSwitchShown ? 22 : 0);
    return y;
}

int RowLayout::rowAt (int y) const noexcept
{
    if (y < 0)
        return Row::none;
    if (y < 22)
        return Row::peakOut;
    if (hasLfe && y < 44)
        return Row::lfePeak;

    // Rows 16 and 17 sit between LUFS-I and MATCH; their bands end where the next row starts.
    const int between[] = { Row::foldDownTruePeak, Row::reference, Row::match };
    // Tested before the general loop, which takes MATCH as the row after LUFS-I and would stretch
    // the LUFS-I band over these two. MATCH is listed only as their lower neighbour, hence the
    // limit of 2.
    for (size_t i = 0; i < 2; ++i)
    {
        const auto top = rowY (between[i]);
        if (top == hidden)
            continue;
        auto bottom = top + rowHeight;
        for (size_t next = i + 1; next < std::size (between); ++next)
            if (const auto nextTop = rowY (between[next]); nextTop != hidden)
            {
                bottom = std::min (bottom, nextTop);
                break;
            }
        if (y >= top && y < bottom)
            return between[i];
    }

    for (int row = Row::correlation; row <= Row::reset; ++row)
    {
        const auto top = rowY (row);
        if (top == hidden)
            continue;

        // A band reaches to the top of the next shown row, so a separator's gap belongs to the row
        // above: in stereo GR MAX starts at 90 and TRIM at 116, and a click at 114 counts as GR
        // MAX.
        auto bottom = top + rowHeight;
        for (int next = row + 1; next <= Row::reset; ++next)
            if (isShown (next))
            {
                bottom = rowY (next);
                break;
            }

        if (y >= top && y < bottom)
            return row;
    }
    return Row::none;
}

juce::String labelText (int row)
{
    switch (row)
    {
        case Row::peakOut:
            return "PEAK OUT";
        case Row::correlation:
            return "CORR";
        case Row::grSlow:
            return "GR SLOW";
        case Row::grFast:
            return "GR FAST";
        case Row::grMax:
            return "GR MAX";
        case Row::trim:
            return "TRIM";
        case Row::trimPeak:
            return "TRIM PEAK";
        case Row::truePeak:
            return "TP MAX";
        case Row::integrated:
            return "LUFS-I";
        case Row::match:
            return utf8 ("MATCH \xe2\x96\xb3");
        case Row::shortTerm:
            return "LUFS-S";
        case Row::momentary:
            return "LUFS-M";
        case Row::loudnessRange:
            return "LRA";
        case Row::plr:
            return "PLR";
        case Row::reset:
            return "reset";
        case Row::lfePeak:
            return "LFE PEAK";
        case Row::foldDownTruePeak:
            return "TP OUT";
        case Row::reference:
            return "REF";
        default:
            return {};
    }
}

juce::String hoverText (int row)
{
    switch (row)
    {
        case Row::peakOut:
            return utf8 ("Sample peak max \xe2\x80\x94 where the signal is landing");
        case Row::correlation:
            return utf8 ("Stereo correlation \xe2\x80\x94 averaged over short window");
        case Row::grSlow:
            return utf8 ("Sustained gain reduction \xe2\x80\x94 addressable with Composure");
        case Row::grFast:
            return utf8 ("Peak-catching gain reduction \xe2\x80\x94 addressable with Grip");
        case Row::grMax:
            return "Peak gain reduction since last reset (click to reset)";
        case Row::trim:
            return utf8 ("Final output trim \xe2\x80\x94 use available headroom or pull down for delivery");
        case Row::trimPeak:
            return "Sample peak after TRIM at the plugin output. Positive values mean the file is above 0 dBFS.";
        case Row::truePeak:
            return "Inter-sample peak (true-peak) at the plugin output. Dot flashes if signal exceeds 0 dBFS. "
                   "Click row to reset.";
        case Row::integrated:
            return utf8 ("Integrated loudness \xe2\x80\x94 the headline number");
        case Row::match:
            return utf8 ("Loudness difference \xe2\x80\x94 input minus output integrated");
        case Row::shortTerm:
            return utf8 ("Short-term loudness \xe2\x80\x94 3 second window");
        case Row::momentary:
            return utf8 ("Momentary loudness \xe2\x80\x94 400 ms window");
        case Row::loudnessRange:
            return utf8 ("Loudness range \xe2\x80\x94 long-term dynamic spread");
        case Row::plr:
            return utf8 ("Peak-to-loudness ratio \xe2\x80\x94 a measure of dynamics");
        case Row::reset:
            return "Reset all time-integrated readouts (input peaks, LUFS, LRA, TP MAX, GR MAX, TRIM PEAK)";
        case Row::lfePeak:
            return "LFE channel sample peak. LFE bypasses the skyhook and is not stabilised; this is for "
                   "monitoring only. Click row to reset.";
        case Row::foldDownTruePeak:
            return "True-peak max-hold at plugin output, post-TRIM. Click to reset";
        case Row::reference:
            return "Measurement reference for LUFS and TP: current layout or 5.1 folddown for Atmos delivery";
        default:
            return {};
    }
}

bool isClickable (int row) noexcept
{
    switch (row)
    {
        case Row::grMax:
        case Row::trimPeak:
        case Row::truePeak:
        case Row::integrated:
        case Row::loudnessRange:
        case Row::reset:
        case Row::lfePeak:
        case Row::foldDownTruePeak:
        case Row::reference:
            return true;
        default:
            return false;
    }
}

juce::String readoutText (float value)
{
    return juce::String ((double)value, 1);
}

juce::String unsignedZeroText (float value)
{
    return ValueEntry::oneDecimal ((double)value);
}

juce::String correlationText (float correlation)
{
    const juce::String number ((double)correlation, 2);
    return correlation >= 0.0f ? "+" + number : number;
}

juce::String matchText (float loudnessAddedLu)
{
    if (!std::isfinite (loudnessAddedLu))
        return {};
    // The sign is added separately, so the number is negated first to keep its own minus out: -1.3
    // is formatted as 1.3.
    if (loudnessAddedLu < 0.0f)
        return utf8 ("\xe2\x88\x92") + juce::String ((double)-loudnessAddedLu, 1);
    return "+" + juce::String ((double)loudnessAddedLu, 1);
}

int nextCorrelationState (int state, float correlation) noexcept
{
    switch (state)
    {
        case 0:
            if (correlation < 0.1f)
                return correlation < -0.1f ? 2 : 1;
            return 0;
        case 1:
            if (correlation >= 0.15f)
                return 0;
            return correlation < -0.1f ? 2 : 1;
        case 2:
            return correlation >= -0.05f ? 1 : 2;
        default:
            return state;
    }
}

float correlationIntensity (int state) noexcept
{
    return state == 2 ? 0.85f : 0.7f;
}

float correlationBrightness (int state, double nowMs) noexcept
{
    // One turn per second. State 1 swings between 0.6 and 1 once a second, state 2 between 0.4 and
    // 1 twice a second.
    const auto phase = juce::MathConstants<double>::twoPi * nowMs / 1000.0;
    if (state == 1)
        return (float)(0.8 + 0.2 * std::sin (phase));
    if (state == 2)
        return (float)(0.7 + 0.3 * std::sin (2.0 * phase));
    return 1.0f;
}

float lfePeakIntensity (float lfePeakDb) noexcept
{
    return lfePeakDb >= -3.0f ? 0.95f : 0.7f;
}

float trimPeakIntensity (float trimPeakDb, bool flashing) noexcept
{
    if (flashing)
        return 0.85f;
    return std::isfinite (trimPeakDb) && trimPeakDb > 0.0f ? 0.95f : 0.7f;
}

float clipDotIntensity (bool clipFree, double nowMs) noexcept
{
    if (clipFree)
        return 0.3f;
    // One and a half blinks per second, lit for the first half of each: 100 ms gives 0.15 and is
    // lit, 400 ms gives 0.6 and is dim.
    return std::fmod (nowMs * 0.0015, 1.0) < 0.5 ? 0.85f : 0.3f;
}

float gainReductionBarWidth (float gainReductionDb, float fullWidth) noexcept
{
    // Gain reduction arrives as a negative number: -3 dB fills half the bar, -6 dB and beyond all
    // of it, and a positive value none.
    return fullWidth * juce::jlimit (0.0f, 6.0f, -gainReductionDb) / 6.0f;
}

juce::Colour withAlphaFraction (juce::Colour colour, float fraction)
{
    // Scales the alpha the colour already has: 200 at 0.5 becomes 100. The limit comes before the
    // cast, which would wrap values above 255, and the cast selects JUCE's 0 to 255 overload
    // instead of the one taking a fraction.
    return colour.withAlpha ((juce::uint8)std::min (255, juce::roundToInt (colour.getAlpha() * fraction)));
}
} // namespace LoudnessPanelModel
