// q58_compare: finds the sample offset between two renders of the same programme and measures how
// far they differ once aligned. Several references may be given (renders under conditions the test
// cannot tell apart beforehand); the closest one is judged. Exits 1 when the difference or the
// offset is not what was asked for.

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <iostream>
#include <limits>
#include <optional>

namespace
{
// Settings taken from the command line. The two optionals also record whether a check was asked
// for: without an expected offset any alignment within maxOffset passes, and an expected offset of
// 0 stays distinct from none given.
struct Options
{
    juce::StringArray referencePaths;
    juce::String testPath;
    int maxOffset = 64;
    std::optional<int> expectedOffset;
    std::optional<double> toleranceDb; // largest allowed difference; none: the files must be equal
};

void printUsage()
{
    std::cerr << "usage: q58_compare --reference REF.wav [--reference REF2.wav ...] --test TEST.wav\n"
                 "                   [--max-offset N] [--expect-offset K] [--tolerance-db DB]\n"
                 "The offset K is such that TEST[n + K] lines up with REF[n]. Without --tolerance-db the files\n"
                 "must match exactly once aligned.\n";
}

// An option that takes a value fetches it with next(), which moves the loop index as well, so the
// value is not read as an option in turn. A repeated --reference adds a path; for the other
// options the last one given wins.
std::optional<Options> parse (const juce::StringArray& args)
{
    Options o;
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& a = args[i];
        auto next = [&]() -> juce::String { return i + 1 < args.size() ? args[++i] : juce::String(); };
        if (a == "--reference") o.referencePaths.add (next());
        else if (a == "--test") o.testPath = next();
        else if (a == "--max-offset") o.maxOffset = next().getIntValue();
        else if (a == "--expect-offset") o.expectedOffset = next().getIntValue();
        else if (a == "--tolerance-db") o.toleranceDb = next().getDoubleValue();
        else return std::nullopt;
    }
    // A --reference without a value leaves an empty path in the list, which is rejected here.
    // run() relies on the list holding at least one path and on maxOffset not being negative.
    if (o.referencePaths.isEmpty() || o.referencePaths.contains ({}) || o.testPath.isEmpty() || o.maxOffset < 0)
        return std::nullopt;
    return o;
}

struct Audio
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 0.0;
};

// Reads the whole file into memory as float samples. Nothing comes back both when no registered
// format can open the file and when reading it fails; run() reports the two alike.
std::optional<Audio> load (juce::AudioFormatManager& formats, const juce::String& path)
{
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (juce::File (path)));
    if (reader == nullptr)
        return std::nullopt;
    Audio audio;
    audio.sampleRate = reader->sampleRate;
    audio.samples.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    if (! reader->read (&audio.samples, 0, (int) reader->lengthInSamples, 0, true, true))
        return std::nullopt;
    return audio;
}

struct Difference
{
    int offset = 0;
    double maxAbs = 0.0, sumSquares = 0.0;
    int worstChannel = 0, worstSample = 0; // in the reference's time
    int64_t differingSamples = 0, comparedSamples = 0;

    // The divisor is at least 1, so a result without compared samples gives 0 rather than a
    // division by zero.
    double meanSquare() const noexcept { return sumSquares / (double) std::max<int64_t> (1, comparedSamples); }
};

// Compares REF[n] with TEST[n + offset] wherever both exist.
Difference differenceAt (const juce::AudioBuffer<float>& ref, const juce::AudioBuffer<float>& test, int offset)
{
    Difference d;
    d.offset = offset;
    // These limits keep both indices in range. With 100 samples in each file, offset 3 compares n
    // = 0..96 with test samples 3..99, and offset -3 compares n = 3..99 with test samples 0..96.
    const int first = std::max (0, -offset);
    const int end = std::min (ref.getNumSamples(), test.getNumSamples() - offset);
    // The loop takes its channel count from the reference alone, so the test must have at least as
    // many channels; run() checks that the counts are equal first.
    for (int ch = 0; ch < ref.getNumChannels(); ++ch)
    {
        const float* r = ref.getReadPointer (ch);
        const float* t = test.getReadPointer (ch);
        for (int n = first; n < end; ++n)
        {
            const double e = std::abs ((double) t[n + offset] - (double) r[n]);
            d.sumSquares += e * e;
            if (e > 0.0)
                ++d.differingSamples;
            if (e > d.maxAbs)
            {
                d.maxAbs = e;
                d.worstChannel = ch;
                d.worstSample = n;
            }
        }
        // Counted per channel: an overlap of 97 frames in stereo adds up to 194 samples.
        d.comparedSamples += std::max (0, end - first);
    }
    return d;
}

// The alignment is the offset with the least energy in the difference.
Difference bestAlignment (const juce::AudioBuffer<float>& ref, const juce::AudioBuffer<float>& test, int maxOffset)
{
    Difference best;
    double bestMeanSquare = std::numeric_limits<double>::max();
    for (int k = -maxOffset; k <= maxOffset; ++k)
    {
        const auto d = differenceAt (ref, test, k);
        // Offsets are ranked by the mean, not the sum, because the overlap shrinks as the offset
        // grows and a sum would favour short overlaps. On a tie the offset tried first, the more
        // negative one, stays.
        if (d.meanSquare() < bestMeanSquare)
        {
            bestMeanSquare = d.meanSquare();
            best = d;
        }
    }
    return best;
}

juce::String dbText (double amplitude)
{
    return amplitude > 0.0 ? juce::String (20.0 * std::log10 (amplitude), 1) + " dB" : juce::String ("-inf dB");
}

// Returns 0 for a match, 1 when a check fails or the files cannot be compared, and 2 when a file
// cannot be read. An unreadable or unsuitable reference ends the run at once, even if an earlier
// one was close.
int run (const Options& o)
{
    juce::AudioFormatManager formats;
    // Must come before the first load(), since the manager can only open formats registered with
    // it.
    formats.registerBasicFormats();
    const auto test = load (formats, o.testPath);
    if (! test)
    {
        std::cerr << "q58_compare: cannot read " << o.testPath << "\n";
        return 2;
    }

    std::optional<Difference> best;
    int bestIndex = -1;
    double bestPeak = 0.0;
    for (int i = 0; i < o.referencePaths.size(); ++i)
    {
        const auto ref = load (formats, o.referencePaths[i]);
        if (! ref)
        {
            std::cerr << "q58_compare: cannot read " << o.referencePaths[i] << "\n";
            return 2;
        }
        const int length = ref->samples.getNumSamples();
        if (ref->samples.getNumChannels() != test->samples.getNumChannels()
            || ! juce::exactlyEqual (ref->sampleRate, test->sampleRate))
        {
            std::cout << "FAIL: " << o.referencePaths[i] << " and the test differ in channels or sample rate\n";
            return 1;
        }
        // Together these two conditions leave an overlap at each offset tried. With a maximum of
        // 64, a reference of 129 samples and a test of 65, offset 64 still compares one sample per
        // channel.
        if (length <= 2 * o.maxOffset || std::abs (test->samples.getNumSamples() - length) > o.maxOffset)
        {
            std::cout << "FAIL: lengths " << length << " and " << test->samples.getNumSamples()
                      << " are too far apart for offsets up to " << o.maxOffset << "\n";
            return 1;
        }

        const auto d = bestAlignment (ref->samples, test->samples, o.maxOffset);
        std::cout << "reference " << i + 1 << ": offset " << d.offset << ", max difference " << dbText (d.maxAbs)
                  << " FS, " << d.differingSamples << " of " << d.comparedSamples << " samples differ\n";
        // The strict comparison keeps the earlier of two equally close references. The mean square
        // decides here, while the verdict further down rests on the largest single difference.
        if (! best || d.meanSquare() < best->meanSquare())
        {
            best = d;
            bestIndex = i;
            bestPeak = 0.0;
            for (int ch = 0; ch < ref->samples.getNumChannels(); ++ch)
                bestPeak = std::max (bestPeak, (double) ref->samples.getMagnitude (ch, 0, length));
        }
    }

    // Holds a value by now: parse() demands at least one reference, and the loop either stored its
    // result or returned.
    const auto& d = *best;
    std::cout << "closest:         reference " << bestIndex + 1 << " (" << o.referencePaths[bestIndex] << ")\n";
    std::cout << "offset:          " << d.offset << " samples (test[n + " << d.offset << "] = reference[n])\n";
    std::cout << "compared:        " << d.comparedSamples << " samples, " << d.differingSamples << " differ\n";
    std::cout << "max difference:  " << juce::String (d.maxAbs, 10) << " (" << dbText (d.maxAbs)
              << " FS) at channel " << d.worstChannel << ", sample " << d.worstSample << "\n";
    std::cout << "rms difference:  " << dbText (std::sqrt (d.meanSquare())) << " FS\n";
    std::cout << "reference peak:  " << dbText (bestPeak) << " FS\n";

    // Both checks run before returning, so a wrong offset and too large a difference are reported
    // together.
    bool ok = true;
    if (o.expectedOffset && *o.expectedOffset != d.offset)
    {
        std::cout << "FAIL: expected an offset of " << *o.expectedOffset << " samples\n";
        ok = false;
    }
    // Turns the tolerance into an amplitude, so -60 dB allows differences up to 0.001. Without one
    // the bound is 0 and the smallest difference fails.
    const double bound = o.toleranceDb ? std::pow (10.0, *o.toleranceDb / 20.0) : 0.0;
    if (d.maxAbs > bound)
    {
        std::cout << "FAIL: the difference exceeds " << (o.toleranceDb ? dbText (bound) + " FS" : juce::String ("zero")) << "\n";
        ok = false;
    }
    if (ok)
        std::cout << "renders match\n";
    return ok ? 0 : 1;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));
    const auto options = parse (args);
    if (! options)
    {
        printUsage();
        return 2;
    }
    return run (*options);
}
