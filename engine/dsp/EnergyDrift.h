#pragma once

// Energy: a slow quasi-random drift of the target, the mean of three sines at 0.17, 0.11 and
// 0.23 Hz, at most e·(0.45e + 0.05) dB (0.5 dB at Energy 100, none at 0).
class EnergyDrift
{
public:
    // energy = Energy / 100; clamped to 0 … 1 here.
    void setAmount (float energy) noexcept;

    // Advances the phase by dt seconds (negative steps count as 0) and returns base + drift in dB.
    double process (float baseDb, double dt) noexcept;

    void reset() noexcept;

    double getDrift() const noexcept { return drift; }
    double getPhase() const noexcept { return phase; }
    double getDepth() const noexcept { return depth; }
    double getScale() const noexcept { return scale; }

private:
    double depth = 0.275; // Energy 50 until the first setAmount
    double scale = 0.15;
    double phase = 0.0;   // seconds
    double drift = 0.0;   // dB
};
