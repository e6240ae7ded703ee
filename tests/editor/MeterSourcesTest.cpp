#include "EditorFixture.h"
#include "KnobTestSupport.h"
#include "PluginEditorProbe.h"

#include "engine/ParameterIds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <vector>

// The editor's meter hooks against a real processor fed real audio: what each widget shows after
// its tick, and what a click on it does to the processor.
namespace
{
namespace Row = LoudnessPanelModel::Row;
using Target = LoudnessPanel::ResetTarget;
using KnobTestSupport::SimulatedMouse;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr double twoPi = 6.283185307179586;

const juce::String minus = juce::String::fromUTF8 ("\xe2\x88\x92");

double gainOf (double db)
{
    return std::pow (10.0, db / 20.0);
}

// Records what a parameter tells its listeners, as the host's wrapper hears it.
struct ParameterChanges final : juce::AudioProcessorParameter::Listener
{
    explicit ParameterChanges (juce::AudioProcessorParameter& p)
        : parameter (p)
    {
        parameter.addListener (this);
    }
    ~ParameterChanges() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float value) override { values.push_back (value); }
    void parameterGestureChanged (int, bool) override { ++gestures; }

    juce::AudioProcessorParameter& parameter;
    std::vector<float> values;
    int gestures = 0;
};

struct MeterSourcesTest : ::testing::Test
{
    ~MeterSourcesTest() override
    {
        fixture.close();
        fixture.processor->setPlayHead (nullptr);
    }

    // The layout is set before preparing, as a host does; the editor opens on the prepared processor.
    void prepare (const juce::AudioChannelSet& layout = juce::AudioChannelSet::stereo())
    {
        ASSERT_TRUE (ProcessorFixture::setLayout (processor(), layout));
        playHead.playing = true;
        processor().setPlayHead (&playHead);
        processor().prepareToPlay (sampleRate, blockSize);
        fixture.open();
    }

    PluginProcessor& processor() { return *fixture.processor; }
    PluginEditorProbe probe() { return PluginEditorProbe (*fixture.editor); }
    InputMeter& inputMeter() { return probe().meteringRegion().inputMeter; }
    GRStrip& grStrip() { return probe().meteringRegion().grStrip; }
    LoudnessPanel& panel() { return probe().meteringRegion().loudnessPanel; }
    juce::AudioProcessorParameter& parameter (const juce::String& id)
    {
        return *processor().valueTreeState.getParameter (id);
    }

    // Host blocks of the signal, a function of channel and sample position, continuous across calls.
    void play (double seconds, const std::function<float (int channel, juce::int64 sample)>& signal)
    {
        const int channels = processor().getTotalNumInputChannels();
        const auto total = (juce::int64)std::llround (seconds * sampleRate);
        juce::AudioBuffer<float> block (channels, blockSize);
        juce::MidiBuffer midi;
        for (juce::int64 done = 0; done < total; done += blockSize)
        {
            const int n = (int)std::min<juce::int64> (blockSize, total - done);
            block.setSize (channels, n, false, false, true);
            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < n; ++i)
                    block.setSample (ch, i, signal (ch, position + i));
            processor().processBlock (block, midi);
            position += n;
        }
    }

    void playSines (double seconds, std::vector<double> peaksDb)
    {
        play (seconds,
              [peaksDb] (int ch, juce::int64 t)
              {
                  const auto a = gainOf (peaksDb[(size_t)ch % peaksDb.size()]);
                  return (float)(a * std::sin (twoPi * 1000.0 * (double)t / sampleRate));
              });
    }

    // Reproducible noise, crest enough for the limiter's peak catching.
    void playNoise (double seconds, double amplitude)
    {
        std::uniform_real_distribution<double> uniform (-amplitude, amplitude);
        play (seconds, [&] (int, juce::int64) { return (float)uniform (random); });
    }

    // One block with the transport stopped on silence: the audio thread carries out the resets
    // posted to it and measures nothing, so every other readout stays as it was.
    void carryOutPostedResets()
    {
        playHead.playing = false;
        juce::AudioBuffer<float> silence (processor().getTotalNumInputChannels(), blockSize);
        silence.clear();
        juce::MidiBuffer midi;
        processor().processBlock (silence, midi);
        playHead.playing = true;
    }

    void tickAll()
    {
        inputMeter().timerCallback();
        grStrip().timerCallback();
        panel().timerCallback();
    }

    void clickPanelRow (int row)
    {
        const auto y = panel().getRowLayout().rowY (row);
        ASSERT_NE (y, LoudnessPanelModel::hidden) << "row " << row;
        click (panel(), { 100.0f, (float)y + 11.0f });
    }

    static void click (juce::Component& target, juce::Point<float> at)
    {
        SimulatedMouse mouse (target);
        mouse.press (at, juce::ModifierKeys::leftButtonModifier);
        mouse.release();
    }

    ProcessorFixture::FixedPlayHead playHead;
    EditorFixture fixture;
    juce::int64 position = 0;
    std::mt19937 random { 58 };
};
} // namespace

TEST_F (MeterSourcesTest, InputMeterShowsEachChannelsLevelAndPeakAndResetsOnlyTheClickedOne)
{
    prepare();
    playSines (2.0, { -6.0, -20.0 });
    inputMeter().timerCallback();

    // A sine's mean absolute value lies 20·log10(2/π) below its peak; the level is that envelope.
    const double peaks[2] = { -6.0, -20.0 };
    const double levelBelowPeak = 20.0 * std::log10 (2.0 / juce::MathConstants<double>::pi);
    const juce::String texts[2] = { minus + "6.0", minus + "20.0" };
    for (int ch = 0; ch < 2; ++ch)
    {
        EXPECT_EQ (InputMeter::peakReadoutText (inputMeter().getPeakDb (ch)), texts[ch]) << ch;
        EXPECT_NEAR (inputMeter().getPeakDb (ch), peaks[ch], 0.01) << ch;
        EXPECT_NEAR (inputMeter().getLevelDb (ch), peaks[ch] + levelBelowPeak, 0.05) << ch;
    }

    // A click in a bar's column clears that channel's hold at the next tick, and the next blocks
    // raise it again.
    for (int ch = 0; ch < 2; ++ch)
    {
        SCOPED_TRACE (ch);
        const auto other = 1 - ch;
        click (inputMeter(), { (float)InputMeter::barX[ch] + 4.0f, 200.0f });
        inputMeter().timerCallback();
        EXPECT_EQ (InputMeter::peakReadoutText (inputMeter().getPeakDb (ch)), minus + "140.0");
        EXPECT_EQ (InputMeter::peakReadoutText (inputMeter().getPeakDb (other)), texts[other]);
        EXPECT_NEAR (inputMeter().getLevelDb (ch), peaks[ch] + levelBelowPeak, 0.05) << "the level is not a hold";

        playSines (0.05, { -6.0, -20.0 });
        inputMeter().timerCallback();
        EXPECT_EQ (InputMeter::peakReadoutText (inputMeter().getPeakDb (ch)), texts[ch]);
    }
}

TEST_F (MeterSourcesTest, GainReductionStripTakesEachFastPeakOnceAndKeepsItsRangeInTheState)
{
    prepare();
    ProcessorFixture::setParameter (processor(), Q58Ids::gain, 12.0f);
    playNoise (1.0, 0.5);
    auto& engine = processor().meteringEngine;

    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE (round);
        playNoise (3 * blockSize / sampleRate, 0.5);
        grStrip().timerCallback();
        const auto withPeak = grStrip().sampleAtColumn (GRStrip::columns - 1);
        EXPECT_LT (withPeak.slowDb, -1.0f) << "the limiter holds the loud noise down";
        EXPECT_EQ (withPeak.slowDb, processor().getSlowGainReductionNeg());
        EXPECT_EQ (withPeak.slowDb, -engine.grSlowDb.load());
        EXPECT_LT (withPeak.totalDb, withPeak.slowDb) << "Grip caught peaks in these blocks";

        // No audio since: the peak was taken with the previous sample.
        grStrip().timerCallback();
        const auto after = grStrip().sampleAtColumn (GRStrip::columns - 1);
        EXPECT_EQ (after.slowDb, withPeak.slowDb);
        EXPECT_EQ (after.totalDb, after.slowDb);
        EXPECT_EQ (grStrip().sampleAtColumn (GRStrip::columns - 2).totalDb, withPeak.totalDb);
    }

    // The range buttons keep the range in the state; a new window, and a project loaded from the
    // saved state (where it comes back as text), open on it.
    const auto minusButton = GRStrip::minusButtonBounds (grStrip().getWidth()).getCentre();
    click (grStrip(), minusButton);
    EXPECT_EQ ((int)fixture.getExtra (Q58Ids::Extra::grStripMaxRange), -6);
    click (grStrip(), minusButton);
    EXPECT_EQ ((int)fixture.getExtra (Q58Ids::Extra::grStripMaxRange), -8);

    fixture.open();
    EXPECT_EQ (grStrip().getRangeDb(), -8);
    processor().setPlayHead (nullptr);
    fixture.reloadFromSavedState();
    fixture.open();
    EXPECT_EQ (grStrip().getRangeDb(), -8);
}

// Every reset target against a 7.1.4 processor measuring on its 5.1 fold-down, so that every
// readout row is on the panel. Clicks go through the rows as the user makes them.
TEST_F (MeterSourcesTest, EachResetTargetClearsWhatItNamesAndNothingElse)
{
    const juce::String noValue = "-140.0";
    const std::map<int, juce::String> noValueText {
        { Row::peakOut, noValue },
        { Row::lfePeak, noValue },
        { Row::grSlow, "0.0" },
        { Row::grFast, "0.0" },
        { Row::grMax, "0.0" },
        { Row::trimPeak, noValue },
        { Row::truePeak, noValue },
        { Row::integrated, noValue },
        { Row::foldDownTruePeak, noValue },
        { Row::match, "" },
        { Row::shortTerm, noValue },
        { Row::momentary, noValue },
        { Row::loudnessRange, "0.0" },
        { Row::plr, "0.0" },
    };

    struct Case
    {
        const char* name;
        Target target;
        int row;     // the row clicked, or none to call the hook (no row sends that target)
        bool posted; // carried out by the audio thread; the others are stores seen at once
        std::set<int> cleared;
        bool clearsInputPeaksAndClipDot;
    };
    const Case cases[] = {
        { "truePeak", Target::truePeak, Row::truePeak, false, { Row::truePeak, Row::plr }, false },
        { "samplePeakOut", Target::samplePeakOut, Row::none, false, { Row::peakOut }, false },
        { "lfePeak", Target::lfePeak, Row::lfePeak, false, { Row::lfePeak }, false },
        { "trimPeak", Target::trimPeak, Row::trimPeak, false, { Row::trimPeak }, false },
        { "grMax", Target::grMax, Row::grMax, false, { Row::grMax }, false },
        { "integrated", Target::integrated, Row::integrated, true, { Row::integrated, Row::match, Row::plr }, false },
        { "loudnessRange", Target::loudnessRange, Row::loudnessRange, true, { Row::loudnessRange }, false },
        { "truePeakHold", Target::truePeakHold, Row::foldDownTruePeak, false, { Row::foldDownTruePeak }, false },
        // The fold-down true peak and the sustained and held fast reductions are not integrated
        // readouts; reset-all leaves them.
        { "all",
          Target::all,
          Row::reset,
          true,
          { Row::peakOut, Row::lfePeak, Row::grMax, Row::trimPeak, Row::truePeak, Row::integrated, Row::match,
            Row::shortTerm, Row::momentary, Row::loudnessRange, Row::plr },
          true },
        { "no target", (Target)9, Row::none, true, {}, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        fixture.close();
        fixture.processor = ProcessorFixture::makeProcessor();
        prepare (juce::AudioChannelSet::create7point1point4());
        processor().setMeterReference51 (true);
        ProcessorFixture::setParameter (processor(), Q58Ids::gain, 12.0f);
        ProcessorFixture::setParameter (processor(), Q58Ids::trim, 3.0f);
        // A level step for a loudness range; the loud end keeps the limiter and Grip busy.
        playNoise (2.0, 0.03);
        playNoise (3.0, 0.5);
        tickAll();

        std::map<int, juce::String> before;
        for (const auto& [row, empty] : noValueText)
        {
            before[row] = panel().getValueText (row);
            ASSERT_NE (before[row], empty) << "row " << row << " holds no value before the reset";
        }
        const float inputPeaks[2] = { inputMeter().getPeakDb (0), inputMeter().getPeakDb (1) };
        ASSERT_GT (inputPeaks[0], -140.0f);
        ASSERT_FALSE (panel().isClipFree()) << "TRIM lifts the true peak above 0 dBFS";

        if (c.row == Row::none)
            panel().onReset (c.target);
        else
            clickPanelRow (c.row);
        // No block after a plain store: the fold-down meter measures even on a stopped transport,
        // and the chain's tail would raise it again.
        if (c.posted)
            carryOutPostedResets();
        tickAll();

        for (const auto& [row, empty] : noValueText)
            EXPECT_EQ (panel().getValueText (row), c.cleared.count (row) != 0 ? empty : before[row]) << "row " << row;
        const bool clipCleared = c.clearsInputPeaksAndClipDot || c.target == Target::truePeak;
        EXPECT_EQ (panel().isClipFree(), clipCleared);
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_EQ (inputMeter().getPeakDb (ch), c.clearsInputPeaksAndClipDot ? -140.0f : inputPeaks[ch]);
    }
}

// Match switches itself off only when the engine raised its failure flag, and the host hears of it.
TEST_F (MeterSourcesTest, MatchStaysOnWhileItWorksAndIsSwitchedOffAfterAFailure)
{
    auto& match = parameter (Q58Ids::match);

    // Switched on with loudness measured: it works, and many ticks leave it on.
    prepare();
    playNoise (2.0, 0.2);
    match.setValueNotifyingHost (1.0f);
    ASSERT_TRUE (processor().isMatchActive());
    for (int i = 0; i < 40; ++i)
    {
        playNoise (blockSize / sampleRate, 0.2);
        panel().timerCallback();
    }
    EXPECT_EQ (match.getValue(), 1.0f);
    EXPECT_TRUE (processor().isMatchActive());
    EXPECT_FALSE (panel().getValueText (Row::match).isEmpty());

    // A reset of the integrated loudness, from its row or the reset button, ends it at the tick
    // after the audio thread carried the reset out.
    for (const int row : { Row::integrated, Row::reset })
    {
        SCOPED_TRACE (row);
        match.setValueNotifyingHost (1.0f);
        playNoise (0.5, 0.2);
        panel().timerCallback();
        ASSERT_EQ (match.getValue(), 1.0f);

        ParameterChanges changes (match);
        clickPanelRow (row);
        carryOutPostedResets();
        panel().timerCallback();
        EXPECT_EQ (match.getValue(), 0.0f);
        EXPECT_EQ (changes.values, std::vector<float> { 0.0f });
        EXPECT_EQ (changes.gestures, 0);
        EXPECT_FALSE (processor().isMatchActive());

        panel().timerCallback();
        EXPECT_EQ (changes.values.size(), 1u) << "switched off once";
        playNoise (2.0, 0.2); // loudness to match again
        panel().timerCallback();
    }
}

TEST_F (MeterSourcesTest, MatchSwitchedOnWithoutLoudnessIsSwitchedOffByThePanel)
{
    // Switched on before anything was measured, and on in a state the processor is prepared with.
    for (const bool onBeforePreparing : { false, true })
    {
        SCOPED_TRACE (onBeforePreparing);
        fixture.close();
        fixture.processor = ProcessorFixture::makeProcessor();
        auto& match = parameter (Q58Ids::match);
        if (onBeforePreparing)
            match.setValueNotifyingHost (1.0f);
        prepare();
        if (!onBeforePreparing)
            match.setValueNotifyingHost (1.0f);
        ASSERT_EQ (match.getValue(), 1.0f);
        EXPECT_FALSE (processor().isMatchActive());

        ParameterChanges changes (match);
        panel().timerCallback();
        EXPECT_EQ (match.getValue(), 0.0f);
        EXPECT_EQ (changes.values, std::vector<float> { 0.0f });
        EXPECT_FALSE (processor().meteringEngine.matchFailed.load());
    }
}

TEST_F (MeterSourcesTest, PanelShowsTheRowsOfTheProcessorsLayoutAndItsReferenceSwitchMovesTheMeasurement)
{
    struct Case
    {
        juce::AudioChannelSet layout;
        bool correlation, lfePeak, referenceSwitch;
    };
    const Case cases[] = {
        { juce::AudioChannelSet::mono(), false, false, false },
        { juce::AudioChannelSet::stereo(), true, false, false },
        { juce::AudioChannelSet::create5point1(), false, true, false },
        { juce::AudioChannelSet::create7point1point4(), false, true, true },
    };

    for (const auto& c : cases)
    {
        fixture.close();
        fixture.processor = ProcessorFixture::makeProcessor();
        prepare (c.layout);
        const auto name = processor().getLayoutName();
        SCOPED_TRACE (name);
        panel().timerCallback();

        EXPECT_EQ (panel().getLayoutName(), name);
        const auto rows = panel().getRowLayout();
        EXPECT_EQ (rows.isShown (Row::correlation), c.correlation);
        EXPECT_EQ (rows.isShown (Row::lfePeak), c.lfePeak);
        EXPECT_EQ (rows.isShown (Row::reference), c.referenceSwitch);
        EXPECT_FALSE (rows.isShown (Row::foldDownTruePeak));
        if (!c.referenceSwitch)
            continue;

        // The switch's "5.1" half moves the measurement onto the fold-down; TP OUT appears.
        const auto s = panel().getReferenceSwitchBounds();
        click (panel(), { (float)s.getX() + (float)s.getWidth() * 0.75f, (float)s.getCentreY() });
        EXPECT_TRUE (processor().isMeasuringOnFoldDown());
        playNoise (0.1, 0.2);
        panel().timerCallback();
        EXPECT_TRUE (panel().isFoldDownReference());
        EXPECT_TRUE (panel().getRowLayout().isShown (Row::foldDownTruePeak));
        EXPECT_NE (panel().getValueText (Row::foldDownTruePeak), "-140.0");
    }
}
