#pragma once

#include "editor/PhosphorTheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <optional>

// The input column of the metering area: a level bar per channel with its held sample peak above
// it as a number. The meter measures nothing itself; its data source copies the processor's
// readouts in on every tick, and a click on a bar asks the owner to reset that channel's peak.
class InputMeter : public juce::Component, public juce::Timer, public PhosphorTheme::Listener
{
public:
    explicit InputMeter (PhosphorTheme& theme);
    ~InputMeter() override;

    // For the data source; the tick that called it repaints.
    void setLevels (float leftDb, float rightDb);
    void setPeaks (float leftDb, float rightDb);

    float getLevelDb (int channel) const noexcept { return levelDb[(size_t)(channel & 1)]; }
    float getPeakDb (int channel) const noexcept { return peakDb[(size_t)(channel & 1)]; }
    double getPeakFlashUntilMs (int channel) const noexcept { return peakFlashUntilMs[(size_t)(channel & 1)]; }
    int getHoverZone() const noexcept { return hoverZone; }

    // What the meter shows, in its own coordinates for a meter of the given height.
    static constexpr int barX[2] = { 16, 55 };
    static constexpr int barWidth = 12;
    static constexpr int trackTop = 16;
    static int trackHeight (int meterHeight) noexcept { return meterHeight - 30; }
    static float scaleFraction (float dB) noexcept;
    static juce::Rectangle<float> levelFillBounds (int xBar, int meterHeight, float levelDb) noexcept;
    static std::optional<juce::Rectangle<float>> peakLineBounds (int xBar, int meterHeight, float peakDb) noexcept;
    static juce::Rectangle<int> peakReadoutBounds (int xBar) noexcept;
    static juce::Rectangle<int> channelLabelBounds (int xBar, int meterHeight) noexcept;
    // What a tick can change, each out to the meter's right edge: the readouts' band, and the bars
    // with the peak lines (which reach a unit past the track) right of the rotated label.
    static juce::Rectangle<int> readoutBand (int meterWidth) noexcept;
    static juce::Rectangle<int> barsArea (int meterWidth, int meterHeight) noexcept;
    static juce::String peakReadoutText (float peakDb);
    // -1 outside both bars' columns, else the channel index.
    static int zoneAt (juce::Point<float> position, int meterHeight) noexcept;
    static juce::String hoverText();

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void timerCallback() override;
    void themeChanged() override;

    std::function<void (bool right)> onPeakReset;
    std::function<void (const juce::String&)> onHoverText;

private:
    // What one channel's column shows, in the meter's units: compared tick by tick, so that a tick
    // that changes nothing paints nothing.
    struct ChannelLook
    {
        juce::Rectangle<float> levelFill;
        std::optional<juce::Rectangle<float>> peakLine;
        juce::String readout;
    };
    ChannelLook lookOf (int channel) const;
    void paintChannel (juce::Graphics& g, int channel, const juce::String& label);

    PhosphorTheme& theme;
    std::array<float, 2> levelDb { -140.0f, -140.0f };
    std::array<float, 2> peakDb { -140.0f, -140.0f };
    // Until when each channel's readout counts as just reset (millisecond counter).
    std::array<double, 2> peakFlashUntilMs { 0.0, 0.0 };
    int hoverZone = -1;
    // What the last tick asked to be on screen, per channel; empty before the first tick.
    std::optional<std::array<ChannelLook, 2>> shown;

public:
    std::function<void (InputMeter&)> dataSource;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InputMeter)
};
