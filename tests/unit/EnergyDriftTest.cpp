/*
 * Steps the drift through time by passing a base level and a step in seconds to process, then
 * checks the returned sum against the stored drift and phase. The phase carries over between
 * calls, so each comparison starts from a fresh object or a known phase.
 */
#include "engine/dsp/EnergyDrift.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
    struct Range
    {
        double lowest = 0.0, highest = 0.0, mean = 0.0;
    };

    // One full cycle: 0.17, 0.11 and 0.23 Hz share a period of 100 s. 1 ms control steps.
    Range measureCycle (EnergyDrift& drift)
    {
        // The extremes start reversed so that the first sample replaces both.
        Range r { 1.0e9, -1.0e9, 0.0 };
        // 100000 steps of 1 ms make 100 s, in which the sines complete 17, 11 and 23 whole cycles;
        // only over whole cycles does the mean cancel to 0.
        constexpr int steps = 100000;
        for (int i = 0; i < steps; ++i)
        {
            const double d = drift.process (0.0f, 0.001);
            r.lowest = std::min (r.lowest, d);
            r.highest = std::max (r.highest, d);
            r.mean += d / steps;
        }
        return r;
    }
}

// The drift's reach is e·(0.45e + 0.05) dB at most; over a cycle the three sines come within
// 1.05 % of lining up (measured peaks ±0.136059 dB at Energy 50, ±0.494760 dB at 100).
TEST (EnergyDrift, RangeFollowsEnergy)
{
    // At 0.5 the reach is 0.5 × (0.225 + 0.05) = 0.1375 dB.
    const std::pair<float, double> cases[] = { { 0.0f, 0.0 }, { 0.5f, 0.1375 }, { 1.0f, 0.5 } };
    for (const auto& [energy, reach] : cases)
    {
        EnergyDrift drift;
        drift.setAmount (energy);
        const auto r = measureCycle (drift);
        if (reach <= 0.0)
        {
            EXPECT_EQ (r.lowest, 0.0);
            EXPECT_EQ (r.highest, 0.0);
            continue;
        }
        EXPECT_LE (r.highest, reach) << "energy " << energy;
        // The measured peaks are about 0.9895 of the reach, so 0.985 leaves a small margin and
        // still catches a drift that is too weak.
        EXPECT_GE (r.highest, 0.985 * reach) << "energy " << energy;
        EXPECT_GE (r.lowest, -reach) << "energy " << energy;
        EXPECT_LE (r.lowest, -0.985 * reach) << "energy " << energy;
        EXPECT_NEAR (r.mean, 0.0, 1.0e-4 * reach) << "energy " << energy;
    }

    // Before the first setAmount it behaves as Energy 50.
    EnergyDrift unset, fifty;
    fifty.setAmount (0.5f);
    EXPECT_DOUBLE_EQ (measureCycle (unset).highest, measureCycle (fifty).highest);

    // Out of range clamps.
    EnergyDrift over, full;
    over.setAmount (3.0f);
    full.setAmount (1.0f);
    EXPECT_DOUBLE_EQ (measureCycle (over).highest, measureCycle (full).highest);
}

TEST (EnergyDrift, AddsToBaseAndRepeatsEveryHundredSeconds)
{
    EnergyDrift drift;
    drift.setAmount (1.0f);
    const double first = drift.process (3.0f, 12.345);
    EXPECT_NEAR (first - 3.0, drift.getDrift(), 1.0e-12);
    // Without this, a drift stuck at 0 would pass the repeat check below.
    EXPECT_GT (std::abs (drift.getDrift()), 0.01);
    drift.process (3.0f, 100.0);
    // The phase is now 112.345 s, one full period on; the tolerance allows for rounding in the
    // larger phase.
    EXPECT_NEAR (drift.getDrift(), first - 3.0, 1.0e-9);
}

TEST (EnergyDrift, BadStepsDoNotAdvanceThePhase)
{
    EnergyDrift drift;
    drift.setAmount (1.0f);
    drift.process (0.0f, 1.5);
    for (const double dt : { -1.0, 0.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
    {
        const double before = drift.getDrift();
        const double result = drift.process (0.0f, dt);
        EXPECT_DOUBLE_EQ (drift.getPhase(), 1.5) << "dt " << dt;
        // With a base of 0 the result is the drift itself, so a rejected step must return the
        // previous value.
        EXPECT_DOUBLE_EQ (result, before) << "dt " << dt;
    }

    drift.reset();
    EXPECT_EQ (drift.getPhase(), 0.0);
    EXPECT_EQ (drift.getDrift(), 0.0);
}
