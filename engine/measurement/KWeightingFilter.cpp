/*
 * Derives the two biquads of the weighting for a given sample rate and evaluates the magnitude of
 * their analogue prototype. prepare() builds both stages from the class constants and then clears
 * the delays, so it has to run before samples at a new rate are filtered.
 */
#include "engine/measurement/KWeightingFilter.h"

#include <cmath>
#include <complex>

namespace
{
constexpr double pi = 3.141592653589793;

double prewarped (double sampleRate, double f0) noexcept
{
    // The bilinear transform bends the frequency axis; this tangent makes the corner land exactly
    // on f0, which must lie below half the sample rate.
    return std::tan (pi * f0 / sampleRate);
}
} // namespace

void KWeightingFilter::prepare (double sampleRate) noexcept
{
    shelf = makeHighShelf (sampleRate, shelfFrequencyHz, shelfQ, shelfGainDb, shelfMidExponent);
    highPass = makeHighPass (sampleRate, highPassFrequencyHz, highPassQ, highPassPassbandGain());
    reset();
}

void KWeightingFilter::reset() noexcept
{
    state = {};
}

KWeightingFilter::Coefficients KWeightingFilter::makeHighShelf (double sampleRate, double f0, double q,
                                                                double gainDb, double midExponent) noexcept
{
    const double k = prewarped (sampleRate, f0);
    const double vh = std::pow (10.0, gainDb / 20.0);
    const double vb = std::pow (vh, midExponent);
    const double a0 = 1.0 + k / q + k * k;

    Coefficients c;
    // The three b terms add up to 4k² / a0, and so do 1 + a1 + a2, which fixes the gain at 0 Hz at
    // 1; at half the sample rate it is vh.
    c.b0 = (vh + vb * k / q + k * k) / a0;
    c.b1 = 2.0 * (k * k - vh) / a0;
    c.b2 = (vh - vb * k / q + k * k) / a0;
    c.a1 = 2.0 * (k * k - 1.0) / a0;
    c.a2 = (1.0 - k / q + k * k) / a0;
    return c;
}

KWeightingFilter::Coefficients KWeightingFilter::makeHighPass (double sampleRate, double f0, double q,
                                                               double passbandGain) noexcept
{
    const double k = prewarped (sampleRate, f0);
    const double a0 = 1.0 + k / q + k * k;
    const double g = passbandGain / a0;

    Coefficients c;
    c.b0 = g;
    c.b1 = -2.0 * g;
    c.b2 = g;
    c.a1 = 2.0 * (k * k - 1.0) / a0;
    c.a2 = (1.0 - k / q + k * k) / a0;
    return c;
}

double KWeightingFilter::highPassPassbandGain() noexcept
{
    // Equals a0 of the high-pass at 48 kHz, so makeHighPass() arrives at g = 1 there.
    const double k = prewarped (referenceSampleRate, highPassFrequencyHz);
    return 1.0 + k / highPassQ + k * k;
}

double KWeightingFilter::prototypeMagnitude (double frequencyHz) noexcept
{
    using C = std::complex<double>;

    // Each stage is evaluated at s = j·f / corner, on the imaginary axis.
    const C ss { 0.0, frequencyHz / shelfFrequencyHz };
    const double vh = std::pow (10.0, shelfGainDb / 20.0);
    const double vb = std::pow (vh, shelfMidExponent);
    const C shelfResponse = (vh * ss * ss + vb * ss / shelfQ + 1.0) / (ss * ss + ss / shelfQ + 1.0);

    const C sh { 0.0, frequencyHz / highPassFrequencyHz };
    const C highPassResponse = highPassPassbandGain() * sh * sh / (sh * sh + sh / highPassQ + 1.0);

    return std::abs (shelfResponse * highPassResponse);
}
