#pragma once

#include "editor/GRStrip.h"
#include "editor/InputMeter.h"
#include "editor/LoudnessPanel.h"
#include "editor/PhosphorTheme.h"

#include <functional>

// The metering area: the input meter at the left, the loudness panel at the right and the
// gain-reduction strip taking what lies between.
class MeteringRegion : public juce::Component, public PhosphorTheme::Listener
{
public:
    explicit MeteringRegion (PhosphorTheme& theme);
    ~MeteringRegion() override;

    void setHoverTextHandler (const std::function<void (const juce::String&)>& handler);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void themeChanged() override;

    static constexpr int inputMeterWidth = 80;
    static constexpr int loudnessPanelWidth = 200;
    static constexpr int gap = 8;

private:
    PhosphorTheme& theme;

public:
    InputMeter inputMeter;
    GRStrip grStrip;
    LoudnessPanel loudnessPanel;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeteringRegion)
};
