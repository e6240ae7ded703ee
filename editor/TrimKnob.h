#pragma once

#include "editor/EditableValueLabel.h"
#include "editor/FineTuneSlider.h"
#include "editor/PhosphorTheme.h"
#include "editor/TrimKnobLookAndFeel.h"

// The TRIM control of the loudness panel's TRIM row: a small knob at the row's left and an
// editable number at its right end. The component spans the row and takes no clicks itself, so
// the row stays the panel's; the editor attaches the slider to the trim parameter.
class TrimKnob : public juce::Component, public PhosphorTheme::Listener
{
public:
    explicit TrimKnob (PhosphorTheme& theme);
    ~TrimKnob() override;

    // Geometry in a row of the given width, the row's top at 0.
    static juce::Rectangle<int> knobBounds();
    static juce::Rectangle<int> valueLabelBoundsFor (int rowWidth);
    static constexpr int rowHeight = 44;

    void resized() override;
    void themeChanged() override;

private:
    void styleValueLabel();

    PhosphorTheme& theme;

public:
    // Declared before the slider, so the slider goes first.
    TrimKnobLookAndFeel trimLookAndFeel;
    FineTuneSlider trimSlider;
    EditableValueLabel trimValueLabel;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrimKnob)
};
