#include "fuzz/FuzzSupport.h"

#include "engine/ParameterIds.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace FuzzSupport
{
namespace
{
juce::File home;

void removeHome()
{
    if (home != juce::File())
        home.deleteRecursively();
}
} // namespace

void initialiseProcess()
{
    static bool done = false;
    if (done)
        return;
    done = true;

    // Every processor writes its Default preset below HOME. libFuzzer ends without exit
    // handlers after a crash or its time limit, so scripts/test-sanitizers points TMPDIR at a
    // folder it removes itself.
    const char* tmp = std::getenv ("TMPDIR");
    std::string pattern = std::string (tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/q58-fuzz-home-XXXXXX";
    if (mkdtemp (pattern.data()) == nullptr)
    {
        std::fprintf (stderr, "fuzz: no temporary folder below %s\n", pattern.c_str());
        std::abort();
    }
    const juce::String path (pattern);
    setenv ("HOME", pattern.c_str(), 1);
    setenv ("XDG_CONFIG_HOME", (path + "/.config").toRawUTF8(), 1);
    setenv ("XDG_DATA_HOME", (path + "/.local/share").toRawUTF8(), 1);
    setenv ("XDG_CACHE_HOME", (path + "/.cache").toRawUTF8(), 1);
    home = juce::File (path);
    std::atexit (removeHome);

    // Never shut down: a fuzz run ends in exit(), whose handlers run after JUCE's own
    // function-local lists are gone, so a shutdown there would walk freed memory.
    static const auto* juce = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (juce);

    // JUCE's timer thread lives while any timer object does, and each processor owns timers: one
    // idle timer object for the whole run keeps every input from starting and joining a thread.
    struct IdleTimer final : juce::Timer
    {
        void timerCallback() override {}
    };
    static const auto* idleTimer = new IdleTimer();
    juce::ignoreUnused (idleTimer);
}

juce::File temporaryHome()
{
    return home;
}

juce::File presetsRoot()
{
    return home.getChildFile ("Documents/Fennoq Trevane/Q58 Dravo/Presets");
}

std::unique_ptr<PluginProcessor> makeProcessor()
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
    auto processor = std::make_unique<PluginProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return processor;
}

std::unique_ptr<PluginProcessor> makePreparedProcessor (int blockSize)
{
    auto processor = makeProcessor();
    processor->setPlayConfigDetails (2, 2, 48000.0, blockSize);
    processor->prepareToPlay (48000.0, blockSize);
    return processor;
}

void fail (const char* where, const juce::String& what)
{
    std::fprintf (stderr, "fuzz check failed in %s: %s\n", where, what.toRawUTF8());
    std::fflush (stderr);
    std::abort();
}

void checkParameters (PluginProcessor& processor, const char* where)
{
    for (auto* parameter : processor.getParameters())
    {
        const auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr)
            fail (where, "a parameter without a range");

        const auto id = ranged->getParameterID();
        const float normalised = parameter->getValue();
        if (! std::isfinite (normalised) || normalised < 0.0f || normalised > 1.0f)
            fail (where, id + " normalised " + juce::String (normalised));

        const auto& range = ranged->getNormalisableRange();
        const float plain = ranged->convertFrom0to1 (normalised);
        if (! std::isfinite (plain) || plain < range.start || plain > range.end)
            fail (where, id + " plain " + juce::String (plain));

        if (const auto* mirror = processor.valueTreeState.getRawParameterValue (id))
        {
            const float stored = mirror->load();
            if (! std::isfinite (stored) || stored < range.start || stored > range.end)
                fail (where, id + " value-tree mirror " + juce::String (stored));
        }
    }
}

void processAndCheck (PluginProcessor& processor, const char* where)
{
    const int blockSize = processor.getBlockSize() > 0 ? processor.getBlockSize() : 64;
    juce::AudioBuffer<double> buffer (2, blockSize);
    juce::MidiBuffer midi;
    std::mt19937 random (58);
    std::uniform_real_distribution<double> uniform (-1.0, 1.0);

    for (int block = 0; block < 4; ++block)
    {
        // The third block is a burst far over full scale, so Grip and the ceiling have work.
        const double amplitude = block == 2 ? 8.0 : 0.3;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (ch, i, amplitude * uniform (random));

        processor.processBlock (buffer, midi);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                if (! std::isfinite (buffer.getSample (ch, i)))
                    fail (where, "output sample " + juce::String (i) + " of channel " + juce::String (ch)
                                     + " in block " + juce::String (block) + " is not finite");
    }
}

void checkFilesStayInOwnFolders (const char* where)
{
    const juce::File owned[] = { home.getChildFile ("Documents/Fennoq Trevane"), home.getChildFile (".config"),
                                 home.getChildFile (".local/share"), home.getChildFile (".cache") };

    for (const auto& file : home.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no))
    {
        bool inside = false;
        for (const auto& folder : owned)
            inside = inside || file.isAChildOf (folder);
        if (! inside)
            fail (where, "file written outside the plug-in's folders: " + file.getFullPathName());
    }
}

juce::MemoryBlock stateOf (PluginProcessor& processor)
{
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    return blob;
}
} // namespace FuzzSupport
