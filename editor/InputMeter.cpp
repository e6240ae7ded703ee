/*
 * Shows two channels' levels and held peaks, driven by a timer. Each tick lets dataSource push
 * fresh values through setLevels() and setPeaks(), works out what each channel would look like,
 * and repaints only the areas that differ from the tick before. Painting and comparison use the
 * same static geometry functions, so a change to one of them reaches both. Clicks and cursor
 * changes go through zoneAt().
 */
#include "editor/InputMeter.h"

namespace
{
constexpr double flashMs = 100.0;
const juce::String minusSign = juce::String::charToString ((juce::juce_wchar)0x2212);
} // namespace

InputMeter::InputMeter (PhosphorTheme& themeToUse)
    : theme (themeToUse)
{
    // Painting covers the whole bounds, so a tick never repaints what lies behind.
    setOpaque (true);
    theme.addListener (this);
    // About 30 ticks a second.
    startTimer (33);
}

InputMeter::~InputMeter()
{
    // Stopped while the members still exist, as timerCallback() uses them; the Timer base is
    // destroyed only after they are.
    stopTimer();
    theme.removeListener (this);
}

void InputMeter::setLevels (float leftDb, float rightDb)
{
    levelDb = { leftDb, rightDb };
}

void InputMeter::setPeaks (float leftDb, float rightDb)
{
    peakDb = { leftDb, rightDb };
}

float InputMeter::scaleFraction (float dB) noexcept
{
    // Linear in decibels from -60 to 0: -15 dB gives 0.75, -140 gives 0, and levels above 0 dB
    // stay at 1.
    return juce::jlimit (0.0f, 1.0f, (dB + 60.0f) / 60.0f);
}

juce::Rectangle<float> InputMeter::levelFillBounds (int xBar, int meterHeight, float level) noexcept
{
    // The fill grows up from the track's bottom. With a meter 230 high the track is 200, so -15 dB
    // fills 150 units, from y = 66 to 216. Inset by one and 10 wide, it leaves the 12-unit frame
    // showing at both sides.
    const auto h = (float)trackHeight (meterHeight);
    const auto filled = h * scaleFraction (level);
    return { (float)xBar + 1.0f, (float)trackTop + h - filled, 10.0f, filled };
}

std::optional<juce::Rectangle<float>> InputMeter::peakLineBounds (int xBar, int meterHeight, float peak) noexcept
{
    // Written as a negated comparison so that a NaN peak gives no line either.
    if (!(peak > -60.0f))
        return std::nullopt;
    const auto h = (float)trackHeight (meterHeight);
    const auto position = h * scaleFraction (peak);
    // Two units high and centred on the peak, so at 0 dB it covers y = 15 to 17, one unit above
    // the track.
    return juce::Rectangle<float> ((float)xBar + 1.0f, (float)trackTop + h - position - 1.0f, 10.0f, 2.0f);
}

juce::Rectangle<int> InputMeter::peakReadoutBounds (int xBar) noexcept
{
    // Centred on the bar: 6 is half of barWidth and 28 half of the readout's width.
    return { xBar + 6 - 28, 0, 56, 16 };
}

juce::Rectangle<int> InputMeter::channelLabelBounds (int xBar, int meterHeight) noexcept
{
    return { xBar, meterHeight - 14 + 1, 12, 14 };
}

juce::Rectangle<int> InputMeter::readoutBand (int meterWidth) noexcept
{
    return { 0, 0, meterWidth, trackTop };
}

juce::Rectangle<int> InputMeter::barsArea (int meterWidth, int meterHeight) noexcept
{
    // One unit more than the track at the top, the bottom and the left, for the peak line's
    // overhang; starting at 15, it clears the rotated label, which occupies x = 0 to 14.
    const auto left = barX[0] - 1;
    return { left, trackTop - 1, meterWidth - left, trackHeight (meterHeight) + 2 };
}

juce::String InputMeter::peakReadoutText (float peak)
{
    // From here down one decimal would round to 140.0 or beyond, so lower values, minus infinity
    // included, all read as the floor.
    if (peak <= -139.95f)
        return minusSign + "140.0";
    if (peak < 0.0f)
        return minusSign + juce::String (-(double)peak, 1);
    // Adding zero turns a negative zero into zero, which has no sign to print.
    return juce::String ((double)peak + 0.0, 1);
}

int InputMeter::zoneAt (juce::Point<float> position, int meterHeight) noexcept
{
    // The full height counts, so a click on the number or the letter in a bar's column works like
    // one on the bar. Right edges are exclusive: x = 16 up to but not including 28 is channel 0.
    if (position.y < 0.0f || position.y >= (float)meterHeight)
        return -1;
    for (int channel = 0; channel < 2; ++channel)
        if (position.x >= (float)barX[channel] && position.x < (float)(barX[channel] + barWidth))
            return channel;
    return -1;
}

juce::String InputMeter::hoverText()
{
    return juce::String::fromUTF8 ("Input peak \xe2\x80\x94 sample peak with hold. Click to reset.");
}

void InputMeter::paint (juce::Graphics& g)
{
    const auto h = getHeight();
    g.fillAll (theme.getBackgroundColour());

    g.setColour (theme.getColour (0.3f));
    g.setFont (theme.getFont (11.0f));
    {
        juce::Graphics::ScopedSaveState state (g);
        // Turns the text to read upwards: its x = 0 lands at h - 14, the track's bottom, and its
        // far end at y = 16, the track's top. The saved state keeps the transform away from the
        // channels.
        g.addTransform (
            juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi).translated (0.0f, (float)(h - 14)));
        g.drawText ("INPUT", juce::Rectangle<int> (0, 0, trackHeight (h), 14), juce::Justification::centred, false);
    }

    paintChannel (g, 0, "L");
    paintChannel (g, 1, "R");
}

void InputMeter::paintChannel (juce::Graphics& g, int channel, const juce::String& label)
{
    const auto h = getHeight();
    const auto xBar = barX[channel];
    const auto index = (size_t)channel;

    g.setColour (theme.getColour (0.18f));
    g.drawRect (juce::Rectangle<int> (xBar, trackTop, barWidth, trackHeight (h)), 1);

    g.setColour (theme.getColour (0.55f));
    g.fillRect (levelFillBounds (xBar, h, levelDb[index]));

    if (const auto line = peakLineBounds (xBar, h, peakDb[index]))
    {
        g.setColour (theme.getColour (0.85f));
        g.fillRect (*line);
    }

    // A just-reset readout (peakFlashUntilMs) is drawn like any other.
    g.setColour (theme.getColour (0.85f).withAlpha (1.0f));
    g.setFont (theme.getFont (10.0f));
    g.drawText (peakReadoutText (peakDb[index]), peakReadoutBounds (xBar), juce::Justification::centred, false);

    g.setColour (theme.getColour (0.3f));
    g.drawText (label, channelLabelBounds (xBar, h), juce::Justification::centred, false);
}

void InputMeter::mouseDown (const juce::MouseEvent& e)
{
    const auto zone = zoneAt (e.position, getHeight());
    if (zone < 0)
        return;

    peakFlashUntilMs[(size_t)zone] = juce::Time::getMillisecondCounterHiRes() + flashMs;
    // peakDb is left alone here; the number changes only when the data source delivers a new peak.
    if (onPeakReset)
        onPeakReset (zone == 1);
    repaint();
}

void InputMeter::mouseMove (const juce::MouseEvent& e)
{
    const auto zone = zoneAt (e.position, getHeight());
    if (zone == hoverZone)
        return;
    hoverZone = zone;
    setMouseCursor (zone >= 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void InputMeter::mouseEnter (const juce::MouseEvent&)
{
    if (onHoverText)
        onHoverText (hoverText());
}

void InputMeter::mouseExit (const juce::MouseEvent&)
{
    if (onHoverText)
        onHoverText ({});
    // Forgetting the zone makes the next move onto a bar count as a change, which brings the hand
    // cursor back.
    if (hoverZone != -1)
    {
        hoverZone = -1;
        setMouseCursor (juce::MouseCursor::NormalCursor);
    }
}

InputMeter::ChannelLook InputMeter::lookOf (int channel) const
{
    // The readout is compared as text, so a peak moving from -6.01 to -6.04 leaves it unchanged at
    // one decimal.
    const auto h = getHeight();
    const auto index = (size_t)channel;
    return { levelFillBounds (barX[channel], h, levelDb[index]), peakLineBounds (barX[channel], h, peakDb[index]),
             peakReadoutText (peakDb[index]) };
}

void InputMeter::timerCallback()
{
    // Has to run first, as the looks below are taken from the values it sets.
    if (dataSource)
        dataSource (*this);

    // Only what changed is repainted, and never the rotated label, whose glyphs are filled as
    // paths. Both areas reach the meter's right edge: the software renderer narrows a shape's last
    // anti-aliased column where a repainted area's right edge cuts through it.
    const std::array<ChannelLook, 2> now { lookOf (0), lookOf (1) };
    // On the first tick there is nothing to compare with, so everything is painted.
    if (!shown)
    {
        repaint();
    }
    else
    {
        bool readoutsChanged = false, barsChanged = false;
        for (size_t i = 0; i < now.size(); ++i)
        {
            readoutsChanged = readoutsChanged || now[i].readout != (*shown)[i].readout;
            barsChanged =
                barsChanged || now[i].levelFill != (*shown)[i].levelFill || now[i].peakLine != (*shown)[i].peakLine;
        }
        if (readoutsChanged)
            repaint (readoutBand (getWidth()));
        if (barsChanged)
            repaint (barsArea (getWidth(), getHeight()));
    }
    shown = now;
}

void InputMeter::themeChanged()
{
    // A ChannelLook holds no colours, so a tick would not notice a new theme.
    repaint();
}
