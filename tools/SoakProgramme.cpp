/*
 * Generates test audio frame by frame: a randomly chosen programme, with occasional bursts of
 * extreme values written over some channels. prepare sizes the per-channel state and has to come
 * before fill, which counts down to the next change of material, asks nextSample for each
 * channel's value and lets a running burst replace it. Phases, noise state, position and burst
 * countdown carry over between fills, so signals run on across block edges. One random generator
 * serves every choice and noise value, so adding, removing or reordering a draw changes what
 * follows for the same seed.
 */
#include "SoakProgramme.h"

#include <cmath>
#include <limits>

namespace
{
constexpr double twoPi = juce::MathConstants<double>::twoPi;

// Spreads values evenly per octave, not per hertz; both bounds must be above zero. With low 20,
// high 20000 and a draw of 0.5 the result is 20 * sqrt(1000), about 632.
double logUniform (juce::Random& random, double low, double high)
{
    return low * std::pow (high / low, random.nextDouble());
}

double uniform (juce::Random& random, double low, double high)
{
    return low + (high - low) * random.nextDouble();
}
} // namespace

const char* SoakProgramme::burstName (Burst b) noexcept
{
    // There is no default case; count, which is only the number of kinds, falls through to the "?"
    // below.
    switch (b)
    {
        case Burst::nan: return "NaN";
        case Burst::positiveInfinity: return "+Inf";
        case Burst::negativeInfinity: return "-Inf";
        case Burst::mixedNonFinite: return "mixed NaN/Inf";
        case Burst::subnormal: return "subnormal";
        case Burst::fullScaleSquare: return "full-scale square";
        case Burst::count: break;
    }
    return "?";
}

void SoakProgramme::prepare (double newSampleRate, int newNumChannels)
{
    // Rate and channel count are stored first because the sizes below and pickMaterial depend on
    // them. Position, burst counts and the material count are left running.
    sampleRate = newSampleRate;
    numChannels = std::max (1, newNumChannels);
    phases.assign ((size_t) numChannels * toneFrequencies.size(), 0.0);
    pinkRows.assign ((size_t) numChannels, {});
    // Each sum must equal the total of its channel's pinkRows, so both are cleared together.
    pinkSums.assign ((size_t) numChannels, 0.0);
    hatState.assign ((size_t) numChannels, 0.0);
    burstRemaining = 0;
    pickMaterial();
}

void SoakProgramme::pickMaterial()
{
    ++materialChanges;
    // One draw is cut by cumulative limits: 8% silence, 14% white, 14% pink, 19% tones, 12% sweep
    // and the remaining 33% music. A draw of 0.40 gives tones.
    const double pick = random.nextDouble();
    if (pick < 0.08) material = Material::silence;
    else if (pick < 0.22) material = Material::whiteNoise;
    else if (pick < 0.36) material = Material::pinkNoise;
    else if (pick < 0.55) material = Material::tones;
    else if (pick < 0.67) material = Material::sweep;
    else material = Material::music;

    // Mostly mastering levels, some quiet passages, and a quarter of hot material up to +12 dBFS.
    const double level = random.nextDouble();
    const double levelDb = level < 0.1 ? uniform (random, -90.0, -40.0)
                         : level < 0.75 ? uniform (random, -30.0, -3.0)
                                        : uniform (random, -3.0, 12.0);
    levelGain = std::pow (10.0, levelDb / 20.0);
    swellRate = logUniform (random, 0.05, 3.0);
    swellDepth = uniform (random, 0.0, 0.6);
    samplesUntilChange = (juce::int64) (sampleRate * uniform (random, 0.3, 8.0));

    // Keeps tones below half the sample rate. At 32 kHz the upper limit is 14400 Hz; at 48 kHz the
    // 20000 Hz cap applies instead.
    const double nyquistish = 0.45 * sampleRate;
    for (auto& f : toneFrequencies)
        f = logUniform (random, 20.0, std::min (20000.0, nyquistish));
    sweepFrequency = 20.0;

    // Samples per beat, from a tempo of 80 to 170 beats per minute. At 48 kHz, 120 beats per
    // minute gives 24000.
    beatLength = sampleRate * 60.0 / uniform (random, 80.0, 170.0);
    bassFrequency = uniform (random, 40.0, 110.0);
    for (auto& f : chordFrequencies)
        f = uniform (random, 200.0, 1000.0);
}

void SoakProgramme::startBurst()
{
    // nextInt excludes its upper bound, so count itself is never drawn and the value can index
    // burstCounts.
    burst = (Burst) random.nextInt ((int) Burst::count);
    ++burstCounts[(size_t) burst];

    if (burst == Burst::subnormal)
    {
        burstRemaining = 64 + random.nextInt (std::max (1, (int) (0.5 * sampleRate)));
    }
    else if (burst == Burst::fullScaleSquare)
    {
        burstRemaining = (int) (sampleRate * uniform (random, 0.01, 1.0));
        // The sign flips about once per squarePeriod samples, so a full cycle of the wave takes
        // two of them.
        squarePeriod = uniform (random, 2.0, sampleRate / 20.0);
        squareSign = 1.0;
    }
    else
    {
        // Single samples, short clicks and whole blocks of garbage.
        const double length = random.nextDouble();
        burstRemaining = length < 0.5 ? 1 : length < 0.8 ? 1 + random.nextInt (64) : 1 + random.nextInt (4096);
    }

    // One bit per channel; two channels give binary 11. From 32 channels up the mask is written
    // out, since shifting a 32-bit value by 32 is undefined.
    const juce::uint32 all = numChannels >= 32 ? 0xffffffffu : ((1u << numChannels) - 1u);
    burstChannelMask = random.nextDouble() < 0.4 ? all : ((juce::uint32) random.nextInt() & all);
    // A random mask may come out empty, which would count a burst that touches no channel, so one
    // channel is picked.
    if (burstChannelMask == 0)
        burstChannelMask = 1u << random.nextInt (numChannels);
}

// Advances the state of the given channel as well as returning its value, so it has to be called
// once per channel for each position, in ascending channel order.
double SoakProgramme::nextSample (int channel) noexcept
{
    const double t = (double) position / sampleRate;
    // Stays between 1 - swellDepth and 1, so the swell only lowers the level. At a depth of 0.6
    // the gain dips to 0.4 of levelGain.
    const double swell = 1.0 - swellDepth * (0.5 + 0.5 * std::sin (twoPi * swellRate * t));
    const double gain = levelGain * swell;
    double* channelPhases = phases.data() + (size_t) channel * toneFrequencies.size();

    switch (material)
    {
        case Material::silence:
            return 0.0;

        case Material::whiteNoise:
            return gain * (2.0 * random.nextDouble() - 1.0);

        case Material::pinkNoise:
        {
            // One row renewed per sample, chosen by the trailing zeros of the position.
            auto& rows = pinkRows[(size_t) channel];
            // x ^ (x - 1) sets the lowest set bit and all bits below it, so the bit count less one
            // is the number of trailing zeros. Position 12 gives binary 111, thus row 2. Row 0
            // changes every second sample and higher rows ever more rarely, which puts more energy
            // in the low frequencies.
            const int row = std::min (7, juce::countNumberOfBits ((juce::uint32) ((position ^ (position - 1)) & 0xff)) - 1);
            const double fresh = 2.0 * random.nextDouble() - 1.0;
            // Swapping one row's old value for the new one keeps the sum right without adding up
            // all eight rows.
            pinkSums[(size_t) channel] += fresh - rows[(size_t) std::max (0, row)];
            rows[(size_t) std::max (0, row)] = fresh;
            return gain * 0.3 * (pinkSums[(size_t) channel] + 2.0 * random.nextDouble() - 1.0);
        }

        case Material::tones:
        {
            double sum = 0.0;
            for (size_t k = 0; k < toneFrequencies.size(); ++k)
            {
                // Each further channel is tuned 0.1% higher, so channels drift apart: 1000 Hz on
                // channel 0 is 1001 Hz on channel 1.
                channelPhases[k] += twoPi * toneFrequencies[k] * (1.0 + 0.001 * channel) / sampleRate;
                if (channelPhases[k] > twoPi)
                    channelPhases[k] -= twoPi;
                sum += std::sin (channelPhases[k]);
            }
            return gain * 0.25 * sum;
        }

        case Material::sweep:
        {
            channelPhases[0] += twoPi * sweepFrequency / sampleRate;
            if (channelPhases[0] > twoPi)
                channelPhases[0] -= twoPi;
            // The frequency is shared, so only the last channel moves it on; the others in the
            // same frame have then used the same value.
            if (channel == numChannels - 1)
            {
                sweepFrequency *= std::pow (1000.0, 1.0 / (2.0 * sampleRate)); // three decades in two seconds
                if (sweepFrequency > 0.45 * sampleRate)
                    sweepFrequency = 20.0;
            }
            return gain * std::sin (channelPhases[0]);
        }

        case Material::music:
        case Material::count:
            break;
    }

    // Kick on every beat, snare on the off-beats, hats on the eighths, bass and a chord.
    const double inBeat = std::fmod ((double) position, beatLength) / sampleRate;
    const double inEighth = std::fmod ((double) position, beatLength * 0.5) / sampleRate;
    const bool snareBeat = ((juce::int64) ((double) position / beatLength) & 1) != 0;

    // The pitch term falls from 120 Hz towards 50 Hz much faster than the loudness fades.
    const double kickFrequency = 50.0 + 70.0 * std::exp (-inBeat / 0.03);
    const double kick = std::sin (twoPi * kickFrequency * inBeat) * std::exp (-inBeat / 0.12);
    const double snare = snareBeat ? (2.0 * random.nextDouble() - 1.0) * std::exp (-inBeat / 0.06) : 0.0;
    const double noise = 2.0 * random.nextDouble() - 1.0;
    auto& hat = hatState[(size_t) channel];
    // The difference between successive noise values is a simple high-pass, so each channel must
    // keep its own previous value.
    const double hatHighPassed = noise - hat;
    hat = noise;
    const double hats = 0.3 * hatHighPassed * std::exp (-inEighth / 0.015);

    channelPhases[0] += twoPi * bassFrequency / sampleRate;
    if (channelPhases[0] > twoPi)
        channelPhases[0] -= twoPi;
    // The harmonics are whole multiples of the wrapped phase, so taking off a full turn causes no
    // jump in them.
    const double bass = 0.6 * std::sin (channelPhases[0]) + 0.2 * std::sin (2.0 * channelPhases[0])
                      + 0.1 * std::sin (3.0 * channelPhases[0]);
    double chord = 0.0;
    for (size_t k = 0; k < chordFrequencies.size(); ++k)
    {
        // Slot 0 belongs to the bass, so the three chord notes use slots 1 to 3 of the channel's
        // four phases.
        channelPhases[k + 1] += twoPi * chordFrequencies[k] * (1.0 + 0.002 * channel) / sampleRate;
        if (channelPhases[k + 1] > twoPi)
            channelPhases[k + 1] -= twoPi;
        chord += 0.15 * std::sin (channelPhases[k + 1]);
    }

    // Runs from 0 on the first channel to 1 on the last, taking the snare from 0.5 up to 1 and the
    // hats from 1 down to 0.5. Mono uses the middle, which also avoids dividing by zero.
    const double pan = numChannels > 1 ? (double) channel / (numChannels - 1) : 0.5;
    return gain * 0.45 * (kick + (0.5 + 0.5 * pan) * snare + (1.0 - 0.5 * pan) * hats + bass + chord);
}

template <typename Sample>
void SoakProgramme::fill (Sample* const* channels, int channelCount, int numSamples)
{
    const int usable = std::min (channelCount, numChannels);
    double peak = 0.0;

    // About one burst every one and a half seconds of audio.
    if (burstRemaining <= 0 && random.nextDouble() < (double) numSamples / (1.5 * sampleRate))
        startBurst();

    for (int i = 0; i < numSamples; ++i)
    {
        if (--samplesUntilChange <= 0)
            pickMaterial();

        // Read once per frame, so all channels agree on whether the burst is on and the square
        // flips together on each of them.
        const bool inBurst = burstRemaining > 0;
        if (inBurst && burst == Burst::fullScaleSquare && std::fmod ((double) (burstRemaining), squarePeriod) < 1.0)
            squareSign = -squareSign;

        for (int ch = 0; ch < usable; ++ch)
        {
            // Called even when a burst will replace the value, so the programme underneath keeps
            // moving and resumes where it would have been.
            double value = nextSample (ch);
            if (inBurst && (burstChannelMask & (1u << (ch & 31))) != 0)
            {
                switch (burst)
                {
                    case Burst::nan: value = std::numeric_limits<double>::quiet_NaN(); break;
                    case Burst::positiveInfinity: value = std::numeric_limits<double>::infinity(); break;
                    case Burst::negativeInfinity: value = -std::numeric_limits<double>::infinity(); break;
                    case Burst::mixedNonFinite:
                    {
                        const int pick = random.nextInt (4);
                        value = pick == 0 ? std::numeric_limits<double>::quiet_NaN()
                              : pick == 1 ? std::numeric_limits<double>::infinity()
                              : pick == 2 ? -std::numeric_limits<double>::infinity()
                                          : value;
                        break;
                    }
                    case Burst::subnormal:
                    {
                        // Subnormal in the precision the module receives.
                        const auto tiny = (double) std::numeric_limits<Sample>::denorm_min();
                        // The multiplier runs from 1 to 2^20. For float the largest result is
                        // 2^-149 * 2^20 = 2^-129, still below the smallest normal value of 2^-126.
                        value = tiny * (1 + random.nextInt (1 << 20)) * (random.nextBool() ? 1.0 : -1.0);
                        break;
                    }
                    case Burst::fullScaleSquare: value = squareSign; break;
                    case Burst::count: break;
                }
            }
            const auto stored = (Sample) value;
            channels[ch][i] = stored;
            // Tested after the conversion to Sample, so the peak describes what was written; NaN
            // and infinities are left out.
            if (std::isfinite (stored))
                peak = std::max (peak, (double) std::abs (stored));
        }
        // Channels beyond the prepared count have no state of their own and are written as
        // silence.
        for (int ch = usable; ch < channelCount; ++ch)
            channels[ch][i] = Sample (0);

        if (inBurst)
            --burstRemaining;
        ++position;
    }
    lastFinitePeak = peak;
}

// The template body is in this source file, so other files can link only to the precisions
// instantiated here.
template void SoakProgramme::fill<float> (float* const*, int, int);
template void SoakProgramme::fill<double> (double* const*, int, int);

juce::String SoakProgramme::describeMaterial() const
{
    // The order must match Material, whose value is the index. The level shown is levelGain before
    // swell and mixing factors; 0.5 prints as -6.0.
    static const char* names[] = { "silence", "white noise", "pink noise", "tones", "sweep", "music" };
    return juce::String (names[(int) material]) + " at " + juce::String (20.0 * std::log10 (levelGain), 1) + " dBFS";
}
