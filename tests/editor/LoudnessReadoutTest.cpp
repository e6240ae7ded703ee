// What the loudness panel shows for real audio through the processor, against an independent
// meter (libebur128) fed the same output, and the input for the loudness the module added.
#include "EditorFixture.h"
#include "PluginEditorProbe.h"

#include <ebur128.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

class IndependentMeter
{
public:
    IndependentMeter()
        : state (ebur128_init (2, (unsigned long) sampleRate,
                               EBUR128_MODE_M | EBUR128_MODE_S | EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK))
    {
    }
    ~IndependentMeter() { ebur128_destroy (&state); }

    void add (const juce::AudioBuffer<float>& buffer)
    {
        const int n = buffer.getNumSamples();
        interleaved.resize ((size_t) (2 * n));
        for (int i = 0; i < n; ++i)
            for (int ch = 0; ch < 2; ++ch)
            {
                const float x = buffer.getSample (ch, i);
                interleaved[(size_t) (2 * i + ch)] = x;
                samplePeak = std::max (samplePeak, (double) std::abs (x));
            }
        ebur128_add_frames_float (state, interleaved.data(), (size_t) n);
    }

    double read (int (*reading) (ebur128_state*, double*)) const
    {
        double value = 0.0;
        reading (state, &value);
        return value;
    }

    double loudnessRange() const
    {
        double value = 0.0;
        ebur128_loudness_range (state, &value);
        return value;
    }

    double truePeakDb() const
    {
        double peak = 0.0;
        for (unsigned ch = 0; ch < 2; ++ch)
        {
            double p = 0.0;
            ebur128_true_peak (state, ch, &p);
            peak = std::max (peak, p);
        }
        return 20.0 * std::log10 (peak);
    }

    double samplePeakDb() const { return 20.0 * std::log10 (samplePeak); }

private:
    ebur128_state* state;
    std::vector<float> interleaved;
    double samplePeak = 0.0;
};

// A readout as drawn, as a number: the panel writes a minus sign (U+2212) on some rows.
double shown (LoudnessPanel& panel, int row)
{
    return panel.getValueText (row).replace (juce::String::fromUTF8 ("\xe2\x88\x92"), "-").getDoubleValue();
}

struct Plateau
{
    double seconds, peakDbfs;
    // The module takes one loudness-range value a second: across a step its range differs from
    // the independent meter's, once the short-term values have settled the two agree.
    bool rangeSettled = true;
};

struct Case
{
    const char* name;
    std::vector<Plateau> plateaus;
    double rightPhaseDegrees; // the right channel's sine against the left's
};
} // namespace

TEST (LoudnessReadouts, PanelShowsWhatAnIndependentMeterMeasures)
{
    const Case cases[] = {
        { "steady 1 kHz sine at -23 dBFS", { { 20.0, -23.0 } }, 0.0 },
        // Read also 1.6 s after the step, where the momentary window lies past it and the
        // short-term window across it.
        { "level step from -30 to -18 dBFS, right channel 60 degrees behind",
          { { 12.0, -30.0 }, { 1.6, -18.0, false }, { 10.4, -18.0 } },
          60.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EditorFixture fixture;
        auto& processor = *fixture.processor;
        ASSERT_TRUE (ProcessorFixture::setLayout (processor, juce::AudioChannelSet::stereo()));
        processor.prepareToPlay (sampleRate, blockSize);
        PluginEditorProbe probe (fixture.open());
        auto& panel = probe.meteringRegion().loudnessPanel;

        IndependentMeter input, output;
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        const double twoPi = juce::MathConstants<double>::twoPi;
        const double phaseStep = twoPi * 1000.0 / sampleRate;
        const double rightOffset = c.rightPhaseDegrees * juce::MathConstants<double>::pi / 180.0;
        long long sample = 0;

        // Each plateau is reached by a 20 ms raised-cosine glide: a step would overshoot between
        // samples, and the two meters' true-peak filters would ring by different amounts.
        double previousAmplitude = 0.0;
        const int glide = (int) (0.02 * sampleRate);
        for (const auto& plateau : c.plateaus)
        {
            const double amplitude = std::pow (10.0, plateau.peakDbfs / 20.0);
            const auto blocks = (int) std::lround (plateau.seconds * sampleRate / blockSize);
            int inPlateau = 0;
            for (int b = 0; b < blocks; ++b)
            {
                for (int i = 0; i < blockSize; ++i, ++sample, ++inPlateau)
                {
                    const double t = std::min (1.0, (double) inPlateau / glide);
                    const double a = previousAmplitude + (amplitude - previousAmplitude) * 0.5 * (1.0 - std::cos (juce::MathConstants<double>::pi * t));
                    const double phase = phaseStep * (double) sample;
                    buffer.setSample (0, i, (float) (a * std::sin (phase)));
                    buffer.setSample (1, i, (float) (a * std::sin (phase - rightOffset)));
                }
                input.add (buffer);
                processor.processBlock (buffer, midi);
                output.add (buffer);
            }

            previousAmplitude = amplitude;
            panel.timerCallback();
            SCOPED_TRACE ("after " + std::to_string ((double) sample / sampleRate) + " s");

            const double integrated = output.read (ebur128_loudness_global);
            const double truePeak = output.truePeakDb();
            const struct
            {
                int row;
                const char* label;
                double expected;
            } readouts[] = {
                { 0, "PEAK OUT", output.samplePeakDb() },
                { 7, "TP MAX", truePeak },
                { 8, "LUFS-I", integrated },
                { 9, "MATCH", input.read (ebur128_loudness_global) - integrated },
                { 10, "LUFS-S", output.read (ebur128_loudness_shortterm) },
                { 11, "LUFS-M", output.read (ebur128_loudness_momentary) },
                { 12, "LRA", output.loudnessRange() },
                { 13, "PLR", truePeak - integrated },
            };
            for (const auto& r : readouts)
                if (r.row != 12 || plateau.rangeSettled)
                    EXPECT_NEAR (shown (panel, r.row), r.expected, 0.1)
                        << r.label << " shows \"" << panel.getValueText (r.row) << "\"";

            // Two sines of one frequency correlate as the cosine of their phase difference.
            EXPECT_NEAR (shown (panel, 1), std::cos (rightOffset), 0.01) << "CORR shows \"" << panel.getValueText (1) << "\"";
        }
        // The level step is what gives a loudness range; a steady sine has none.
        EXPECT_GT (shown (panel, 12), c.plateaus.size() > 1 ? 5.0 : -1.0);
    }
}
