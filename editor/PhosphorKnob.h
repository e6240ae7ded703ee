#pragma once

#include "editor/EditableValueLabel.h"
#include "editor/FineTuneSlider.h"
#include "editor/PhosphorTheme.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

// One of the main controls: a rotary slider bound to a parameter, a caption under it (with an
// optional small icon), and a value readout that can be clicked to type a value.
class PhosphorKnob : public juce::Component, public PhosphorTheme::Listener
{
public:
    using IconPainter = std::function<void (juce::Graphics&, juce::Rectangle<float>, PhosphorTheme&)>;

    PhosphorKnob (PhosphorTheme& theme, juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
                  const juce::String& caption, const juce::String& unitSuffix, const juce::String& hoverText,
                  IconPainter iconPainter);
    ~PhosphorKnob() override;

    // The readout for the slider's current value ("+3.5 dB", "50").
    juce::String getValueText() const;

    // Theme intensity of the readout's text.
    virtual float getValueTextIntensity() const;

    const juce::String& getCaption() const noexcept { return caption; }
    const juce::String& getHoverText() const noexcept { return hoverText; }

    // Geometry in the knob's own units for a knob of w × h.
    struct CaptionLayout
    {
        juce::Rectangle<float> icon; // empty without an icon
        juce::Rectangle<float> text;
    };
    static juce::Rectangle<int> sliderBoundsFor (int w, int h);
    static juce::Rectangle<int> valueLabelBoundsFor (int w, int h);
    // The caption's row under the dial, and the value editor's box below it, inside the knob.
    static juce::Rectangle<float> captionRowFor (int w, int h);
    static juce::Rectangle<int> valueEditorBoundsFor (int w, int h);
    static CaptionLayout captionLayoutFor (int w, int h, const juce::Font& font, const juce::String& caption,
                                           bool withIcon);

    static constexpr float captionSpacing = 2.0f;
    static constexpr float captionFontHeight = 10.0f;
    static constexpr float valueFontHeight = 12.0f;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void themeChanged() override;

    // Hover help: the hover text on entering the knob, its slider or its readout, "" on leaving.
    std::function<void (const juce::String&)> onHoverText;

protected:
    PhosphorTheme& theme;

public:
    FineTuneSlider slider;
    EditableValueLabel valueLabel;

private:
    void refreshValue();
    void commitTypedValue();
    juce::String getEditableText() const;

    // Declared after the slider and the readout, so it lets go of them before they go.
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
    juce::String caption;
    juce::String unitSuffix;
    juce::String hoverText;
    IconPainter iconPainter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PhosphorKnob)
};
