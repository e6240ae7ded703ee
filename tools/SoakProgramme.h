#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

// Input material for the soak: noise, tones, sweeps and music-like programme at varying levels,
// with bursts of NaN, infinities, subnormals and full-scale squares laid over it. Deterministic
// for a given seed.
class SoakProgramme
{
public:
    enum class Burst
    {
        nan, positiveInfinity, negativeInfinity, mixedNonFinite, subnormal, fullScaleSquare, count
    };

    explicit SoakProgramme (juce::int64 seed) : random (seed) {}

    // A new rate or channel count: picks new material too.
    void prepare (double sampleRate, int numChannels);

    // Fills numSamples of every channel; subnormals are made for the given precision.
    template <typename Sample>
    void fill (Sample* const* channels, int numChannels, int numSamples);

    // The largest finite magnitude written by the last fill.
    double getLastFinitePeak() const noexcept { return lastFinitePeak; }

    juce::String describeMaterial() const;
    const std::array<int, (size_t) Burst::count>& getBurstCounts() const noexcept { return burstCounts; }
    int getMaterialChanges() const noexcept { return materialChanges; }
    static const char* burstName (Burst burst) noexcept;

private:
    enum class Material
    {
        silence, whiteNoise, pinkNoise, tones, sweep, music, count
    };

    void pickMaterial();
    void startBurst();
    double nextSample (int channel) noexcept;

    juce::Random random;
    double sampleRate = 48000.0;
    int numChannels = 2;

    Material material = Material::music;
    double levelGain = 0.25;          // target peak-ish amplitude
    double swellRate = 0.2;           // Hz of the slow level modulation
    double swellDepth = 0.3;
    juce::int64 samplesUntilChange = 0;
    juce::int64 position = 0;

    // Tones and sweep.
    std::array<double, 4> toneFrequencies {};
    std::vector<double> phases;
    double sweepPhase = 0.0, sweepFrequency = 20.0;

    // Pink noise (Voss–McCartney style rows per channel) and music voices.
    std::vector<std::array<double, 8>> pinkRows;
    std::vector<double> pinkSums;
    double beatLength = 24000.0;
    double bassFrequency = 55.0;
    std::array<double, 3> chordFrequencies {};
    std::vector<double> hatState;

    // The burst laid over the programme.
    Burst burst = Burst::nan;
    int burstRemaining = 0;
    juce::uint32 burstChannelMask = 0;
    double squarePeriod = 100.0;
    double squareSign = 1.0;

    std::array<int, (size_t) Burst::count> burstCounts {};
    int materialChanges = 0;
    double lastFinitePeak = 0.0;
};
