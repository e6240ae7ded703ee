#include "editor/MeteringRegion.h"
#include "tests/editor/RepaintRecorder.h"

#include <benchmark/benchmark.h>

#include <cmath>

// One tick of the three meters and the repaint it causes, painted into a software image the way
// the window's peer paints (inside the areas asked for), for silence and for a moving programme,
// at the design size and at twice it. "asked" paints what the meters ask for now; "every meter"
// paints all three meters on every tick, as they asked before they compared what they show.
namespace
{
void meterTick (benchmark::State& state)
{
    const bool programme = state.range (0) != 0;
    const bool everyMeter = state.range (1) != 0;
    const auto scale = (float)state.range (2);

    PhosphorTheme theme;
    MeteringRegion region (theme);
    region.setBounds (0, 0, 760, 379);
    int tick = 0;
    // Readouts as a swelling programme moves them, tick by tick; silence leaves them all still.
    const auto swing = [&] (double period, double low, double high) {
        return programme ? (float)(low + (high - low) * 0.5 * (1.0 + std::sin (tick * 6.283185307 / period)))
                         : (float)low;
    };
    region.inputMeter.dataSource = [&] (InputMeter& m)
    {
        m.setLevels (swing (40.0, -140.0, -6.0), swing (43.0, -140.0, -7.0));
        m.setPeaks (programme ? -3.1f : -140.0f, programme ? -3.4f : -140.0f);
    };
    region.grStrip.sampleSource = [&]
    {
        const auto slow = swing (90.0, 0.0, -3.0);
        return GRStrip::GRSample { slow, slow - (programme && tick % 7 == 0 ? 1.5f : 0.0f) };
    };
    region.loudnessPanel.dataSource = [&] (LoudnessPanel& p)
    {
        p.setPeakOut (programme ? -1.0f : -140.0f);
        p.setMomentary (swing (30.0, -140.0, -10.0));
        p.setShortTerm (swing (90.0, -140.0, -12.0));
        p.setIntegrated (programme ? -14.0f + 0.01f * (float)(tick / 20) : -140.0f);
        p.setGrSlow (swing (90.0, 0.0, -3.0));
        p.setCorrelation (programme ? swing (60.0, 0.6, 0.9) : 1.0f);
    };

    std::array<RepaintRecorder*, 3> recorders {};
    juce::Component* meters[] = { &region.inputMeter, &region.grStrip, &region.loudnessPanel };
    for (size_t i = 0; i < 3; ++i)
    {
        recorders[i] = new RepaintRecorder (*meters[i]);
        meters[i]->setCachedComponentImage (recorders[i]);
    }
    juce::Image image (juce::Image::ARGB, juce::roundToInt (760 * scale), juce::roundToInt (379 * scale), true);
    int64_t pixels = 0;

    for (auto _ : state)
    {
        ++tick;
        region.inputMeter.timerCallback();
        region.grStrip.timerCallback();
        region.loudnessPanel.timerCallback();

        juce::RectangleList<int> areas;
        for (auto* recorder : recorders)
        {
            auto own = everyMeter ? juce::RectangleList<int> (recorder->component.getLocalBounds()) : recorder->areas;
            own.offsetAll (recorder->component.getPosition());
            areas.add (own);
            recorder->areas.clear();
        }
        if (areas.isEmpty())
            continue;
        juce::Graphics g (image);
        g.reduceClipRegion (inDevicePixels (areas, scale));
        g.addTransform (juce::AffineTransform::scale (scale));
        region.paintEntireComponent (g, false);
        for (const auto& area : areas)
            pixels += (int64_t)((float)area.getWidth() * scale * (float)area.getHeight() * scale);
    }

    state.counters["pixels_per_tick"] = benchmark::Counter ((double)pixels / (double)state.iterations());
    state.SetLabel ((juce::String (programme ? "programme" : "silence") + ", " +
                     (everyMeter ? "every meter" : "asked") + ", x" + juce::String (juce::roundToInt (scale)))
                        .toStdString());
}
} // namespace

// A fixed number of ticks, so that callgrind's counts divide by a known number.
BENCHMARK (meterTick)->ArgsProduct ({ { 0, 1 }, { 1, 0 }, { 1, 2 } })->Iterations (300)->Unit (benchmark::kMicrosecond);
