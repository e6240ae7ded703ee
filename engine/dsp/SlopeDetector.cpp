/*
 * Follows the sidechain peak envelope, keeps its recent values in a power-of-two ring and turns
 * its rises over two lags into an anticipation in dB. prepare() sizes the ring; after that
 * process() and commit() advance the same envelope and write index.
 */
#include "engine/dsp/SlopeDetector.h"

#include <juce_core/juce_core.h>

SlopeDetector::SlopeDetector()
{
    prepare (384000.0); // 48 kHz until the processor prepares it
}

void SlopeDetector::prepare (double sampleRate8x)
{
    lagShort = std::max (1, static_cast<int> (std::round (sampleRate8x * 5.0e-5)));
    lagLong = std::max (lagShort + 1, static_cast<int> (std::round (sampleRate8x * 0.005)));
    scaleShort = sampleRate8x / lagShort;
    scaleLong = sampleRate8x / lagLong;

    // The newest value and the one lagLong before it must both fit, hence the + 1: at 384 kHz the
    // lags are 19 and 1920, so the ring has 2048 slots and the mask is 2047.
    const auto size = static_cast<size_t> (juce::nextPowerOfTwo (lagLong + 1));
    ring.assign (size, 0.0);
    mask = static_cast<int> (size) - 1;

    attackCoefficient = 1.0 - std::exp (-1.0 / (sampleRate8x * 0.0001));
    releaseCoefficient = 1.0 - std::exp (-1.0 / (sampleRate8x * 0.005));

    reset();
}

void SlopeDetector::reset() noexcept
{
    std::fill (ring.begin(), ring.end(), 0.0);
    writeIndex = 0;
    envelope = 0.0;
}

void SlopeDetector::process (const double* sidechain, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        process (sidechain[i]);
}

void SlopeDetector::commit (const double* envelopes, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;
    const int size = mask + 1;
    // Only the newest ring's worth can still be read.
    const int skipped = std::max (0, numSamples - size);
    writeIndex = (writeIndex + skipped) & mask;
    for (int done = skipped; done < numSamples;)
    {
        const int run = std::min (numSamples - done, size - writeIndex);
        std::copy (envelopes + done, envelopes + done + run, ring.begin() + writeIndex);
        writeIndex = (writeIndex + run) & mask;
        done += run;
    }
    envelope = envelopes[numSamples - 1];
}

float SlopeDetector::getAnticipationDb (float foresight) const noexcept
{
    if (! (foresight > 0.0f))
        return 0.0f;

    // Falling slopes count as 0. With both slopes at 10000 dB/s the rise is 3 + 5 = 8, held to 6,
    // and a foresight of 0.5 leaves 3 dB.
    const double rise = (0.3 * std::max (getSlopeLong(), 0.0) + 0.5 * std::max (getSlopeShort(), 0.0)) / 1000.0;
    return static_cast<float> (juce::jlimit (0.0, 6.0, rise) * std::min (foresight, 1.0f));
}
