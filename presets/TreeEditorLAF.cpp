/*
 * Fills a text editor's background with black at 30 percent opacity.
 */
#include "presets/TreeEditorLAF.h"

void TreeEditorLAF::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor&)
{
    g.setColour (juce::Colours::black.withAlpha (0.3f));
    g.fillRect (0, 0, width, height);
}
