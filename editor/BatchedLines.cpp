#include "editor/BatchedLines.h"

void fillDashedLine (juce::Graphics& g, juce::Line<float> line, const float* dashLengths, int numDashLengths)
{
    const auto start = line.getStart();
    const auto delta = (line.getEnd() - start).toDouble();
    const auto length = delta.getDistanceFromOrigin();
    if (length < 0.1 || numDashLengths <= 0)
        return;

    // Dash ends as fractions of the line, stepped by the reciprocal of its length in double
    // precision: the positions drawDashedLine computes, bit for bit. Even entries are dashes.
    const auto perUnit = 1.0 / length;
    juce::Path dashes;
    double from = 0.0;
    for (int i = 0; from < 1.0; i = (i + 1) % numDashLengths)
    {
        const auto to = from + dashLengths[i] * perUnit;
        if (i % 2 == 0)
            dashes.addLineSegment ({ start + (delta * from).toFloat(), start + (delta * std::min (1.0, to)).toFloat() },
                                   1.0f);
        from = to;
    }
    g.fillPath (dashes);
}

void fillSeparateLines (juce::Graphics& g, const std::vector<juce::Line<float>>& lines, float thickness)
{
    juce::Path path;
    for (const auto& line : lines)
        path.addLineSegment (line, thickness);
    g.fillPath (path);
}
