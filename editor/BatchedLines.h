#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// Lines drawn as juce::Graphics draws them (the same shapes, the same pixels), but filled as one
// path: the software renderer builds an edge table as large as the whole clip for every line it
// fills, which made a meter's grid and peak lines most of its paint.

// A dashed line one unit thick, as juce::Graphics::drawDashedLine draws it.
void fillDashedLine (juce::Graphics& g, juce::Line<float> line, const float* dashLengths, int numDashLengths);

// Lines of one thickness as juce::Graphics::drawLine draws each; they must touch no pixel in
// common (each pixel's coverage is then the one line's over it).
void fillSeparateLines (juce::Graphics& g, const std::vector<juce::Line<float>>& lines, float thickness);
