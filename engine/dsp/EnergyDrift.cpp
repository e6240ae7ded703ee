#include "engine/dsp/EnergyDrift.h"

#include <juce_core/juce_core.h>

#include <cmath>

void EnergyDrift::setAmount (float energy) noexcept
{
    const double e = juce::jlimit (0.0f, 1.0f, energy);
    depth = 0.45 * e + 0.05;
    scale = 0.3 * e;
}

double EnergyDrift::process (float baseDb, double dt) noexcept
{
    // Written so that a non-finite step also counts as 0: the phase must never stop being finite.
    phase += dt > 0.0 && std::isfinite (dt) ? dt : 0.0;

    const double theta = phase * 6.283185307179586;
    drift = (std::sin (0.17 * theta) + std::sin (0.11 * theta) + std::sin (0.23 * theta)) / 3.0
          * (scale / 0.3) * depth;
    return static_cast<double> (baseDb) + drift;
}

void EnergyDrift::reset() noexcept
{
    phase = 0.0;
    drift = 0.0;
}
