#pragma once

// The K-weighting of loudness measurement: a high shelf followed by a high-pass, two biquads in
// transposed direct form II. Both stages are one fixed analogue prototype taken to the running
// rate by the bilinear transform, prewarped at each stage's corner; at 48 kHz this gives the
// published reference coefficients.
class KWeightingFilter
{
public:
    // a0 is normalised to 1.
    struct Coefficients
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    };

    // The analogue prototype. The shelf's mid-band numerator term is Vh^shelfMidExponent rather
    // than the textbook √Vh: that is what lands on the reference coefficients to the last digit.
    static constexpr double shelfFrequencyHz = 1681.974450955533;
    static constexpr double shelfGainDb = 3.999843853973347;
    static constexpr double shelfQ = 0.7071752369554196;
    static constexpr double shelfMidExponent = 0.4996667741545416;
    static constexpr double highPassFrequencyHz = 38.13547087602444;
    static constexpr double highPassQ = 0.5003270373238773;
    static constexpr double referenceSampleRate = 48000.0;

    // The delay values of both stages.
    struct State
    {
        double shelfZ1 = 0.0, shelfZ2 = 0.0, highPassZ1 = 0.0, highPassZ2 = 0.0;
    };

    void prepare (double sampleRate) noexcept;
    void reset() noexcept;

    double processSample (double x) noexcept
    {
        auto& s = state;
        const double y1 = shelf.b0 * x + s.shelfZ1;
        s.shelfZ1 = shelf.b1 * x - shelf.a1 * y1 + s.shelfZ2;
        s.shelfZ2 = shelf.b2 * x - shelf.a2 * y1;

        const double y2 = highPass.b0 * y1 + s.highPassZ1;
        s.highPassZ1 = highPass.b1 * y1 - highPass.a1 * y2 + s.highPassZ2;
        s.highPassZ2 = highPass.b2 * y1 - highPass.a2 * y2;
        return y2;
    }

    // For kernels that run several filters side by side with this same arithmetic.
    const State& getState() const noexcept { return state; }
    void setState (const State& newState) noexcept { state = newState; }

    // Analogue high shelf H(s) = (Vh s² + Vb s / Q + 1) / (s² + s / Q + 1), s normalised to the
    // corner, Vh = 10^(gainDb / 20), Vb = Vh^midExponent; bilinear transform prewarped at f0.
    static Coefficients makeHighShelf (double sampleRate, double f0, double q, double gainDb,
                                       double midExponent = 0.5) noexcept;

    // Analogue high-pass H(s) = g s² / (s² + s / Q + 1); bilinear transform prewarped at f0.
    static Coefficients makeHighPass (double sampleRate, double f0, double q, double passbandGain = 1.0) noexcept;

    // The high-pass prototype's passband gain: the reference coefficients have the numerator
    // 1, -2, 1 at 48 kHz, which puts the passband slightly above unity; every rate keeps that gain.
    static double highPassPassbandGain() noexcept;

    // Magnitude of the analogue prototype (both stages) at a frequency in Hz.
    static double prototypeMagnitude (double frequencyHz) noexcept;

    const Coefficients& getShelfCoefficients() const noexcept { return shelf; }
    const Coefficients& getHighPassCoefficients() const noexcept { return highPass; }

private:
    Coefficients shelf, highPass; // identity until prepared
    State state;
};
