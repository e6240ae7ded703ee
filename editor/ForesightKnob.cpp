/*
 * Adds a tempo mark to a knob: a tick at the value matching the host's tempo and a faint band
 * around it. setHostTempo stores the tempo and asks for a repaint; paint then has tempoMarkFor
 * turn tempo and slider bounds into angles and points, and strokes them.
 */
#include "editor/ForesightKnob.h"

#include "engine/ParameterIds.h"

#include <cmath>

ForesightKnob::ForesightKnob (PhosphorTheme& themeToUse, juce::AudioProcessorValueTreeState& state,
                              const juce::String& captionText, const juce::String& suffix, const juce::String& hover)
    : PhosphorKnob (themeToUse, state, Q58Ids::foresight, captionText, suffix, hover, {})
{
}

void ForesightKnob::setHostTempo (std::optional<double> bpm)
{
    // The tempo arrives repeatedly, so an unchanged one causes no repaint.
    if (bpm == hostTempo)
        return;

    hostTempo = bpm;
    repaint();
}

float ForesightKnob::tempoToPercent (double bpm)
{
    // Written as a negated comparison so that NaN is rejected too.
    if (!(bpm > 0.0) || !std::isfinite (bpm))
        return -1.0f;

    // Slower tempos give higher values: 120 bpm gives 48.1, and about 57.7 bpm or less gives 100.
    return (float)juce::jlimit (0.0, 100.0, 88.8 / bpm * 65.0);
}

float ForesightKnob::sweepAngle (float proportion)
{
    // Runs clockwise from 210 degrees over a sweep of 300, so 0.5 lands on 360, the top of the
    // dial.
    return 3.665191650390625f + proportion * 5.235987663269043f;
}

std::optional<ForesightKnob::TempoMark> ForesightKnob::tempoMarkFor (std::optional<double> bpm,
                                                                     juce::Rectangle<int> sliderBounds)
{
    if (!bpm.has_value())
        return {};

    const auto percent = tempoToPercent (*bpm);
    if (percent < 0.0f)
        return {};

    const auto bounds = sliderBounds.toFloat();
    TempoMark mark;
    mark.centre = bounds.getCentre();
    // Inside the dial's ring, which lies 4 units in from the slider's edge.
    mark.radius = std::min (bounds.getWidth(), bounds.getHeight()) / 2.0f - 4.0f - 6.0f;
    if (mark.radius <= 0.0f)
        return {};

    // Each end is limited separately, so the band shortens near the ends of the sweep: 95 gives 85
    // to 100.
    mark.bandStart = sweepAngle (juce::jlimit (0.0f, 100.0f, percent - 10.0f) / 100.0f);
    mark.bandEnd = sweepAngle (juce::jlimit (0.0f, 100.0f, percent + 10.0f) / 100.0f);

    const auto a = sweepAngle (juce::jlimit (0.0f, 1.0f, percent / 100.0f));
    const auto c = mark.centre;
    const auto r = mark.radius;
    // Angles count clockwise from the top, hence sine for x and minus cosine for y, as
    // addCentredArc expects.
    mark.tick = { c.x + r * std::sin (a), c.y - r * std::cos (a), c.x + (r + 7.0f) * std::sin (a),
                  c.y - (r + 7.0f) * std::cos (a) };
    return mark;
}

void ForesightKnob::paint (juce::Graphics& g)
{
    PhosphorKnob::paint (g);

    const auto mark = tempoMarkFor (hostTempo, slider.getBounds());
    if (!mark.has_value())
        return;

    juce::Path band;
    band.addCentredArc (mark->centre.x, mark->centre.y, mark->radius, mark->radius, 0.0f, mark->bandStart,
                        mark->bandEnd, true);
    g.setColour (theme.getColour (0.3f));
    g.strokePath (band, juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    g.setColour (theme.getColour (0.7f));
    g.drawLine (mark->tick, 2.0f);
}
