#include "editor/MeteringRegion.h"

MeteringRegion::MeteringRegion (PhosphorTheme& themeToUse)
    : theme (themeToUse)
    , inputMeter (themeToUse)
    , grStrip (themeToUse)
    , loudnessPanel (themeToUse)
{
    // Painting fills the whole bounds first, so the window needs no background behind it.
    setOpaque (true);
    theme.addListener (this);
    addAndMakeVisible (inputMeter);
    addAndMakeVisible (grStrip);
    addAndMakeVisible (loudnessPanel);
}

MeteringRegion::~MeteringRegion()
{
    theme.removeListener (this);
}

void MeteringRegion::setHoverTextHandler (const std::function<void (const juce::String&)>& handler)
{
    inputMeter.onHoverText = handler;
    grStrip.onHoverText = handler;
    loudnessPanel.onHoverText = handler;
}

void MeteringRegion::paint (juce::Graphics& g)
{
    g.fillAll (theme.getBackgroundColour());
}

void MeteringRegion::resized()
{
    // Pieces are cut off in turn, so a region narrower than the design never hands out a negative width.
    auto rest = getLocalBounds();
    inputMeter.setBounds (rest.removeFromLeft (juce::jmin (rest.getWidth(), inputMeterWidth)));
    rest.removeFromLeft (juce::jmin (rest.getWidth(), gap));
    loudnessPanel.setBounds (rest.removeFromRight (juce::jmin (rest.getWidth(), loudnessPanelWidth)));
    rest.removeFromRight (juce::jmin (rest.getWidth(), gap));
    grStrip.setBounds (rest);
}

void MeteringRegion::themeChanged()
{
    repaint();
}
