/*
 * Takes pictures of the X screen by running import as a child process, and compares such pictures
 * pixel by pixel. grab() has capture() write a scratch PNG, loads it and tests its size, so a
 * caller gets either a picture of exactly the requested area or an invalid image with an error
 * text. Both block the calling thread until the child ends or 30 s have passed.
 */
#include "ScreenGrabber.h"

namespace ScreenGrabber
{
juce::String capture (juce::Rectangle<int> area, const juce::File& png)
{
    if (area.isEmpty())
        return "nothing to capture (empty area)";
    png.getParentDirectory().createDirectory();
    // A picture left from an earlier call would otherwise satisfy the existsAsFile() test below
    // although import wrote nothing.
    png.deleteFile();

    // An area of 780 by 500 at 10,20 becomes "780x500+10+20".
    const auto geometry = juce::String (area.getWidth()) + "x" + juce::String (area.getHeight()) + "+" +
                          juce::String (area.getX()) + "+" + juce::String (area.getY());
    // Output unread, as for xdotool (RealInput::run): reading it makes JUCE close the pipe twice.
    juce::ChildProcess process;
    if (!process.start (juce::StringArray { "import", "-window", "root", "-crop", geometry, "+repage",
                                            "PNG24:" + png.getFullPathName() },
                        0))
        return "cannot start import";
    if (!process.waitForProcessToFinish (30000))
    {
        process.kill();
        return "import did not finish within 30 s";
    }
    if (process.getExitCode() != 0 || !png.existsAsFile())
        return "import failed (exit code " + juce::String ((int)process.getExitCode()) + ")";
    return {};
}

juce::Image grab (juce::Rectangle<int> area, const juce::File& scratchPng, juce::String& error)
{
    error = capture (area, scratchPng);
    if (error.isNotEmpty())
        return {};
    auto image = juce::ImageFileFormat::loadFrom (scratchPng);
    // A crop that reaches beyond the screen comes back smaller than asked for. It is refused,
    // since callers address pixels by the requested size.
    if (!image.isValid())
        error = "cannot read " + scratchPng.getFullPathName();
    else if (image.getWidth() != area.getWidth() || image.getHeight() != area.getHeight())
        error = "import gave " + juce::String (image.getWidth()) + "x" + juce::String (image.getHeight()) +
                " for an area of " + juce::String (area.getWidth()) + "x" + juce::String (area.getHeight());
    return error.isEmpty() ? image : juce::Image();
}

int differingPixels (const juce::Image& a, const juce::Image& b, int limit)
{
    // Invalid images give -1 as well, and samePixels() takes that as unequal, so a failed grab
    // does not pass for a settled picture.
    if (!a.isValid() || !b.isValid() || a.getBounds() != b.getBounds())
        return -1;
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);
    // The first image's stride serves for both, so the two must have the same pixel format.
    const auto stride = (size_t)da.pixelStride;
    int differing = 0;
    for (int y = 0; y < a.getHeight(); ++y)
    {
        const auto* lineA = da.getLinePointer (y);
        const auto* lineB = db.getLinePointer (y);
        // The length covers the pixels alone and leaves out any padding at the end of a row.
        if (std::memcmp (lineA, lineB, (size_t)a.getWidth() * stride) == 0)
            continue;
        for (int x = 0; x < a.getWidth() && differing < limit; ++x)
            differing += std::memcmp (lineA + (size_t)x * stride, lineB + (size_t)x * stride, stride) != 0 ? 1 : 0;
        if (differing >= limit)
            break;
    }
    return differing;
}

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    // The settling loop asks this of every capture: the first differing pixel answers it.
    return differingPixels (a, b, 1) == 0;
}
} // namespace ScreenGrabber
