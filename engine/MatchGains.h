#pragma once

#include <cmath>

// The equal-loudness comparison gains computed when Match is switched on: whichever side is louder
// is turned down by the loudness difference, soft-limited to 18 dB.
struct MatchGains
{
    float processedGainDb = 0.0f;
    float bypassGainDb = 0.0f;
    bool valid = false;

    // loudnessDifference = input integrated loudness - output integrated loudness (LU), NaN when
    // either is not available.
    static MatchGains fromLoudnessDifference (float loudnessDifference) noexcept
    {
        if (! std::isfinite (loudnessDifference))
            return {};

        const auto g = 18.0f * std::tanh (loudnessDifference / 18.0f);
        return { std::fmin (0.0f, g), std::fmin (0.0f, -g), true };
    }
};
