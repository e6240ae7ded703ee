#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

// Foresight: follows the linked sidechain peak in dB at the 8x rate (0.1 ms attack, 5 ms release)
// and measures how fast it rises over 0.05 ms and 5 ms. The rises become an anticipation added to
// the Composure target; the 5 ms slope also steers the sky reference's time constant.
class SlopeDetector
{
public:
    SlopeDetector();

    // Allocates the ring; call with 8 × the host rate.
    void prepare (double sampleRate8x);

    // Ring back to -140 dB (envelope 0), slopes to 0, write index 0.
    void reset() noexcept;

    // One 8x sample: the linked-channel peak |x| before Grip.
    inline void process (double sidechainSample) noexcept;

    // The same as calling process() on each sample in turn.
    void process (const double* sidechain, int numSamples) noexcept;

    // The envelope recursion alone, so a caller can run it beside another serial loop (the two
    // then overlap in the processor) and hand the results to commit().
    struct Follower
    {
        double attack, release, envelope;

        double step (double sidechainSample) noexcept
        {
            const double x = std::isfinite (sidechainSample) ? sidechainSample : 0.0;
            const double coefficient = x > envelope ? attack : release;
            envelope += (x - envelope) * coefficient;
            return envelope;
        }
    };

    // Starts where the detector stands.
    Follower makeFollower() const noexcept { return { attackCoefficient, releaseCoefficient, envelope }; }

    // Takes envelopes a follower made from the detector's state as if process() had run on their
    // sidechain samples.
    void commit (const double* envelopes, int numSamples) noexcept;

    // Anticipation in dB for foresight = Foresight / 100 (0 … 6 dB; the control loop caps it at 2).
    float getAnticipationDb (float foresight) const noexcept;

    double getSlopeShort() const noexcept { return slopeOver (lagShort, scaleShort); } // dB per second over 0.05 ms
    double getSlopeLong() const noexcept { return slopeOver (lagLong, scaleLong); }    // dB per second over 5 ms
    double getEnvelope() const noexcept { return envelope; }
    int getLagShort() const noexcept { return lagShort; }
    int getLagLong() const noexcept { return lagLong; }
    int getRingSize() const noexcept { return static_cast<int> (ring.size()); }

    static constexpr double floorDb = -140.0;

    static double levelDbOf (double envelope) noexcept
    {
        return envelope > 1.0e-12 ? std::max (20.0 * std::log10 (envelope), floorDb) : floorDb;
    }

private:
    // The ring keeps the envelope itself; its level in dB is only taken where a slope is read (a
    // few times per control period instead of once per 8x sample).
    double slopeOver (int lag, double scale) const noexcept
    {
        const int newest = (writeIndex - 1) & mask;
        return (levelDbOf (ring[(size_t) newest]) - levelDbOf (ring[(size_t) ((newest - lag) & mask)])) * scale;
    }

    double attackCoefficient = 0.0;
    double releaseCoefficient = 0.0;
    double envelope = 0.0;
    std::vector<double> ring;
    int writeIndex = 0;
    int mask = 0;
    int lagShort = 1;
    int lagLong = 2;
    double scaleShort = 0.0;
    double scaleLong = 0.0;
};

//==================================================================================================
inline void SlopeDetector::process (double sidechainSample) noexcept
{
    // A non-finite sample would leave the envelope NaN or infinite for good; it counts as silence.
    Follower follower = makeFollower();
    envelope = follower.step (sidechainSample);
    ring[(size_t) writeIndex] = envelope;
    writeIndex = (writeIndex + 1) & mask;
}
