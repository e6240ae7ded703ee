// q58_render: loads a VST3 bundle through JUCE's hosting, reports what the module shows a host,
// and renders a WAV file through it block by block.

#include "BundleLoader.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <iostream>

namespace
{
// The parameter pairs keep their command-line order and are applied in it, so when an ID is given
// twice the later value wins.
struct Options
{
    juce::String pluginPath, inputPath, outputPath, layoutName;
    int blockSize = 512;
    int prerollSamples = 0;
    double sampleRate = 0.0; // 0: the input file's rate
    bool doublePrecision = true;
    bool infoOnly = false;
    std::vector<std::pair<juce::String, juce::String>> parameters;
};

void printUsage()
{
    std::cerr << "usage: q58_render --plugin BUNDLE [--in IN.wav --out OUT.wav] [--block N] [--rate HZ]\n"
                 "                  [--layout NAME] [--precision 32|64] [--param ID=VALUE ...] [--preroll N] [--info]\n"
                 "--preroll N feeds N samples of silence before the file, as a host's pre-roll does, and drops\n"
                 "their output.\n"
                 "layouts: mono stereo lcr quad 5.1 7.1 5.1.2 5.1.4 7.1.2 7.1.4 9.1.6\n";
}

// A given name decides alone, and an unknown one yields nothing rather than the fallback. Without
// a name only mono and stereo are inferred; a six-channel file, for example, needs --layout.
std::optional<juce::AudioChannelSet> layoutFor (const juce::String& name, int fallbackChannels)
{
    if (name.isNotEmpty())
        return BundleLoader::layoutFromName (name);
    if (fallbackChannels == 1)
        return juce::AudioChannelSet::mono();
    if (fallbackChannels == 2)
        return juce::AudioChannelSet::stereo();
    return std::nullopt;
}

// Returns nothing for an unknown option, a parameter without "=" or a combination that cannot run,
// and the caller then prints the usage.
std::optional<Options> parse (const juce::StringArray& args)
{
    Options o;
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& a = args[i];
        // Captures the index by reference, so taking a value also steps over it. At the end of the
        // list it gives an empty string: a trailing --block becomes 0 and is refused by the check
        // after the loop.
        auto next = [&]() -> juce::String { return i + 1 < args.size() ? args[++i] : juce::String(); };
        if (a == "--plugin") o.pluginPath = next();
        else if (a == "--in") o.inputPath = next();
        else if (a == "--out") o.outputPath = next();
        else if (a == "--block") o.blockSize = next().getIntValue();
        else if (a == "--rate") o.sampleRate = next().getDoubleValue();
        else if (a == "--layout") o.layoutName = next();
        else if (a == "--precision") o.doublePrecision = next() != "32";
        else if (a == "--preroll") o.prerollSamples = next().getIntValue();
        else if (a == "--info") o.infoOnly = true;
        else if (a == "--param")
        {
            const auto p = next();
            if (! p.contains ("="))
                return std::nullopt;
            // Splits at the first "=", so the value may contain more of them: "a=b=c" sets a to
            // "b=c".
            o.parameters.emplace_back (p.upToFirstOccurrenceOf ("=", false, false),
                                       p.fromFirstOccurrenceOf ("=", false, false));
        }
        else return std::nullopt;
    }
    if (o.pluginPath.isEmpty() || o.blockSize < 1 || o.prerollSamples < 0)
        return std::nullopt;
    // With --info nothing is read or written, so the plug-in path is enough.
    if (! o.infoOnly && (o.inputPath.isEmpty() || o.outputPath.isEmpty()))
        return std::nullopt;
    return o;
}

// The largest absolute sample over all channels, as a linear value; 0 for a buffer without
// samples.
double peakOf (const juce::AudioBuffer<float>& buffer)
{
    double peak = 0.0;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        peak = std::max (peak, (double) buffer.getMagnitude (ch, 0, buffer.getNumSamples()));
    return peak;
}

// Zero is handled apart because its logarithm is not finite. An amplitude of 0.5 gives -6.02 dBFS.
juce::String dbText (double amplitude)
{
    return amplitude > 0.0 ? juce::String (20.0 * std::log10 (amplitude), 2) + " dBFS" : juce::String ("-inf dBFS");
}

// Processes in place: each block is copied out, converted to the sample type, processed and
// written back over its own input. The type also selects which processBlock overload is called.
template <typename Sample>
void render (juce::AudioPluginInstance& plugin, juce::AudioBuffer<float>& audio, int blockSize)
{
    const int channels = audio.getNumChannels();
    juce::AudioBuffer<Sample> block (channels, blockSize);
    juce::MidiBuffer midi;
    for (int start = 0; start < audio.getNumSamples(); start += blockSize)
    {
        // The last block may be shorter: 1000 samples in blocks of 512 run as 512 and 488. The
        // buffer is resized to match so the module sees the true count, and the last argument lets
        // it keep its memory.
        const int n = std::min (blockSize, audio.getNumSamples() - start);
        block.setSize (channels, n, false, false, true);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < n; ++i)
                block.setSample (ch, i, (Sample) audio.getSample (ch, start + i));
        plugin.processBlock (block, midi);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < n; ++i)
                audio.setSample (ch, start + i, (float) block.getSample (ch, i));
    }
}

// Everything that can be refused is checked before rendering begins, and each refusal prints a
// message and returns 2. The module is configured in the order layout, parameters, precision,
// prepareToPlay.
int run (const Options& o)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    juce::AudioBuffer<float> audio;
    // 48000 remains when neither --rate nor a file supplies a rate. A given --rate replaces the
    // file's rate without resampling the samples.
    double rate = o.sampleRate > 0.0 ? o.sampleRate : 48000.0;
    unsigned int bitsPerSample = 24;
    if (! o.infoOnly)
    {
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (juce::File (o.inputPath)));
        if (reader == nullptr)
        {
            std::cerr << "q58_render: cannot read " << o.inputPath << "\n";
            return 2;
        }
        if (o.sampleRate <= 0.0)
            rate = reader->sampleRate;
        // The output takes the input's bit depth but at least 16, so an 8-bit file is written with
        // 16.
        bitsPerSample = std::max (16u, reader->bitsPerSample);
        audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&audio, 0, (int) reader->lengthInSamples, 0, true, true);
    }

    // Without a file, two channels are assumed so that a bare --info run asks for stereo. A named
    // layout of another size is accepted there, since no audio has to match it.
    const int fileChannels = o.infoOnly ? 2 : audio.getNumChannels();
    const auto layout = layoutFor (o.layoutName, fileChannels);
    if (! layout || (! o.infoOnly && layout->size() != fileChannels))
    {
        std::cerr << "q58_render: the layout does not match the input's " << fileChannels << " channels\n";
        return 2;
    }

    auto loaded = BundleLoader::load (o.pluginPath, rate, o.blockSize);
    if (loaded.instance == nullptr)
    {
        std::cerr << "q58_render: " << loaded.error << "\n";
        return 2;
    }
    auto& plugin = loaded.instance;

    // Has to come before prepareToPlay, which sets the module up for the channels it will receive.
    if (! BundleLoader::setMainLayout (*plugin, *layout))
    {
        std::cerr << "q58_render: the module refuses the layout " << layout->getDescription() << "\n";
        return 2;
    }

    for (const auto& [id, value] : o.parameters)
    {
        auto* p = BundleLoader::findParameter (*plugin, id);
        if (p == nullptr)
        {
            std::cerr << "q58_render: no parameter " << id << "\n";
            return 2;
        }
        // The module itself turns the text into the normalised 0 to 1 value that the setter
        // expects, so values are typed as the module displays them.
        p->setValueNotifyingHost (p->getValueForText (value));
    }

    // Double precision is a wish: a module without support is run in single, and the report prints
    // the one in use. The choice must be made before prepareToPlay.
    const bool useDouble = o.doublePrecision && plugin->supportsDoublePrecisionProcessing();
    plugin->setProcessingPrecision (useDouble ? juce::AudioProcessor::doublePrecision
                                              : juce::AudioProcessor::singlePrecision);
    // The block size is the largest the module must expect; render passes that many samples or
    // fewer.
    plugin->prepareToPlay (rate, o.blockSize);

    std::cout << "module:     " << plugin->getName() << " (" << loaded.description.manufacturerName << ", "
              << loaded.description.version << ", " << loaded.description.category << ")\n";
    std::cout << "layout:     " << layout->getDescription() << ", " << rate << " Hz, blocks of "
              << o.blockSize << ", " << (useDouble ? "64" : "32") << "-bit\n";
    std::cout << "latency:    " << plugin->getLatencySamples() << " samples\n";
    std::cout << "parameters: " << plugin->getParameters().size() << "\n";
    for (auto* p : plugin->getParameters())
        std::cout << "  " << p->getName (64) << " = " << p->getCurrentValueAsText()
                  << (p->isAutomatable() ? "" : " (read-only)") << "\n";

    if (o.infoOnly)
    {
        plugin->releaseResources();
        return 0;
    }

    // Measured now because rendering overwrites the buffer. The pre-roll silence would not change
    // the peak.
    const double inputPeak = peakOf (audio);
    if (o.prerollSamples > 0)
    {
        // The file is moved behind the silence: a pre-roll of 1000 and a file of 48000 samples
        // make 49000, with the file starting at index 1000.
        juce::AudioBuffer<float> padded (audio.getNumChannels(), o.prerollSamples + audio.getNumSamples());
        padded.clear();
        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
            padded.copyFrom (ch, o.prerollSamples, audio, ch, 0, audio.getNumSamples());
        audio = std::move (padded);
    }
    if (useDouble)
        render<double> (*plugin, audio, o.blockSize);
    else
        render<float> (*plugin, audio, o.blockSize);
    plugin->releaseResources();
    if (o.prerollSamples > 0)
    {
        // Cuts the same number of samples from the front, which restores the file's length. The
        // latency printed above is not compensated.
        juce::AudioBuffer<float> trimmed (audio.getNumChannels(), audio.getNumSamples() - o.prerollSamples);
        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
            trimmed.copyFrom (ch, 0, audio, ch, o.prerollSamples, trimmed.getNumSamples());
        audio = std::move (trimmed);
    }
    const double outputPeak = peakOf (audio);

    juce::File outFile (o.outputPath);
    // An output stream on an existing file would continue at its end, so the old file has to go
    // first.
    outFile.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (outFile), rate, (unsigned int) audio.getNumChannels(),
                             (int) bitsPerSample, {}, 0));
    if (writer == nullptr || ! writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()))
    {
        std::cerr << "q58_render: cannot write " << o.outputPath << "\n";
        return 2;
    }

    std::cout << "input peak:  " << dbText (inputPeak) << "\n";
    std::cout << "output peak: " << dbText (outputPeak) << "\n";
    std::cout << "rendered:    " << audio.getNumSamples() << " samples to " << o.outputPath << "\n";
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    // Created first and destroyed last, because JUCE's plug-in hosting needs the message manager.
    // The plug-in lives inside run and is gone before this object is.
    const juce::ScopedJuceInitialiser_GUI juce;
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
