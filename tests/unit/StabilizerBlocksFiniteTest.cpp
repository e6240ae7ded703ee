/*
 * Runs four coupled gain blocks through a deliberately extreme programme and fails as soon as a
 * value in their loop stops being finite. For each host block the reference tracker measures
 * loudness, an 8x sidechain is built from the same samples, and the slope detector takes it sample
 * by sample. At a fixed interval drift and anticipation form a target for the spring, whose last
 * two results are interpolated. This state carries over between blocks, so each combination of
 * settings and rate gets a new chain.
 */
#include "engine/dsp/ComposureSpringDamper.h"
#include "engine/dsp/EnergyDrift.h"
#include "engine/dsp/SkyReferenceTracker.h"
#include "engine/dsp/SlopeDetector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
    // The first four are percentages from 0 to 100; the ceiling is in dB.
    struct Settings
    {
        float composure, energy, foresight, grip, ceilingDb;
    };

    // The four blocks wired as the processor's core and gain control loop call them. The 8x signal
    // is the host signal held for eight samples, and the fast gain reduction is Grip's static curve
    // without knee at the block's peak: enough to give every block the range of values it sees.
    class SlowGainChain
    {
    public:
        SlowGainChain (double rate, const Settings& s) : sampleRate (rate), settings (s)
        {
            plan = makeChannelPlanForCount (2);
            spring.prepare (rate, 1000.0);
            slope.prepare (8.0 * rate);
            sky.prepare (rate, plan);
            drift.reset();
            drift.setAmount (s.energy / 100.0f);
            // The period is taken in host samples, so eight times it counts 8x samples; it is read
            // only once the spring is prepared.
            period8 = 8 * spring.getPeriod();
        }

        // Returns false as soon as any value the loop uses is not finite.
        bool processBlock (const juce::AudioBuffer<double>& buffer, int n)
        {
            const float f = juce::jlimit (0.0f, 1.0f, settings.foresight / 100.0f);
            // The slope is the one left by the previous block, because this block's sidechain
            // reaches the detector further down.
            sky.adaptTau ((float) slope.getSlopeLong(), f);
            sky.process (buffer, n);
            const float lw = sky.getWeightedLoudness();
            const float lp = sky.getUnweightedLevel();
            if (! std::isfinite (lw) || ! std::isfinite (lp) || ! std::isfinite (sky.getTauCoefficient()))
                return false;

            sidechain.assign ((size_t) (8 * n), 0.0);
            double peak = 0.0;
            for (int i = 0; i < 8 * n; ++i)
            {
                // The loudest linked channel wins, and i / 8 repeats each host sample: i = 16 to
                // 23 all read sample 2.
                for (const int ch : plan.linkedChannels)
                    sidechain[(size_t) i] = std::max (sidechain[(size_t) i], std::abs (buffer.getSample (ch, i / 8)));
                peak = std::max (peak, sidechain[(size_t) i]);
            }
            const double peakDb = peak > 1.0e-20 ? std::max (20.0 * std::log10 (peak), -150.0) : -150.0;
            // With a ceiling of -24 dB and a grip of 100 the threshold is -30 dB, so a 0 dB peak
            // needs 30 dB of reduction. One value serves the whole block.
            const auto fast = (float) std::max (0.0, peakDb - (settings.ceilingDb - 6.0 * settings.grip / 100.0));

            spring.setAmount (juce::jlimit (0.0f, 1.0f, settings.composure / 100.0f));
            drift.setAmount (juce::jlimit (0.0f, 1.0f, settings.energy / 100.0f));
            const double dt = period8 / (8.0 * sampleRate);
            const bool gateOpen = lp >= -60.0f;

            for (int i = 0; i < 8 * n; ++i)
            {
                slope.process (sidechain[(size_t) i]);
                // The counter survives between calls, so the interval doesn't depend on the block
                // size: a block of one host sample adds only 8, and a period of 384 would take 48
                // such blocks.
                if (counter >= period8)
                {
                    counter = 0;
                    float target = 0.0f;
                    if (gateOpen)
                    {
                        const float base = std::max (0.0f, lw + 16.0f - settings.ceilingDb);
                        float anticipation = f <= 0.0f ? 0.0f : slope.getAnticipationDb (f);
                        anticipation = std::min (anticipation, 2.0f);
                        // Drift advances only here, so it stands still while the gate is closed
                        // and the target is 0.
                        target = std::max (0.0f, (float) drift.process (base, dt) + anticipation);
                    }
                    previous = current;
                    current = spring.process (fast, target);
                    if (! std::isfinite (target) || ! std::isfinite (current) || ! std::isfinite (drift.getDrift()))
                        return false;
                }
                // Counter 0 gives previous, and the value nears current just before the next step,
                // where current becomes previous; the curve stays continuous but runs one period
                // late.
                const float slow = ((float) counter / (float) period8) * (current - previous) + previous;
                if (! std::isfinite (slow) || ! std::isfinite (slope.getSlopeShort()) || ! std::isfinite (slope.getSlopeLong()))
                    return false;
                ++counter;
            }
            return true;
        }

        float getSlowGainReduction() const noexcept { return current; }
        float getPlainLevel() const noexcept { return sky.getUnweightedLevel(); }
        float getWeightedLoudness() const noexcept { return sky.getWeightedLoudness(); }

    private:
        double sampleRate;
        Settings settings;
        ChannelPlan plan;
        ComposureSpringDamper spring;
        EnergyDrift drift;
        SlopeDetector slope;
        SkyReferenceTracker sky;
        std::vector<double> sidechain;
        int period8 = 384, counter = 0;
        float previous = 0.0f, current = 0.0f;
    };

    // 50 ms segments: silence, full-scale noise, noise 12 dB hotter, a 40 Hz sine, sparse impulses
    // of 1e30, one segment of ±1e200 (finite, far beyond anything real), DC, then noise again.
    double programme (int segment, int sampleIndex, double rate, juce::Random& random)
    {
        switch (segment)
        {
            case 0: return 0.0;
            case 1: return 2.0 * random.nextDouble() - 1.0;
            case 2: return 4.0 * (2.0 * random.nextDouble() - 1.0);
            case 3: return std::sin (6.283185307179586 * 40.0 * sampleIndex / rate);
            // The interval of 997 is shorter than the shortest segment, about 1102 samples at
            // 22050 Hz, so each run meets at least one impulse.
            case 4: return sampleIndex % 997 == 0 ? 1.0e30 : 0.0;
            case 5: return (sampleIndex % 2 == 0 ? 1.0e200 : -1.0e200) * random.nextDouble();
            case 6: return 1.0;
            // Also reached by segment 8 when the last block overruns: at 48000 Hz the 19200
            // samples are 37.5 blocks of 512.
            default: return 2.0 * random.nextDouble() - 1.0;
        }
    }
}

// No block produces NaN or infinity from finite input, at any control setting and sample rate.
TEST (StabilizerBlocks, FiniteOutputAcrossSettingsAndRates)
{
    // Eight corners and two settings between them; the zero grip and ceiling are placeholders that
    // the loops below overwrite.
    std::vector<Settings> grid;
    for (const float c : { 0.0f, 100.0f })
        for (const float e : { 0.0f, 100.0f })
            for (const float f : { 0.0f, 100.0f })
                grid.push_back ({ c, e, f, 0.0f, 0.0f });
    grid.push_back ({ 50.0f, 50.0f, 50.0f, 0.0f, 0.0f });
    grid.push_back ({ 33.3f, 66.7f, 25.0f, 0.0f, 0.0f });

    const double rates[] = { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 };
    const int blockSizes[] = { 1, 32, 512 };
    int run = 0;
    for (const double rate : rates)
    {
        for (auto settings : grid)
        {
            for (const float grip : { 0.0f, 100.0f })
            {
                for (const float ceiling : { -24.0f, 0.0f })
                {
                    settings.grip = grip;
                    settings.ceilingDb = ceiling;
                    // Block sizes rotate with the run. Four grip and ceiling pairs per setting are
                    // not a multiple of three, so each pair meets every block size as the settings
                    // change.
                    const int blockSize = blockSizes[run++ % 3];

                    SlowGainChain chain (rate, settings);
                    // The run number as seed makes a failing run repeatable.
                    juce::Random random (run);
                    const int segmentLength = (int) std::lround (0.05 * rate);
                    juce::AudioBuffer<double> buffer (2, blockSize);
                    bool finite = true;
                    for (int start = 0; finite && start < 8 * segmentLength; start += blockSize)
                    {
                        for (int i = 0; i < blockSize; ++i)
                            for (int ch = 0; ch < 2; ++ch)
                                buffer.setSample (ch, i, programme ((start + i) / segmentLength, start + i, rate, random));
                        finite = chain.processBlock (buffer, blockSize);
                    }
                    EXPECT_TRUE (finite) << "rate " << rate << " composure " << settings.composure << " energy "
                                         << settings.energy << " foresight " << settings.foresight << " grip " << grip
                                         << " ceiling " << ceiling << " block " << blockSize;
                    EXPECT_GE (chain.getSlowGainReduction(), 0.0f);

                    // Still decaying from the +2000 dB segment, not stuck at a silent reading.
                    EXPECT_GT (chain.getPlainLevel(), 100.0f);
                    EXPECT_GT (chain.getWeightedLoudness(), 100.0f);
                }
            }
        }
    }
}
