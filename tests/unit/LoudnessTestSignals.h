#pragma once

#include "engine/measurement/MeteringEngine.h"

#include <cmath>
#include <random>
#include <vector>

// Test programmes for the loudness measurement, and a feeder that runs them through the engine
// in host blocks that end on every 100 ms boundary.
namespace LoudnessTestSignals
{
constexpr double twoPi = 6.283185307179586;

using Programme = std::vector<std::vector<double>>; // [channel][sample]

inline double gainOf (double db) { return std::pow (10.0, db / 20.0); }

inline std::vector<double> sine (double fs, double seconds, double hz, double db, double phase = 0.0)
{
    std::vector<double> x ((size_t) std::lround (fs * seconds));
    const double a = gainOf (db);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = a * std::sin (twoPi * hz * (double) i / fs + phase);
    return x;
}

// White noise through a fixed pinking filter; about -14 dBFS RMS before the gain.
inline std::vector<double> pinkNoise (double fs, double seconds, double db, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<double> white (-1.0, 1.0);
    std::vector<double> x ((size_t) std::lround (fs * seconds));
    double b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0;
    const double a = gainOf (db) * 0.11;
    for (auto& v : x)
    {
        const double w = white (rng);
        b0 = 0.99886 * b0 + w * 0.0555179;
        b1 = 0.99332 * b1 + w * 0.0750759;
        b2 = 0.96900 * b2 + w * 0.1538520;
        b3 = 0.86650 * b3 + w * 0.3104856;
        b4 = 0.55000 * b4 + w * 0.5329522;
        b5 = -0.7616 * b5 - w * 0.0168980;
        v = a * (b0 + b1 + b2 + b3 + b4 + b5 + b6 + w * 0.5362);
        b6 = w * 0.115926;
    }
    return x;
}

inline void append (std::vector<double>& to, const std::vector<double>& piece)
{
    to.insert (to.end(), piece.begin(), piece.end());
}

inline std::vector<double> silence (double fs, double seconds)
{
    return std::vector<double> ((size_t) std::lround (fs * seconds), 0.0);
}

inline std::vector<double> scaled (std::vector<double> x, double db)
{
    for (auto& v : x)
        v *= gainOf (db);
    return x;
}

// Feeds engine input and output with the same programme. onBoundary (blocksDone, samplesDone)
// runs after every completed 100 ms block; onChunk (pointers, numChannels, start, length) sees
// every piece before the engine does.
template <typename OnChunk, typename OnBoundary>
void feed (MeteringEngine& engine, const Programme& programme, int hostBlock, bool alsoInput, OnChunk&& onChunk,
           OnBoundary&& onBoundary)
{
    const int numChannels = (int) programme.size();
    const int length = (int) programme[0].size();
    const int blockLength = engine.getBlockLength();
    std::vector<double*> pointers ((size_t) numChannels);

    int position = 0;
    while (position < length)
    {
        const int toBoundary = blockLength - position % blockLength;
        const int n = std::min ({ hostBlock, toBoundary, length - position });
        for (int ch = 0; ch < numChannels; ++ch)
            pointers[(size_t) ch] = const_cast<double*> (programme[(size_t) ch].data()) + position;

        const juce::AudioBuffer<double> buffer (pointers.data(), numChannels, n);
        onChunk (pointers.data(), numChannels, n);
        engine.carryOutRequests();
        if (alsoInput)
            engine.processInput (buffer, n);
        engine.processOutput (buffer, n);
        position += n;

        if (position % blockLength == 0)
            onBoundary (position / blockLength, position);
    }
}
} // namespace LoudnessTestSignals
