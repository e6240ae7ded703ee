#include "MeterTestSupport.h"
#include "RepaintRecorder.h"

#include "editor/MeteringRegion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>

// The meters repaint only what changed since their last tick. These tests keep two images of the
// metering region that, like the window's, are only ever repainted inside the areas asked for (in
// device pixels, as the window's peer clips): one as the meters ask now, one as if every meter
// repainted all of itself on every tick. At the design size and at twice it, in both themes, while
// readouts change, hold and scroll, both agree in every pixel with each other and with a fresh
// paint of the whole region.
namespace
{
struct RegionFixture
{
    PhosphorTheme theme;
    MeteringRegion region { theme };
    std::array<RepaintRecorder*, 3> recorders {};
    float scale = 1.0f;
    juce::Image kept, keptAsBefore;

    // What the data sources hand over on the next tick.
    std::array<float, 2> levels { -140.0f, -140.0f }, peaks { -140.0f, -140.0f };
    GRStrip::GRSample sample {};
    std::array<float, 8> loudness { -140.0f, -140.0f, -140.0f, -140.0f, -140.0f, 0.0f, 0.0f, 0.0f };
    float correlation = 1.0f;

    RegionFixture (PhosphorThemeType type, float scaleToUse)
        : scale (scaleToUse)
    {
        theme.setThemeType (type);
        region.setBounds (0, 0, 760, 379);
        region.inputMeter.dataSource = [this] (InputMeter& m)
        {
            m.setLevels (levels[0], levels[1]);
            m.setPeaks (peaks[0], peaks[1]);
        };
        region.grStrip.sampleSource = [this] { return sample; };
        region.loudnessPanel.dataSource = [this] (LoudnessPanel& p)
        {
            p.setPeakOut (loudness[0]);
            p.setTruePeak (loudness[1]);
            p.setIntegrated (loudness[2]);
            p.setShortTerm (loudness[3]);
            p.setMomentary (loudness[4]);
            p.setGrSlow (loudness[5]);
            p.setGrFast (loudness[6]);
            p.setGrMax (loudness[7]);
            p.setCorrelation (correlation);
        };
        juce::Component* meters[] = { &region.inputMeter, &region.grStrip, &region.loudnessPanel };
        for (size_t i = 0; i < 3; ++i)
        {
            recorders[i] = new RepaintRecorder (*meters[i]);
            meters[i]->setCachedComponentImage (recorders[i]);
        }
        kept = paintAll();
        keptAsBefore = paintAll();
        // The first tick shows the sources' values in full.
        tick();
    }

    juce::Image paintAll()
    {
        juce::Image image (juce::Image::ARGB, juce::roundToInt (760 * scale), juce::roundToInt (379 * scale), true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        region.paintEntireComponent (g, false);
        return image;
    }

    // One tick of every meter, then the kept image repainted inside the areas they asked for, and
    // the other inside all three meters. Returns the areas asked for, in the region's units.
    juce::RectangleList<int> tick()
    {
        region.inputMeter.timerCallback();
        region.grStrip.timerCallback();
        region.loudnessPanel.timerCallback();

        juce::RectangleList<int> areas, everyMeter;
        for (auto* recorder : recorders)
        {
            auto own = recorder->areas;
            own.offsetAll (recorder->component.getPosition());
            areas.add (own);
            recorder->areas.clear();
            everyMeter.add (recorder->component.getBounds());
        }
        repaintInside (kept, areas);
        repaintInside (keptAsBefore, everyMeter);
        return areas;
    }

    void repaintInside (juce::Image& image, const juce::RectangleList<int>& areas)
    {
        if (areas.isEmpty())
            return;
        juce::Graphics g (image);
        g.reduceClipRegion (inDevicePixels (areas, scale));
        g.addTransform (juce::AffineTransform::scale (scale));
        region.paintEntireComponent (g, false);
    }

    // Pixels of the kept image that differ from the one repainted as before, and from a fresh
    // paint of the whole region.
    int pixelsDifferingFromBefore() { return pixelsDiffering (keptAsBefore); }
    int pixelsDifferingFromFullPaint() { return pixelsDiffering (paintAll()); }

    int pixelsDiffering (const juce::Image& other)
    {
        const juce::Image::BitmapData now (kept, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData before (other, juce::Image::BitmapData::readOnly);
        int differing = 0;
        differingArea = {};
        for (int y = 0; y < now.height; ++y)
        {
            if (std::memcmp (now.getLinePointer (y), before.getLinePointer (y), (size_t)now.lineStride) == 0)
                continue;
            for (int x = 0; x < now.width; ++x)
                if (now.getPixelColour (x, y) != before.getPixelColour (x, y))
                {
                    ++differing;
                    differingArea = differingArea.getUnion ({ x, y, 1, 1 });
                }
        }
        return differing;
    }
    // Where they lie, in pixels, for the failure message.
    juce::Rectangle<int> differingArea;
};

struct Setting
{
    PhosphorThemeType type;
    float scale;
};
const Setting settings[] = { { PhosphorThemeType::amber, 1.0f },
                             { PhosphorThemeType::green, 1.0f },
                             { PhosphorThemeType::amber, 2.0f },
                             { PhosphorThemeType::green, 2.0f } };

juce::String describe (const Setting& s)
{
    return (s.type == PhosphorThemeType::green ? "green at " : "amber at ") + juce::String (s.scale);
}
} // namespace

TEST (MeterRepaint, ATickWithNothingNewAsksForNoRepaint)
{
    for (const auto& setting : settings)
    {
        RegionFixture f (setting.type, setting.scale);
        for (int i = 0; i < 5; ++i)
            EXPECT_TRUE (f.tick().isEmpty()) << describe (setting);

        // A programme that has settled: the same readouts on every tick, and a steady reduction
        // that has filled the strip's six seconds.
        f.levels = { -12.3f, -14.0f };
        f.peaks = { -3.2f, -4.1f };
        f.sample = { -2.5f, -2.5f };
        f.loudness = { -1.5f, -1.0f, -14.2f, -13.9f, -12.0f, -2.5f, -0.4f, -3.1f };
        for (int i = 0; i < GRStrip::columns; ++i)
            f.tick();
        for (int i = 0; i < 5; ++i)
            EXPECT_TRUE (f.tick().isEmpty()) << describe (setting);
        EXPECT_EQ (f.pixelsDifferingFromBefore(), 0) << describe (setting) << ", in " << f.differingArea.toString();
        EXPECT_EQ (f.pixelsDifferingFromFullPaint(), 0) << describe (setting) << ", in " << f.differingArea.toString();
    }
}

TEST (MeterRepaint, AChangedReadoutRepaintsItsOwnPartOnly)
{
    RegionFixture f (PhosphorThemeType::amber, 1.0f);
    const auto inputMeter = f.region.inputMeter.getBounds();
    const auto strip = f.region.grStrip.getBounds();
    const auto panel = f.region.loudnessPanel.getBounds();

    // The left level: the input meter's bars, not its readouts or its label.
    f.levels[0] = -20.0f;
    auto areas = f.tick();
    EXPECT_EQ (areas.getBounds(),
               InputMeter::barsArea (inputMeter.getWidth(), inputMeter.getHeight()) + inputMeter.getPosition());

    // A peak's readout alone (below the bar's scale, so no peak line): the readouts' band.
    f.peaks[1] = -62.0f;
    areas = f.tick();
    EXPECT_EQ (areas.getBounds(), InputMeter::readoutBand (inputMeter.getWidth()) + inputMeter.getPosition());

    // The momentary loudness: its row of the panel, right of the row's label ("LUFS-M", some 30
    // units from the panel's left) out to the panel's right edge.
    f.loudness[4] = -18.0f;
    areas = f.tick();
    const auto momentaryY =
        panel.getY() + f.region.loudnessPanel.getRowLayout().rowY (LoudnessPanelModel::Row::momentary);
    const auto row = areas.getBounds();
    EXPECT_EQ (row.getY(), momentaryY);
    EXPECT_EQ (row.getHeight(), LoudnessPanelModel::rowHeight);
    EXPECT_EQ (row.getRight(), panel.getRight());
    EXPECT_GT (row.getX(), panel.getX() + 20);
    EXPECT_LT (row.getX(), panel.getX() + 100);

    // A reduction entering the history: the strip's plot, not its labels above and left of it.
    f.sample = { -1.0f, -1.5f };
    areas = f.tick();
    EXPECT_EQ (areas.getBounds(), GRStrip::historyArea (strip.getWidth(), strip.getHeight()) + strip.getPosition());
    EXPECT_EQ (f.pixelsDifferingFromFullPaint(), 0) << f.differingArea.toString();
}

TEST (MeterRepaint, RepaintingOnlyWhatChangedLeavesThePixelsAsBefore)
{
    for (const auto& setting : settings)
    {
        RegionFixture f (setting.type, setting.scale);
        std::mt19937 random (7);
        const auto chance = [&] (double p) { return std::uniform_real_distribution<double> (0.0, 1.0) (random) < p; };
        const auto between = [&] (float low, float high)
        { return std::uniform_real_distribution<float> (low, high) (random); };
        // Readouts as the engine gives them: one decimal place, or the no-value level.
        const auto readout = [&] (float low, float high)
        { return chance (0.1) ? -140.0f : std::round (between (low, high) * 10.0f) / 10.0f; };

        for (int t = 0; t < 400; ++t)
        {
            // Moving, then holding still for a while, so the strip also scrolls into a flat history.
            const bool moving = (t / 100) % 2 == 0;
            // Mostly one readout changes at a time, so that each part's own repaint is needed;
            // now and then all of them at once.
            const auto changeOne = [&] (int which)
            {
                switch (which)
                {
                    case 0:
                    case 1:
                        f.levels[(size_t)which] = between (-70.0f, 3.0f);
                        break;
                    case 2:
                    case 3:
                        f.peaks[(size_t)which - 2] = readout (-65.0f, 2.0f);
                        break;
                    case 4:
                    {
                        const auto slow = chance (0.2) ? 0.0f : between (-14.0f, 0.5f);
                        f.sample = { slow, chance (0.3) ? slow - between (0.0f, 6.0f) : slow };
                        break;
                    }
                    // The gain reductions come unrounded: their bars move between readout steps.
                    case 10:
                    case 11:
                        f.loudness[(size_t)which - 5] = between (-7.0f, 0.0f);
                        break;
                    // Correlation stays in its steady state here: the low states swing with the clock.
                    case 13:
                        f.correlation = between (0.15f, 1.0f);
                        break;
                    default:
                        f.loudness[(size_t)which - 5] = readout (-40.0f, 1.0f);
                        break;
                }
            };
            if (moving || t % 100 == 99)
            {
                if (chance (0.8))
                    changeOne (std::uniform_int_distribution<int> (0, 13) (random));
                else
                    for (int which = 0; which <= 13; ++which)
                        changeOne (which);
            }
            if (t == 150)
                MeterTestSupport::clickAt (f.region.grStrip, { 300.0f, 200.0f });
            if (t == 330)
                f.region.grStrip.setRangeDb (-8);

            f.tick();
            if (t % 25 == 24)
                EXPECT_EQ (f.pixelsDifferingFromFullPaint(), 0) << describe (setting) << ", tick " << t;
            if (t % 25 == 24)
                ASSERT_EQ (f.pixelsDifferingFromBefore(), 0)
                    << describe (setting) << ", tick " << t << ", in " << f.differingArea.toString();
        }
    }
}

TEST (MeterRepaint, AChangeToAnyOneThingShownIsRepainted)
{
    // Each case changes one thing the meters show, by as little as shows on screen, after a steady
    // start (a flat history filled with a steady reduction): the next tick must repaint it.
    struct Case
    {
        const char* what;
        std::function<void (RegionFixture&)> before, after;
    };
    const Case cases[] = {
        { "an input peak's readout alone (no peak line at either value)",
          [] (RegionFixture& f) { f.peaks[0] = -140.0f; }, [] (RegionFixture& f) { f.peaks[0] = -62.0f; } },
        { "an input peak's line alone (the readout stays -30.0)", [] (RegionFixture& f) { f.peaks[1] = -30.0f; },
          [] (RegionFixture& f) { f.peaks[1] = -30.04f; } },
        // A line at either end of the scale reaches a unit past the track.
        { "an input peak's line at the top of the scale alone (the readout stays -0.0)",
          [] (RegionFixture& f) { f.peaks[0] = -0.01f; }, [] (RegionFixture& f) { f.peaks[0] = -0.04f; } },
        { "an input peak's line at the foot of the scale alone (the readout stays -59.9)",
          [] (RegionFixture& f) { f.peaks[1] = -59.91f; }, [] (RegionFixture& f) { f.peaks[1] = -59.94f; } },
        { "an input level by a hundredth of a decibel", [] (RegionFixture& f) { f.levels[0] = -20.0f; },
          [] (RegionFixture& f) { f.levels[0] = -20.01f; } },
        { "a gain-reduction bar alone (the readout stays -3.4)", [] (RegionFixture& f) { f.loudness[5] = -3.41f; },
          [] (RegionFixture& f) { f.loudness[5] = -3.44f; } },
        { "the integrated loudness", [] (RegionFixture& f) { f.loudness[2] = -14.0f; },
          [] (RegionFixture& f) { f.loudness[2] = -14.1f; } },
        { "the correlation needle alone (the readout stays +0.80)", [] (RegionFixture& f) { f.correlation = 0.801f; },
          [] (RegionFixture& f) { f.correlation = 0.804f; } },
        { "a caught peak under a steady reduction (the area stays flat)",
          [] (RegionFixture& f) {
              f.sample = { -2.0f, -2.0f };
          },
          [] (RegionFixture& f) {
              f.sample = { -2.0f, -3.0f };
          } },
    };
    for (const auto& setting : settings)
        for (const auto& c : cases)
        {
            RegionFixture f (setting.type, setting.scale);
            f.sample = { -2.0f, -2.0f };
            c.before (f);
            for (int i = 0; i < GRStrip::columns + 2; ++i)
                f.tick();
            c.after (f);
            EXPECT_FALSE (f.tick().isEmpty()) << c.what << ", " << describe (setting);
            EXPECT_EQ (f.pixelsDifferingFromFullPaint(), 0) << c.what << ", " << describe (setting);
        }

    // A marker moves with every tick, also over a flat history.
    RegionFixture f (PhosphorThemeType::amber, 1.0f);
    MeterTestSupport::clickAt (f.region.grStrip, { 300.0f, 200.0f });
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE (f.tick().isEmpty());
    EXPECT_EQ (f.pixelsDifferingFromFullPaint(), 0);
}
