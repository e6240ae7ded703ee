#include "engine/dsp/ComposureSpringDamper.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
    constexpr double pi = juce::MathConstants<double>::pi;
    constexpr double twoPi = 6.283185307179586;

    struct StepResponse
    {
        std::vector<float> positions;
        int glideStarts = 0;
    };

    StepResponse runStep (float composure, float fastDb, float targetDb, int steps)
    {
        ComposureSpringDamper spring;
        spring.prepare (48000.0, 1000.0);
        spring.setAmount (composure);
        StepResponse r;
        bool wasGliding = false;
        for (int i = 0; i < steps; ++i)
        {
            r.positions.push_back (spring.process (fastDb, targetDb));
            if (spring.isGliding() && ! wasGliding)
                ++r.glideStarts;
            wasGliding = spring.isGliding();
        }
        return r;
    }

    // The continuous second-order system the spring integrates at 1 ms steps.
    struct Model
    {
        double stiffness, damping, zeta, omegaN;
    };

    Model modelFor (double c)
    {
        const double omega = (0.5 - 0.4 * c) * twoPi;
        const double stiffness = 75.0 * (c + 0.5) + omega * omega;
        const double damping = 2.0 * (0.25 * c + 0.6) * omega;
        const double omegaN = std::sqrt (stiffness);
        return { stiffness, damping, damping / (2.0 * omegaN), omegaN };
    }
}

TEST (ComposureSpringDamper, AmountGivesTheSpringConstants)
{
    ComposureSpringDamper spring;

    spring.setAmount (0.0f);
    EXPECT_NEAR (spring.getOmegaSquared(), pi * pi, 1.0e-5);
    EXPECT_NEAR (spring.getDamping(), 2.0 * 0.6 * pi, 1.0e-5);
    EXPECT_FLOAT_EQ (spring.getTargetWeight(), 0.5f);

    spring.setAmount (1.0f);
    EXPECT_NEAR (spring.getOmegaSquared(), 0.04 * pi * pi, 1.0e-6);
    EXPECT_NEAR (spring.getDamping(), 2.0 * 0.85 * 0.2 * pi, 1.0e-6);
    EXPECT_FLOAT_EQ (spring.getTargetWeight(), 1.5f);

    // Out of range clamps to the ends.
    spring.setAmount (-0.5f);
    EXPECT_FLOAT_EQ (spring.getTargetWeight(), 0.5f);
    spring.setAmount (2.0f);
    EXPECT_FLOAT_EQ (spring.getTargetWeight(), 1.5f);
}

TEST (ComposureSpringDamper, PrepareGivesOneMillisecondControlPeriod)
{
    const std::pair<double, int> cases[] = { { 22050.0, 22 }, { 44100.0, 44 }, { 48000.0, 48 }, { 88200.0, 88 },
                                             { 96000.0, 96 }, { 192000.0, 192 }, { 500.0, 1 } };
    for (const auto& [rate, period] : cases)
    {
        ComposureSpringDamper spring;
        spring.prepare (rate, 1000.0);
        EXPECT_EQ (spring.getPeriod(), period) << "rate " << rate;
        EXPECT_FLOAT_EQ (spring.getStepSeconds(), 0.001f);
    }
}

// Steps of 3 dB or less are carried by the spring alone: it settles where the pull towards the
// target and the pull towards the fast gain reduction balance, overshooting as an underdamped
// second-order system. Measured at 1 ms steps: overshoot 40.8 % / 61.2 % / 85.4 % at Composure
// 0 / 50 / 100, within 0.5 points of the continuous model.
TEST (ComposureSpringDamper, SmallStepSettlesAtTheSpringBalance)
{
    for (const float c : { 0.0f, 0.5f, 1.0f })
    {
        for (const float fast : { 0.0f, 1.0f })
        {
            const float step = 2.0f;
            const auto r = runStep (c, fast, step, 20000);
            EXPECT_EQ (r.glideStarts, 0) << "c " << c;

            const auto m = modelFor (c);
            const double targetStiffness = 75.0 * (c + 0.5);
            const double balance = (targetStiffness * step + (m.stiffness - targetStiffness) * fast) / m.stiffness;
            EXPECT_NEAR (r.positions.back(), balance, 1.0e-4) << "c " << c << " fast " << fast;

            // Overshoot relative to the swing from 0 to the balance.
            float peak = 0.0f;
            for (const float p : r.positions)
                peak = std::max (peak, p);
            const double overshoot = (peak - balance) / balance;
            const double modelOvershoot = std::exp (-pi * m.zeta / std::sqrt (1.0 - m.zeta * m.zeta));
            EXPECT_NEAR (overshoot, modelOvershoot, 0.005) << "c " << c << " fast " << fast;

            // Settling into ±2 % of the balance: the last time the response leaves the band lies
            // below the model's envelope bound (2.10 s / 2.87 s / 7.33 s at Composure 0 / 50 / 100).
            int settleMs = 0;
            for (int i = (int) r.positions.size() - 1; i >= 0; --i)
            {
                if (std::abs (r.positions[(size_t) i] - balance) > 0.02 * balance)
                {
                    settleMs = i + 1;
                    break;
                }
            }
            const double boundMs = 1000.0 * std::log (1.0 / (0.02 * std::sqrt (1.0 - m.zeta * m.zeta))) / (m.zeta * m.omegaN);
            EXPECT_LE (settleMs, boundMs + 1.0) << "c " << c;
            EXPECT_GE (settleMs, 0.85 * boundMs) << "c " << c;
        }
    }
}

TEST (ComposureSpringDamper, LargeStepGlidesInFiftySteps)
{
    for (const float c : { 0.0f, 0.5f, 1.0f })
    {
        ComposureSpringDamper spring;
        spring.prepare (48000.0, 1000.0);
        spring.setAmount (c);

        std::vector<float> p;
        for (int i = 0; i < 50; ++i)
        {
            p.push_back (spring.process (0.0f, 5.0f));
            EXPECT_FLOAT_EQ (spring.getVelocity(), 0.0f);
            EXPECT_EQ (spring.isGliding(), i < 49) << "step " << i + 1;
        }

        // A straight line: equal increments of (5 - start) / 50 from the first spring step's
        // position, landing on the target at the 50th step.
        EXPECT_NEAR (p[49], 5.0f, 1.0e-6f) << "c " << c;
        const float start = p[0] - (5.0f - p[0]) / 49.0f;
        EXPECT_GE (start, 0.0f);
        EXPECT_LT (start, 0.001f);
        for (size_t i = 1; i < p.size(); ++i)
            EXPECT_NEAR (p[i] - p[i - 1], (5.0f - start) / 50.0f, 1.0e-5f) << "c " << c << " step " << i + 1;

        // The spring resumes from rest at the target; it moves towards the balance from there.
        const float next = spring.process (0.0f, 5.0f);
        EXPECT_FALSE (spring.isGliding());
        EXPECT_LT (next, 5.0f);
        EXPECT_GT (next, 4.99f);
    }
}

TEST (ComposureSpringDamper, GlideThresholdIsThreeDecibels)
{
    EXPECT_EQ (runStep (0.5f, 0.0f, 3.0f, 1).glideStarts, 0);
    EXPECT_EQ (runStep (0.5f, 0.0f, 3.01f, 1).glideStarts, 1);

    // A drop of more than 3 dB glides down as well, to the frozen target.
    ComposureSpringDamper spring;
    spring.prepare (48000.0, 1000.0);
    spring.setAmount (1.0f);
    for (int i = 0; i < 50; ++i)
        spring.process (0.0f, 8.0f);
    ASSERT_NEAR (spring.getPosition(), 8.0f, 1.0e-5f);
    float p = 0.0f;
    for (int i = 0; i < 50; ++i)
        p = spring.process (0.0f, 1.0f);
    EXPECT_NEAR (p, 1.0f, 1.0e-5f);
    EXPECT_FALSE (spring.isGliding());
}

TEST (ComposureSpringDamper, NeverBelowZero)
{
    for (const float c : { 0.0f, 0.5f, 1.0f })
    {
        ComposureSpringDamper spring;
        spring.prepare (48000.0, 1000.0);
        spring.setAmount (c);
        juce::Random random (7);
        float lowest = 0.0f;
        for (int block = 0; block < 400; ++block)
        {
            // Targets and fast reductions that jump about every 25 ms, often back to 0.
            const float target = random.nextBool() ? 0.0f : 2.9f * random.nextFloat();
            const float fast = random.nextBool() ? 0.0f : 6.0f * random.nextFloat();
            for (int i = 0; i < 25; ++i)
                lowest = std::min (lowest, spring.process (fast, target));
            EXPECT_GE (spring.getPosition(), 0.0f);
        }
        EXPECT_GE (lowest, 0.0f) << "c " << c;
    }
}

TEST (ComposureSpringDamper, NonFiniteArgumentDoesNotWedgeIt)
{
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity() };
    for (const float value : bad)
    {
        ComposureSpringDamper spring, twin;
        for (auto* s : { &spring, &twin })
        {
            s->prepare (48000.0, 1000.0);
            s->setAmount (0.5f);
            for (int i = 0; i < 30; ++i)
                s->process (1.0f, 2.0f);
        }

        // The stray value counts as 0 dB, as the core treats non-finite samples.
        spring.process (value, value);
        twin.process (0.0f, 0.0f);
        for (int i = 0; i < 200; ++i)
        {
            const float a = spring.process (1.0f, 2.0f);
            ASSERT_TRUE (std::isfinite (a));
            ASSERT_FLOAT_EQ (a, twin.process (1.0f, 2.0f));
        }
    }
}
