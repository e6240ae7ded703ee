#pragma once

// Composure: the slow gain reduction as a mass on two springs, one pulling towards the target and
// one towards the fast (Grip) gain reduction, with damping. Gaps of more than 3 dB between the
// target and the mass are crossed by a 50-step linear glide instead. One step per control period.
// Single precision throughout: these numbers are the sound.
class ComposureSpringDamper
{
public:
    ComposureSpringDamper() noexcept;

    // The processor passes (sampleRate, 1000): a 1 ms control step, period in host samples.
    void prepare (double sampleRate, double controlRate) noexcept;

    // composure = Composure / 100; clamped to 0 … 1 here.
    void setAmount (float composure) noexcept;

    // One control step; returns the slow gain reduction in dB (never below 0).
    float process (float fastGainReductionDb, float targetDb) noexcept;

    void reset() noexcept;

    int getPeriod() const noexcept { return period; }
    float getStepSeconds() const noexcept { return dt; }
    float getPosition() const noexcept { return position; }
    float getVelocity() const noexcept { return velocity; }
    bool isGliding() const noexcept { return gliding; }

    float getOmegaSquared() const noexcept { return omegaSquared; }
    float getDamping() const noexcept { return damping; }
    float getTargetWeight() const noexcept { return targetWeight; }

    static constexpr float glideThresholdDb = 3.0f;
    static constexpr int glideSteps = 50;

private:
    float position = 0.0f;
    float velocity = 0.0f;
    float dt = 0.001f;
    int period = 48;
    float mass = 1.0f;
    float omegaSquared = 0.0f;
    float damping = 0.0f;
    float stiffness = 75.0f;
    float targetWeight = 1.0f;
    bool gliding = false;
    float glideFrom = 0.0f;
    float glideTo = 0.0f;
    int glideStep = 0;
};
