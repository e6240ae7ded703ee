#include "engine/dsp/ComposureSpringDamper.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace
{
    // The core hands over finite values only; a stray non-finite one counts as 0 dB here so that it
    // cannot poison position and velocity for good.
    float finiteOrZero (float value) noexcept { return std::isfinite (value) ? value : 0.0f; }
}

ComposureSpringDamper::ComposureSpringDamper() noexcept
{
    setAmount (0.5f); // Composure's default until the first block sets it
}

void ComposureSpringDamper::prepare (double sampleRate, double controlRate) noexcept
{
    jassert (controlRate > 0.0);
    dt = static_cast<float> (1.0 / controlRate);
    period = std::max (1, static_cast<int> (std::round (sampleRate / controlRate)));
    reset();
}

void ComposureSpringDamper::setAmount (float composure) noexcept
{
    const float c = juce::jlimit (0.0f, 1.0f, composure);
    mass = 1.0f;
    targetWeight = c + 0.5f;
    const float omega = (0.5f - 0.4f * c) * 6.2831855f;
    omegaSquared = omega * omega;
    damping = std::sqrt (omegaSquared) * (0.25f * c + 0.6f) * 2.0f;
}

float ComposureSpringDamper::process (float fastGainReductionDb, float targetDb) noexcept
{
    const float fast = finiteOrZero (fastGainReductionDb);
    const float target = finiteOrZero (targetDb);

    const float acceleration = stiffness * targetWeight * (target - position)
                             + omegaSquared * (fast - position)
                             - damping * velocity;
    velocity += acceleration / mass * dt;
    position += velocity * dt;

    if (position < 0.0f)
    {
        position = 0.0f;
        if (velocity < 0.0f)
            velocity = 0.0f;
    }

    if (! gliding && std::abs (target - position) > glideThresholdDb)
    {
        gliding = true;
        glideFrom = position;
        glideTo = target;
        glideStep = 0;
    }

    // The glide overwrites the spring's position; the spring resumes from its end at rest.
    if (gliding)
    {
        ++glideStep;
        velocity = 0.0f;
        const float k = std::min (static_cast<float> (glideStep) / static_cast<float> (glideSteps), 1.0f);
        position = glideFrom + (glideTo - glideFrom) * k;
        if (k >= 1.0f)
            gliding = false;
        position = std::max (position, 0.0f);
    }

    return position;
}

void ComposureSpringDamper::reset() noexcept
{
    position = 0.0f;
    velocity = 0.0f;
    gliding = false;
    glideFrom = 0.0f;
    glideTo = 0.0f;
    glideStep = 0;
}
