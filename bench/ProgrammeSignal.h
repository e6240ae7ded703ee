#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <random>

// Reproducible music-like material for benchmarks and the output-equality tests: a bass line, a
// chord, hats of noise and kick-like transients, with level changes every couple of seconds. At
// the default level it keeps Grip, Composure and the ceiling clipper working.
namespace ProgrammeSignal
{
template <typename Sample>
void fill (juce::AudioBuffer<Sample>& buffer, double sampleRate, unsigned seed, double level = 1.0)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<double> uniform (-1.0, 1.0);
    constexpr double twoPi = 6.283185307179586;
    const int numSamples = buffer.getNumSamples();
    const double beat = 0.5 * sampleRate; // 120 BPM

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        const double detune = 1.0 + 0.003 * ch;
        double hat = 0.0;
        for (int i = 0; i < numSamples; ++i)
        {
            const double t = i / sampleRate;
            const double inBeat = std::fmod ((double) i, beat) / sampleRate;
            const double section = 0.35 + 0.65 * (0.5 + 0.5 * std::sin (twoPi * t / 7.0 + ch));
            const double kick = std::exp (-inBeat * 18.0) * std::sin (twoPi * (50.0 + 90.0 * std::exp (-inBeat * 30.0)) * inBeat);
            const double bass = 0.35 * std::sin (twoPi * 55.0 * detune * t);
            const double chord = 0.12 * (std::sin (twoPi * 220.0 * detune * t) + std::sin (twoPi * 277.18 * t)
                                         + std::sin (twoPi * 329.63 * detune * t));
            hat = 0.6 * hat + uniform (random);
            const double hats = 0.08 * (uniform (random) - 0.6 * hat) * std::exp (-std::fmod (inBeat, 0.125) * 60.0);
            buffer.setSample (ch, i, (Sample) (level * section * (0.9 * kick + bass + chord + hats)));
        }
    }
}

// The same material fading exponentially towards silence (well into the denormal range).
template <typename Sample>
void fillFade (juce::AudioBuffer<Sample>& buffer, double sampleRate, unsigned seed, double decibelsPerSecond)
{
    fill (buffer, sampleRate, seed);
    const double perSample = std::pow (10.0, -decibelsPerSecond / (20.0 * sampleRate));
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        double g = 1.0;
        for (int i = 0; i < buffer.getNumSamples(); ++i, g *= perSample)
            buffer.setSample (ch, i, (Sample) (buffer.getSample (ch, i) * g));
    }
}
} // namespace ProgrammeSignal
