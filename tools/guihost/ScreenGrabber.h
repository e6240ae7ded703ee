#pragma once

#include <juce_graphics/juce_graphics.h>

#include <limits>

// What the X server shows, read back through ImageMagick's import (a child process, no shell).
namespace ScreenGrabber
{
// Writes the screen area (in screen pixels) as a PNG; returns an error text, empty on success.
juce::String capture (juce::Rectangle<int> screenArea, const juce::File& png);

// The picture of a screen area, or an invalid image with `error` set.
juce::Image grab (juce::Rectangle<int> screenArea, const juce::File& scratchPng, juce::String& error);

// How many pixels of two images of one size differ, counted up to `limit`, or -1 when their sizes
// differ.
int differingPixels (const juce::Image& a, const juce::Image& b, int limit = std::numeric_limits<int>::max());

// True when both images have the same size and pixels.
bool samePixels (const juce::Image& a, const juce::Image& b);
} // namespace ScreenGrabber
