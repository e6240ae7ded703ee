#pragma once

#include "editor/PhosphorKnob.h"

#include <optional>

// The FORESIGHT knob: marks on its dial the Foresight value that matches the host's tempo, with a
// band of ±10 points around it.
class ForesightKnob : public PhosphorKnob
{
public:
    ForesightKnob (PhosphorTheme& theme, juce::AudioProcessorValueTreeState& state, const juce::String& caption,
                   const juce::String& unitSuffix, const juce::String& hoverText);

    // Fed on every tick of the loudness panel's data source; empty when the host gives no tempo.
    void setHostTempo (std::optional<double> bpm);
    std::optional<double> getHostTempo() const noexcept { return hostTempo; }

    // The Foresight value (0 … 100) for a tempo; -1 when the tempo is not above 0 or not finite.
    static float tempoToPercent (double bpm);

    // The dial angle in radians of a position 0 … 1 along the knob's sweep.
    static float sweepAngle (float proportion);

    // What the mark draws around the dial of the given slider bounds; empty when nothing is drawn.
    struct TempoMark
    {
        juce::Point<float> centre;
        float radius = 0.0f;
        float bandStart = 0.0f, bandEnd = 0.0f; // angles
        juce::Line<float> tick;
    };
    static std::optional<TempoMark> tempoMarkFor (std::optional<double> bpm, juce::Rectangle<int> sliderBounds);

    void paint (juce::Graphics& g) override;

private:
    std::optional<double> hostTempo;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ForesightKnob)
};
