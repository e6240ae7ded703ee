#include "EditorFixture.h"
#include "PluginEditorProbe.h"

#include <gtest/gtest.h>

// The editor's timers run at fixed rates: the window's own refresh, the meters' ticks and the
// preset panel's marker timers. A tick that has nothing new to show may paint nothing, but its
// rate stays; each period is read from the running timer of an opened editor.
TEST (EditorTimers, RunAtTheirFixedPeriods)
{
    EditorFixture fixture;
    auto& editor = fixture.open();
    PluginEditorProbe probe (editor);
    auto& region = probe.meteringRegion();
    auto& panel = probe.presetManager();

    struct Case
    {
        const char* timer;
        int periodMs;
        int runningMs;
    };
    const Case cases[] = {
        { "editor timer 0 (sections back, host display refresh)", 500,
          editor.getTimerInterval (PluginEditor::refreshTimer) },
        { "input meter", 33, region.inputMeter.getTimerInterval() },
        { "gain-reduction strip", 33, region.grStrip.getTimerInterval() },
        { "loudness panel", 50, region.loudnessPanel.getTimerInterval() },
        { "preset panel, modified-marker repaint", 500, panel.getTimerInterval (MPresetManager::dotRepaintTimer) },
        { "preset panel, marker hand-off", 1000, panel.getTimerInterval (MPresetManager::markerHandOffTimer) },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.runningMs, c.periodMs) << c.timer;

    // Ticks with nothing new (no audio has run) keep the meters' timers going at their rates.
    for (int tick = 0; tick < 3; ++tick)
    {
        region.inputMeter.timerCallback();
        region.grStrip.timerCallback();
        region.loudnessPanel.timerCallback();
    }
    EXPECT_EQ (region.inputMeter.getTimerInterval(), 33);
    EXPECT_EQ (region.grStrip.getTimerInterval(), 33);
    EXPECT_EQ (region.loudnessPanel.getTimerInterval(), 50);
}
