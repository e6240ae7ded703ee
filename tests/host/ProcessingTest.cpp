// The whole chain through the built bundle: ceiling, LFE, 32/64-bit agreement, host GR report.

#include "host/BundleFixture.h"

#include <random>

using namespace BundleFixture;

namespace
{
// Loud, dense programme-like material: noise with a slow level swell and bass thumps.
juce::AudioBuffer<double> hotProgramme (int channels, int samples, double sampleRate, unsigned seed)
{
    // The swell moves between 0.2 and 1.0 once in two seconds. The 55 Hz thump has level 1.2 in
    // the first 100 ms of each half second and 0.2 otherwise: at t = 0.55 s the remainder is 0.05,
    // so it is loud. The noise differs per channel while swell and thump are shared. Peaks go well
    // above full scale.
    juce::AudioBuffer<double> buffer (channels, samples);
    std::mt19937 random (seed);
    std::normal_distribution<double> gauss (0.0, 0.5);
    for (int i = 0; i < samples; ++i)
    {
        const double t = i / sampleRate;
        const double swell = 0.6 + 0.4 * std::sin (2.0 * juce::MathConstants<double>::pi * 0.5 * t);
        const double thump = std::sin (2.0 * juce::MathConstants<double>::pi * 55.0 * t) * (std::fmod (t, 0.5) < 0.1 ? 1.2 : 0.2);
        for (int ch = 0; ch < channels; ++ch)
            buffer.setSample (ch, i, swell * (gauss (random) + thump));
    }
    return buffer;
}

// True peak by 8x band-limited interpolation (Hann-windowed sinc, 32 taps a side).
double truePeakDb (const juce::AudioBuffer<double>& b, int channel, int from)
{
    constexpr int factor = 8, halfTaps = 32;
    const double* x = b.getReadPointer (channel);
    double peak = 0.0;
    // The kernel reads from x[i - 31] to x[i + 32], so both ends of the buffer are left out to
    // stay inside it. A buffer of 64 samples or fewer has nothing to measure and yields the floor
    // of -400 dB.
    for (int i = std::max (from, halfTaps); i < b.getNumSamples() - halfTaps; ++i)
    {
        for (int phase = 0; phase < factor; ++phase)
        {
            // Position between sample i and the next in eighths; phase 0 falls on the sample
            // itself.
            const double t = (double) phase / factor;
            double sum = 0.0;
            for (int k = -halfTaps + 1; k <= halfTaps; ++k)
            {
                const double d = k - t;
                // At phase 0 and k = 0 the distance is zero, where the quotient would be 0/0; the
                // limit of the sinc there is 1.
                const double sinc = std::abs (d) < 1e-12 ? 1.0 : std::sin (juce::MathConstants<double>::pi * d) / (juce::MathConstants<double>::pi * d);
                // Falls from 1 at the centre to 0 at a distance of 32 samples, so the cut-off sinc
                // ends without a step.
                const double window = 0.5 + 0.5 * std::cos (juce::MathConstants<double>::pi * d / halfTaps);
                sum += x[i + k] * sinc * window;
            }
            peak = std::max (peak, std::abs (sum));
        }
    }
    // The lower bound keeps the logarithm finite for silence: 1e-20 becomes -400 dB.
    return 20.0 * std::log10 (std::max (peak, 1e-20));
}

// Highest sample magnitude from the given index to the end, in dB relative to 1.0; silence or an
// empty range gives -400 dB.
double peakDb (const juce::AudioBuffer<double>& b, int channel, int from)
{
    double peak = 0.0;
    for (int i = from; i < b.getNumSamples(); ++i)
        peak = std::max (peak, std::abs (b.getSample (channel, i)));
    return 20.0 * std::log10 (std::max (peak, 1e-20));
}
} // namespace

// The ceiling holds at the 8x rate; decimation may add a little, allowed here as 0.25 dB for the
// sample peak and 0.5 dB for the true peak. On this
// programme Composure's slow gain also works, so the peaks measured here sit lower (about -6 to -7 dBFS).
TEST (Processing, HotMaterialComesOutAtTheCeiling)
{
    constexpr double rate = 48000.0;
    auto plugin = load (rate, 512);
    ASSERT_NE (plugin, nullptr);
    setPlain (*plugin, "Ceiling", "-1");
    setPlain (*plugin, "Grip", "50");
    plugin->setProcessingPrecision (juce::AudioProcessor::doublePrecision);
    plugin->prepareToPlay (rate, 512);

    auto audio = hotProgramme (2, (int) rate * 4, rate, 3);
    // Measured before render, which overwrites the buffer with the output.
    const double inputPeak = peakDb (audio, 0, 0);
    render (*plugin, audio, 512);
    plugin->releaseResources();

    // Makes sure the material is hot enough for the test to mean something: at least 7 dB over the
    // ceiling of -1 dB.
    ASSERT_GT (inputPeak, 6.0);
    for (int ch = 0; ch < 2; ++ch)
    {
        // Skips the first 4800 samples, 100 ms at this rate, so the start of the run does not
        // count.
        const double outPeak = peakDb (audio, ch, 4800);
        EXPECT_LT (outPeak, -1.0 + 0.25) << "channel " << ch;
        EXPECT_LT (truePeakDb (audio, ch, 4800), -1.0 + 0.5) << "channel " << ch;
        // Needed beside the peak checks, and run over all samples: std::max keeps the old peak
        // when compared with a NaN, so peakDb and truePeakDb would pass over one unnoticed.
        for (int i = 0; i < audio.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (audio.getSample (ch, i)));
    }
}

TEST (Processing, LfeIsNotReducedByALoudFront)
{
    constexpr double rate = 48000.0;
    auto plugin = load (rate, 256);
    ASSERT_NE (plugin, nullptr);
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::create5point1());
    layout.outputBuses.add (juce::AudioChannelSet::create5point1());
    // The layout is set before prepareToPlay, so the plugin is prepared for six channels.
    ASSERT_TRUE (plugin->setBusesLayout (layout));
    setPlain (*plugin, "Ceiling", "-1");
    setPlain (*plugin, "Grip", "100");
    plugin->setProcessingPrecision (juce::AudioProcessor::doublePrecision);
    plugin->prepareToPlay (rate, 256);

    const int n = (int) rate * 2;
    juce::AudioBuffer<double> audio (6, n);
    audio.clear();
    // One channel of loud material goes to both front channels; the centre and the surrounds stay
    // silent.
    const auto front = hotProgramme (1, n, rate, 8);
    // Looked up by type, so the test does not rely on a fixed place of the LFE in the 5.1 order.
    const int lfe = juce::AudioChannelSet::create5point1().getChannelIndexForType (juce::AudioChannelSet::LFE);
    for (int i = 0; i < n; ++i)
    {
        audio.setSample (0, i, front.getSample (0, i));
        audio.setSample (1, i, front.getSample (0, i));
        audio.setSample (lfe, i, 0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * 40.0 * i / rate));
    }
    render (*plugin, audio, 256);
    plugin->releaseResources();

    // The front is held at the ceiling while the quiet LFE tone keeps its level (-10.5 dBFS).
    EXPECT_LT (peakDb (audio, 0, 4800), -0.75);
    // If the front's reduction also reached this channel, the tone would fall below its input
    // level of about -10.46 dB by more than the 0.1 dB allowed.
    EXPECT_NEAR (peakDb (audio, lfe, 4800), 20.0 * std::log10 (0.3), 0.1);
}

TEST (Processing, SinglePrecisionMatchesDoubleWithinFloatRounding)
{
    constexpr double rate = 44100.0;
    // Two instances, one per precision, so neither render can affect the state of the other.
    auto p64 = load (rate, 512);
    auto p32 = load (rate, 512);
    ASSERT_NE (p64, nullptr);
    ASSERT_NE (p32, nullptr);
    p64->setProcessingPrecision (juce::AudioProcessor::doublePrecision);
    p32->setProcessingPrecision (juce::AudioProcessor::singlePrecision);
    p64->prepareToPlay (rate, 512);
    p32->prepareToPlay (rate, 512);

    auto d = hotProgramme (2, (int) rate * 2, rate, 13);
    juce::AudioBuffer<float> f (2, d.getNumSamples());
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < d.getNumSamples(); ++i)
        {
            // The material is rounded to float first and the double buffer is then filled from
            // that, so both instances start from identical values. Without the second line the
            // inputs would already differ by the rounding.
            f.setSample (ch, i, (float) d.getSample (ch, i));
            d.setSample (ch, i, (double) f.getSample (ch, i));
        }
    render (*p64, d, 512);
    render (*p32, f, 512);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < d.getNumSamples(); ++i)
            ASSERT_EQ (f.getSample (ch, i), (float) d.getSample (ch, i)) << ch << ":" << i;
}

TEST (Processing, HostGainReductionFollowsLimitingAndDropsUnderBypass)
{
    constexpr double rate = 48000.0;
    auto plugin = load (rate, 480);
    ASSERT_NE (plugin, nullptr);
    // A low ceiling makes the limiter reduce this material clearly.
    setPlain (*plugin, "Ceiling", "-6");
    plugin->setProcessingPrecision (juce::AudioProcessor::doublePrecision);
    plugin->prepareToPlay (rate, 480);
    auto* gr = parameterNamed (*plugin, "Gain Reduction");
    ASSERT_NE (gr, nullptr);

    // Timer 9 publishes every 50 ms; the value reaches the host with the next block it processes.
    const auto publishAndProcess = [&] (int seed)
    {
        // Runs the message loop for 150 ms, room for several ticks of 50 ms. The block after it
        // carries the published value out, and the second, shorter run gives the hosting side time
        // on the message thread before the test reads the parameter.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (150);
        auto block = hotProgramme (2, 480, rate, seed);
        render (*plugin, block, 480);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    };

    auto audio = hotProgramme (2, 480 * 20, rate, 4); // 200 ms of hot material
    render (*plugin, audio, 480);
    publishAndProcess (6);
    EXPECT_GT (gr->getValue(), 0.2f); // more than about 2 dB of reduction reported

    setPlain (*plugin, "Bypass", "ON");
    // 100 ms of the same kind of loud material under bypass, so a zero reading cannot be put down
    // to a quiet input.
    auto more = hotProgramme (2, 480 * 10, rate, 5);
    render (*plugin, more, 480);
    publishAndProcess (7);
    // Exactly zero is expected, not just a small value: a reduction left over from before the
    // bypass would fail here.
    EXPECT_EQ (gr->getValue(), 0.0f);
    plugin->releaseResources();
}
