/*
 * Wraps a vertical slider for a time in seconds and draws the caption, scale ends and readout
 * around it. A user's change passes from the slider to onChange and then repaints the readout,
 * while setValue moves the slider silently. Colours come from the theme, which calls back through
 * themeChanged, so the theme must outlive this component.
 */
#include "editor/SkyTauSlider.h"

#include <cmath>

namespace
{
constexpr double minimumSeconds = 0.3;
constexpr double maximumSeconds = 3.0;
} // namespace

SkyTauSlider::SkyTauSlider (PhosphorTheme& themeToUse, float initialValue)
    : theme (themeToUse)
    , defaultValue (initialValue)
{
    theme.addListener (this);

    slider.setSliderStyle (juce::Slider::LinearVertical);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // The range is set before the value, because the slider constrains a value to the range in
    // force.
    slider.setRange (minimumSeconds, maximumSeconds, 0.01);
    slider.setValue (defaultValue, juce::dontSendNotification);
    slider.setDoubleClickReturnValue (true, defaultValue);
    applyColours();

    slider.onValueChange = [this]
    {
        if (onChange)
            onChange ((float)slider.getValue());
        repaint();
    };
    addAndMakeVisible (slider);
}

SkyTauSlider::~SkyTauSlider()
{
    theme.removeListener (this);
}

void SkyTauSlider::setValue (float newValue)
{
    // No notification means the slider's onValueChange hook does not run, so the readout needs its
    // own repaint.
    slider.setValue (newValue, juce::dontSendNotification);
    repaint();
}

void SkyTauSlider::applyColours()
{
    // The slider keeps copies of these colours, so they must be set again after each theme change.
    slider.setColour (juce::Slider::thumbColourId, theme.getColour (0.7f));
    slider.setColour (juce::Slider::trackColourId, theme.getColour (0.18f));
    slider.setColour (juce::Slider::backgroundColourId, theme.getColour (0.18f));
}

void SkyTauSlider::resized()
{
    // The margins leave room for what paint draws: at 60 × 100 the slider gets x 14 to 42 and y 2
    // to 84, and the readout starts at y 86.
    slider.setBounds (
        getLocalBounds().reduced (0, 2).withTrimmedLeft (14).withTrimmedRight (18).withTrimmedBottom (14));
}

void SkyTauSlider::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    const auto value = (float)slider.getValue();
    // A share of the 2.7 s span: 3.0 against a default of 0.3 gives 1, hence intensity 0.7 below.
    const float distanceFromDefault = std::abs (value - defaultValue) / (float)(maximumSeconds - minimumSeconds);

    {
        // The caption reads upwards along the left edge.
        juce::Graphics::ScopedSaveState saved (g);
        g.setColour (theme.getColour (0.3f));
        g.setFont (theme.getFont (9.0f));
        // The pivot is the centre of the 40 × 12 text box, so the turned caption covers x 1 to 13,
        // left of the slider.
        g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, 7.0f, (float)(h / 2)));
        g.drawText (juce::String::fromUTF8 ("SKY \xcf\x84"), juce::Rectangle<int> (-13, h / 2 - 6, 40, 12),
                    juce::Justification::centred, false);
    }

    g.setColour (theme.getColour (0.3f));
    g.setFont (theme.getFont (8.0f));
    g.drawText ("3.0", juce::Rectangle<int> (w - 18, 2, 18, 10), juce::Justification::centredLeft, false);
    g.drawText ("0.3", juce::Rectangle<int> (w - 18, h - 26, 18, 10), juce::Justification::centredLeft, false);

    g.setColour (theme.getColour (0.3f + 0.4f * distanceFromDefault));
    g.setFont (theme.getFont (9.0f));
    const int readoutHeight = std::min (h, 14);
    g.drawText (juce::String (value, 1) + "s",
                juce::Rectangle<int> (14, h - readoutHeight, std::max (0, w - 32), readoutHeight),
                juce::Justification::centred, false);
}

void SkyTauSlider::mouseEnter (const juce::MouseEvent&)
{
    if (onHoverText)
        onHoverText ("Sky reference smoothing time (prototyping parameter)");
}

void SkyTauSlider::mouseExit (const juce::MouseEvent&)
{
    if (onHoverText)
        onHoverText ({});
}

void SkyTauSlider::themeChanged()
{
    applyColours();
    repaint();
}
