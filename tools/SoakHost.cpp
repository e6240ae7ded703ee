// q58_soak: drives a built VST3 bundle the way busy hosts do, faster than real time, and fails on
// the first non-finite or absurd output sample, on a crash, or on a state that does not come back.
//
// The audio thread (a worker here) re-prepares the module at random rates, layouts, precisions and
// maximum block sizes, runs random block sizes (1 sample up to four times the prepared maximum),
// automates every parameter between blocks and, by splitting a host block, within it, toggles the
// transport and host-side bypass, and feeds programme material with bursts of garbage. The message
// thread meanwhile sets parameters, autosaves the state and recalls it, as a host's editor and
// session code would. At the end the state is saved and restored into a fresh instance.

#include "BundleLoader.h"
#include "SoakProgramme.h"
#include "engine/ParameterIds.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <iostream>
#include <map>
#include <unistd.h>

namespace
{
// Settings of one run. SoakDriver keeps a reference to this object, so it has to outlive the
// driver. The seed feeds three separate generators: the driver's, the programme's and the message
// thread's.
struct Options
{
    juce::String pluginPath;
    double seconds = 60.0;
    juce::int64 seed = 1;
    double maxAbs = 1000.0;
    bool messageThreadActivity = true;
    bool beyondMaximum = false;
};

void printUsage()
{
    std::cerr << "usage: q58_soak --plugin BUNDLE [--seconds N] [--seed S] [--max-abs A] [--no-message-thread]\n"
                 "                [--beyond-maximum]\n"
                 "  --seconds N          seconds of audio to run in total (default 60)\n"
                 "  --seed S             random seed; the audio thread's run is reproducible from it (default 1)\n"
                 "  --max-abs A          fail on any output magnitude above A (default 1000)\n"
                 "  --no-message-thread  no parameter changes, autosaves or recalls from the message thread\n"
                 "  --beyond-maximum     also send blocks longer than the maximum given to prepareToPlay; VST3\n"
                 "                       forbids it; the module then processes them in pieces\n";
}

std::optional<Options> parse (const juce::StringArray& args)
{
    Options o;
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& a = args[i];
        auto next = [&]() -> juce::String { return i + 1 < args.size() ? args[++i] : juce::String(); };
        if (a == "--plugin") o.pluginPath = next();
        else if (a == "--seconds") o.seconds = next().getDoubleValue();
        else if (a == "--seed") o.seed = next().getLargeIntValue();
        else if (a == "--max-abs") o.maxAbs = next().getDoubleValue();
        else if (a == "--no-message-thread") o.messageThreadActivity = false;
        else if (a == "--beyond-maximum") o.beyondMaximum = true;
        else return std::nullopt;
    }
    // Written as negated comparisons so that a NaN is refused too. A positive duration also means
    // the driver prepares the module at least once before finish() uses it.
    if (o.pluginPath.isEmpty() || ! (o.seconds > 0.0) || ! (o.maxAbs > 0.0))
        return std::nullopt;
    return o;
}

//==================================================================================================
// What a crash report can say: written before each phase, read only by the signal handler.
char crashContext[512] = "loading the module";
// Number of the host block being processed, stored before the module is called. It is atomic
// because the handler may run on a different thread from the one that stored it.
std::atomic<long long> crashBlock { 0 };

// Uses write() rather than a stream because it is called from a signal handler, where allocating
// or taking a lock could hang if the crash happened inside the allocator or a stream.
void writeText (const char* text)
{
    auto unused = ::write (STDERR_FILENO, text, std::strlen (text));
    juce::ignoreUnused (unused);
}

void onFatalSignal (int signalNumber)
{
    char digits[32];
    // Formats a non-negative number without allocating. Digits come out lowest first and are then
    // turned round: 139 is collected as 9, 3, 1 and returned as "139". The do-while gives 0 one
    // digit. The result lives in the shared digits buffer, so it must be written out before the
    // next call.
    auto number = [&digits] (long long value) {
        char reversed[32];
        int n = 0;
        do
        {
            reversed[n++] = (char) ('0' + value % 10);
            value /= 10;
        } while (value > 0 && n < 31);
        for (int i = 0; i < n; ++i)
            digits[i] = reversed[n - 1 - i];
        digits[n] = 0;
        return digits;
    };
    writeText ("\nq58_soak: FAIL: crashed with signal ");
    writeText (number (signalNumber));
    writeText (" while ");
    writeText (crashContext);
    writeText (", host block ");
    writeText (number (crashBlock.load()));
    writeText ("\n");
    // With the default action back in place, raising the signal again ends the process by that
    // same signal, so the caller sees a crash and this handler is not entered a second time.
    std::signal (signalNumber, SIG_DFL);
    std::raise (signalNumber);
}

void setCrashContext (const juce::String& text)
{
    // Text longer than the buffer is cut to fit, terminator included. Building the text happens
    // here, ahead of the risky phase, so that the handler has only finished characters to write.
    text.copyToUTF8 (crashContext, sizeof (crashContext));
}

//==================================================================================================
// Runs a function on the message thread and waits for it, as a host's audio engine waits for its
// GUI thread to reconfigure a plug-in.
void runOnMessageThread (std::function<void()> function)
{
    // The lambda captures this event and the function by reference, which works because wait()
    // keeps this frame alive until the lambda has signalled. Calling this on the message thread
    // would block for good, as would calling it once the dispatch loop has stopped; the driver
    // stops that loop only after its last call.
    juce::WaitableEvent done;
    juce::MessageManager::callAsync ([&] {
        function();
        done.signal();
    });
    done.wait();
}

// A transport that the audio thread moves between blocks.
class SoakPlayHead final : public juce::AudioPlayHead
{
public:
    // Derives all positions from the sample counter. At 48000 Hz and 120 bpm, 48000 samples are 1
    // second and 2 quarter notes. The counter survives a change of rate, so the same count then
    // stands for a different time: 96000 samples are 2 seconds at 48000 Hz but 1 second at 96000
    // Hz.
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (playing);
        info.setTimeInSamples (timeInSamples);
        info.setTimeInSeconds ((double) timeInSamples / sampleRate);
        info.setBpm (bpm);
        info.setTimeSignature (TimeSignature { 4, 4 });
        info.setPpqPosition ((double) timeInSamples / sampleRate * bpm / 60.0);
        return info;
    }

    bool playing = false;
    juce::int64 timeInSamples = 0;
    double sampleRate = 48000.0;
    double bpm = 120.0;
};

//==================================================================================================
struct Statistics
{
    // Counters filled by the driver's thread and printed by the main thread after that thread has
    // ended, so they need no lock. The atomic members make the struct non-copyable; it is shared
    // by reference.
    double audioSeconds = 0.0;
    long long sampleFrames = 0;
    // One host block can cause several module calls, when it is split, and calls without samples
    // are included in moduleCalls as well. The quiet blocks of finish() are in neither count.
    long long hostBlocks = 0, moduleCalls = 0, emptyCalls = 0;
    long long blocksAboveMaximum = 0, blocksOfAtMost16 = 0;
    // Starts at the largest int so that the first block processed replaces it.
    int smallestBlock = std::numeric_limits<int>::max(), largestBlock = 0;
    int preparations = 0, preparationsAt32 = 0, preparationsAt64 = 0, offlinePreparations = 0;
    std::map<juce::String, int> layoutVisits;
    std::map<int, int> rateVisits;
    std::map<int, int> maximumBlockVisits;
    long long parameterChanges = 0, splitPoints = 0, ramps = 0;
    long long bypassToggles = 0, matchToggles = 0, hostBypassToggles = 0, transportToggles = 0;
    // Processed peaks above the block's input, on LFE channels (only the clipper holds them) and
    // on the others.
    double largestOutput = 0.0, largestAboveInputLfe = 0.0, largestAboveInputOther = 0.0;

    // Message thread.
    std::atomic<long long> messageThreadChanges { 0 }, autosaves { 0 }, recalls { 0 };
};

// What the test needs to know about one plug-in parameter. The pointer belongs to the plug-in
// instance, so an entry must not outlive it. Entries keep the order of the plug-in's own list,
// which compareRestoredState() relies on to pair them with a fresh instance by index.
struct HostedParameter
{
    juce::AudioProcessorParameter* parameter = nullptr;
    juce::String name;
    bool isSwitch = false;
    bool automatable = true;
    bool isBypass = false; // the host's bypass parameter
    bool isMatch = false;  // the equal-loudness comparison switch
};

// The message thread's side: parameter edits, autosaves and preset recalls at random moments.
class MessageThreadActivity final : private juce::Timer
{
public:
    MessageThreadActivity (juce::AudioPluginInstance& pluginToUse, const std::vector<HostedParameter>& parametersToUse,
                           Statistics& statisticsToUse, juce::int64 seed)
        : plugin (pluginToUse), parameters (parametersToUse), statistics (statisticsToUse), random (seed)
    {
    }

    void start() { startTimer (20); }
    void stop() { stopTimer(); }

private:
    void timerCallback() override
    {
        // One draw picks the action: half of the ticks try a parameter edit, 6 percent save the
        // state, 0.5 percent recall the last save, and the rest do nothing. A recall drawn before
        // the first save does nothing either.
        const double pick = random.nextDouble();
        if (pick < 0.5)
        {
            const auto& p = parameters[(size_t) random.nextInt ((int) parameters.size())];
            if (p.automatable)
            {
                // The driver is not told of this edit. Its lastSet keeps the value it sent itself,
                // so a ramp on the same parameter goes on from there and the two threads compete,
                // as an editor and an automation lane do.
                p.parameter->setValue (p.isSwitch ? (p.parameter->getValue() > 0.5f ? 0.0f : 1.0f) : random.nextFloat());
                ++statistics.messageThreadChanges;
            }
        }
        else if (pick < 0.56)
        {
            plugin.getStateInformation (lastSaved);
            ++statistics.autosaves;
        }
        else if (pick < 0.565 && lastSaved.getSize() > 0)
        {
            plugin.setStateInformation (lastSaved.getData(), (int) lastSaved.getSize());
            ++statistics.recalls;
        }
        // Restarts the timer with a new interval of 5 to 60 ms, so the edits do not settle into a
        // fixed rhythm against the audio thread.
        startTimer (5 + random.nextInt (56));
    }

    juce::AudioPluginInstance& plugin;
    const std::vector<HostedParameter>& parameters;
    Statistics& statistics;
    juce::Random random;
    juce::MemoryBlock lastSaved;
};

//==================================================================================================
// A shuffled deck: every entry comes round once before any comes round again.
class Deck
{
public:
    Deck (int size, juce::Random& randomToUse) : count (size), random (randomToUse) {}

    // Refills and shuffles when the deck is empty, then deals from the back. The last entry of one
    // round may also be the first of the next. The size must be at least 1, or there would be
    // nothing to deal; run() stops early when no layout was accepted.
    int next()
    {
        if (order.empty())
        {
            for (int i = 0; i < count; ++i)
                order.push_back (i);
            // Fisher-Yates shuffle: position i swaps with a random position from 0 to i, itself
            // included, which makes each order equally likely.
            for (int i = count - 1; i > 0; --i)
                std::swap (order[(size_t) i], order[(size_t) random.nextInt (i + 1)]);
        }
        const int value = order.back();
        order.pop_back();
        return value;
    }

private:
    int count;
    juce::Random& random;
    std::vector<int> order;
};

// The audio side of the test, on its own thread. runSoak() alternates prepare() and runSegment()
// until enough audio has passed, then finish() checks the state. Work a host does on its message
// thread goes through runOnMessageThread(), so the main thread must be running its dispatch loop
// meanwhile.
class SoakDriver final : public juce::Thread
{
public:
    SoakDriver (const Options& optionsToUse, juce::AudioPluginInstance& pluginToUse,
                const juce::PluginDescription& descriptionToUse, std::vector<BundleLoader::NamedLayout> layoutsToUse,
                std::vector<HostedParameter> parametersToUse, Statistics& statisticsToUse,
                MessageThreadActivity* activityToUse)
        : juce::Thread ("q58_soak audio"), options (optionsToUse), plugin (pluginToUse),
          description (descriptionToUse), layouts (std::move (layoutsToUse)), parameters (std::move (parametersToUse)),
          statistics (statisticsToUse), activity (activityToUse), random (optionsToUse.seed),
          programme (optionsToUse.seed * 7919 + 17)
    {
        // Ramps, nudges and switch flips start from the last value sent, so the record begins with
        // the values the module has now. lastSet and ramps share the index of parameters and must
        // keep its size.
        for (const auto& p : parameters)
            lastSet.push_back (p.parameter->getValue());
        ramps.resize (parameters.size());
    }

    const SoakProgramme& getProgramme() const noexcept { return programme; }

    // An empty text means no failure so far; setting it ends the loops that test it. The main
    // thread reads both texts after this thread has ended.
    juce::String failure;
    juce::String finalReport;

private:
    static constexpr std::array<double, 5> rates { 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 };
    static constexpr std::array<int, 12> maximumBlocks { 16, 32, 64, 128, 256, 441, 480, 512, 1000, 1024, 2048, 4096 };

    // Processed output: at most a 0 dBFS ceiling, +6 dB of Trim and the down-sampling chain's
    // worst case on a clipped 8x signal (the sum of the magnitudes of its cascaded taps, 2.553 or
    // +8.1 dB), so 5.1. Bypassed output is the input, at most turned down by Match. A sample above
    // the larger of the two is not a level any setting can produce.
    static constexpr double processedLimit = 5.2;

    struct Ramp
    {
        int blocksLeft = 0;
        float step = 0.0f;
    };

    void run() override
    {
        runSoak();
        // Releases the main thread from runDispatchLoop(). It sits here, after runSoak() has
        // returned by whichever path, because an exit that skipped it would leave the program
        // waiting for ever.
        juce::MessageManager::getInstance()->stopDispatchLoop();
    }

    void runSoak()
    {
        // Layouts and rates are dealt from decks so that a run covers them evenly, while block
        // sizes and precision are drawn freely. All of them use the one generator, so adding or
        // moving a draw changes the whole run for a given seed.
        Deck layoutDeck ((int) layouts.size(), random);
        Deck rateDeck ((int) rates.size(), random);
        const bool canDouble = plugin.supportsDoublePrecisionProcessing();
        // Reports come at least 60 seconds of audio apart: a run of 3600 seconds reports each 360,
        // and the default run of 60 prints none.
        const double progressInterval = std::max (60.0, options.seconds / 10.0);
        double nextProgressReport = progressInterval;

        while (statistics.audioSeconds < options.seconds && failure.isEmpty())
        {
            const auto& layout = layouts[(size_t) layoutDeck.next()];
            const double rate = rates[(size_t) rateDeck.next()];
            const int maximumBlock = maximumBlocks[(size_t) random.nextInt ((int) maximumBlocks.size())];
            const bool useDouble = canDouble && random.nextBool();
            if (! prepare (layout, rate, maximumBlock, useDouble))
                return;

            // Heavy configurations get shorter stretches, so that a short run still visits many.
            const double cost = (double) layout.set.size() * rate / (2.0 * 48000.0);
            // Between 1 and 8 seconds of audio, before the cost is taken into account.
            const double stretch = random.nextDouble() * 7.0 + 1.0;
            // Cost is 1 for stereo at 48000 Hz. Six channels at that rate cost 3, so a stretch of
            // 6 seconds becomes 2; the factor stops at 0.1 however heavy the setup. The extra 0.01
            // second carries the final stretch past the target, so rounding down to whole samples
            // cannot leave a tiny remainder to prepare for.
            const double seconds = std::min (stretch * juce::jlimit (0.1, 1.0, 1.0 / cost),
                                             options.seconds - statistics.audioSeconds + 0.01);
            const auto samples = (juce::int64) std::max (1.0, seconds * rate);

            if (useDouble)
                runSegment<double> (layout, rate, maximumBlock, samples);
            else
                runSegment<float> (layout, rate, maximumBlock, samples);

            // Long runs say how far they are.
            if (statistics.audioSeconds >= nextProgressReport && statistics.audioSeconds < options.seconds)
            {
                std::cout << "  " << juce::roundToInt (statistics.audioSeconds) << " s of audio, "
                          << statistics.hostBlocks << " blocks, " << statistics.preparations << " preparations"
                          << std::endl;
                nextProgressReport += progressInterval;
            }
        }

        if (failure.isEmpty())
            finish();
    }

    // Reconfigures the module on the message thread while this thread waits, checks that it took
    // the layout, and then sets up the driver's own state to match. A false return comes with
    // failure set, so the caller can simply leave.
    bool prepare (const BundleLoader::NamedLayout& layout, double rate, int maximumBlock, bool useDouble)
    {
        setCrashContext ("re-preparing for " + layout.name + " at " + juce::String (rate) + " Hz, "
                         + juce::String (maximumBlock) + " samples, " + (useDouble ? "64" : "32") + "-bit");
        bool accepted = true;
        const bool offline = random.nextDouble() < 0.2;
        // The module may stay active only if neither the layout nor the precision changes.
        // Otherwise the release below is compulsory, since both have to be set on a released
        // module.
        const bool mayStayActive = plugin.getChannelLayoutOfBus (true, 0) == layout.set
                                && plugin.isUsingDoublePrecision() == useDouble;
        // The lambda draws from random on the message thread. That does not race with this thread,
        // which is blocked until the lambda is done.
        runOnMessageThread ([&] {
            // Hosts release first; some call prepareToPlay again on a running module when only the
            // rate or block size changes.
            if (! mayStayActive || random.nextDouble() < 0.9)
            {
                // The order matters: release, then layout and precision, then prepareToPlay, which
                // sizes the module for whatever has been set by then.
                plugin.releaseResources();
                accepted = BundleLoader::setMainLayout (plugin, layout.set);
            }
            plugin.setProcessingPrecision (useDouble ? juce::AudioProcessor::doublePrecision
                                                     : juce::AudioProcessor::singlePrecision);
            // A fifth of the time the host renders offline (bounce, freeze).
            plugin.setNonRealtime (offline);
            plugin.prepareToPlay (rate, maximumBlock);
        });
        if (! accepted)
        {
            failure = "the module refused the layout " + layout.name + ", which it accepted before";
            return false;
        }
        // A layout can be reported as accepted and still leave other channel counts behind. The
        // buffers of runSegment() have exactly the layout's channels, so a module expecting more
        // would reach past them.
        if (plugin.getTotalNumInputChannels() != layout.set.size() || plugin.getTotalNumOutputChannels() != layout.set.size())
        {
            failure = "after preparing " + layout.name + " the module has " + juce::String (plugin.getTotalNumInputChannels())
                    + " inputs and " + juce::String (plugin.getTotalNumOutputChannels()) + " outputs";
            return false;
        }

        ++statistics.preparations;
        ++(useDouble ? statistics.preparationsAt64 : statistics.preparationsAt32);
        if (offline)
            ++statistics.offlinePreparations;
        ++statistics.layoutVisits[layout.name];
        ++statistics.rateVisits[(int) rate];
        ++statistics.maximumBlockVisits[maximumBlock];

        currentMaximumBlock = maximumBlock;
        // The full maximum, a half or a quarter of it, fixed until the next preparation: for 512
        // that is 512, 256 or 128.
        usualBlock = std::max (1, maximumBlock >> random.nextInt (3));
        playHead.sampleRate = rate;
        playHead.bpm = 60.0 + random.nextInt (120);
        plugin.setPlayHead (&playHead);
        programme.prepare (rate, layout.set.size());
        // No earlier block counts towards the output bound after a new preparation; the first one
        // is judged by its own input.
        previousInputPeak = 0.0;
        return true;
    }

    // Sizes as hosts send them: the announced maximum, the host's usual buffer, anything below,
    // single samples, and on request more than was announced.
    int chooseBlockSize (int maximumBlock)
    {
        // Shares of the sizes: 35 percent the maximum, 15 the usual block, 25 anything up to the
        // maximum, 10 at most 16 samples, 5 just below the maximum and the last 10 beyond it if
        // allowed. For 512, just below means 508 to 511 and beyond means 513 to 2048. The result
        // is at least 1, which keeps the loop in runSegment() moving.
        const double pick = random.nextDouble();
        if (pick < 0.35) return maximumBlock;
        if (pick < 0.5) return usualBlock;
        if (pick < 0.75) return 1 + random.nextInt (maximumBlock);
        if (pick < 0.85) return 1 + random.nextInt (std::min (16, maximumBlock));
        if (pick < 0.9) return std::max (1, maximumBlock - 1 - random.nextInt (4));
        if (options.beyondMaximum) return maximumBlock + 1 + random.nextInt (3 * maximumBlock);
        return 1 + random.nextInt (maximumBlock);
    }

    // The one way the driver changes a parameter while audio runs, so that lastSet and the
    // counters stay in step with what was sent.
    void setParameter (size_t index, float value)
    {
        auto& p = parameters[index];
        // Ramps and nudges may step past either end of the range, so the value is limited before
        // it is sent and remembered.
        value = juce::jlimit (0.0f, 1.0f, value);
        // Counts a toggle only when the value crosses 0.5, compared with what the driver last
        // sent, not with an edit made by the message thread.
        if (p.isSwitch && ((lastSet[index] > 0.5f) != (value > 0.5f)))
        {
            if (p.isBypass) ++statistics.bypassToggles;
            if (p.isMatch) ++statistics.matchToggles;
        }
        p.parameter->setValue (value);
        lastSet[index] = value;
        ++statistics.parameterChanges;
    }

    // One knob change as automation lanes produce them: jumps, extremes, small nudges.
    void randomChange()
    {
        const auto index = (size_t) random.nextInt ((int) parameters.size());
        const auto& p = parameters[index];
        // A draw that lands on a read-only parameter or a switch is dropped, not repeated, so a
        // call may change nothing. Switches are left to flipSwitches(), which controls how long a
        // state lasts.
        if (! p.automatable || p.isSwitch)
            return;
        const double pick = random.nextDouble();
        if (pick < 0.6) setParameter (index, random.nextFloat());
        else if (pick < 0.8) setParameter (index, random.nextBool() ? 0.0f : 1.0f);
        else setParameter (index, lastSet[index] + (random.nextFloat() - 0.5f) * 0.02f);
    }

    // Switches flip about every second and a half of audio each, so that each state lasts a while
    // (long enough for Match to find its loudness) and yet changes often.
    void flipSwitches (int numSamples, double rate)
    {
        // The chance grows with the block length, which makes the flip rate independent of the
        // block size. At 48000 Hz a block of 480 samples gives 480 / 72000, about 0.0067; at 100
        // such blocks a second that is one flip in 1.5 seconds on average.
        for (size_t i = 0; i < parameters.size(); ++i)
            if (parameters[i].isSwitch && parameters[i].automatable
                && random.nextDouble() < (double) numSamples / (1.5 * rate))
                setParameter (i, lastSet[i] > 0.5f ? 0.0f : 1.0f);
    }

    void automateBeforeBlock (int numSamples, double rate)
    {
        // Ramps advance one step per host block, whatever its size. A step is added to the last
        // value sent, so a jump in the middle of a ramp shifts the rest of it instead of being
        // undone.
        for (size_t i = 0; i < ramps.size(); ++i)
        {
            if (ramps[i].blocksLeft > 0)
            {
                --ramps[i].blocksLeft;
                setParameter (i, lastSet[i] + ramps[i].step);
            }
        }

        if (random.nextDouble() < 0.08)
        {
            const int changes = 1 + random.nextInt (3);
            for (int c = 0; c < changes; ++c)
                randomChange();
        }
        flipSwitches (numSamples, rate);

        if (random.nextDouble() < 0.01)
        {
            const auto index = (size_t) random.nextInt ((int) parameters.size());
            if (parameters[index].automatable && ! parameters[index].isSwitch)
            {
                auto& ramp = ramps[index];
                // A ramp lasts 10 to 199 blocks and starts with the next host block, as this
                // block's steps are already taken. Going from 0.2 to 0.7 in 100 blocks gives a
                // step of 0.005. A new ramp replaces one still running on the same parameter.
                ramp.blocksLeft = 10 + random.nextInt (190);
                ramp.step = (random.nextFloat() - lastSet[index]) / (float) ramp.blocksLeft;
                ++statistics.ramps;
            }
        }
    }

    // Runs one stretch of audio in the sample type the module was prepared for. Each turn fills
    // the buffer with input, automates, lets the module process it in place, and checks the output
    // before the position and counters advance.
    template <typename Sample>
    void runSegment (const BundleLoader::NamedLayout& layout, double rate, int maximumBlock, juce::int64 samples)
    {
        const int channels = layout.set.size();
        // Large enough for the longest block chooseBlockSize() can return, four times the maximum.
        // Allocating once here lets all blocks of the stretch reuse the same memory.
        const int capacity = 4 * maximumBlock + 16;
        juce::AudioBuffer<Sample> work (channels, capacity);
        juce::MidiBuffer midi;

        setCrashContext ("processing " + layout.name + " at " + juce::String (rate) + " Hz, prepared for "
                         + juce::String (maximumBlock) + " samples, " + (std::is_same_v<Sample, double> ? "64" : "32")
                         + "-bit");

        for (juce::int64 done = 0; done < samples && failure.isEmpty();)
        {
            // The last block is cut to what remains, so the stretch ends on the exact sample
            // count.
            const int n = (int) std::min<juce::int64> (chooseBlockSize (maximumBlock), samples - done);
            crashBlock.store (statistics.hostBlocks);

            // The transport starts or stops about every three seconds, the host's own bypass every four.
            if (random.nextDouble() < (double) n / (3.0 * rate))
            {
                playHead.playing = ! playHead.playing;
                ++statistics.transportToggles;
            }
            if (random.nextDouble() < (double) n / (4.0 * rate))
            {
                hostBypassing = ! hostBypassing;
                ++statistics.hostBypassToggles;
            }

            // The input is written into the buffer that the module then overwrites with its
            // output. The input peak is therefore kept in a variable of its own for checkOutput().
            programme.fill (work.getArrayOfWritePointers(), channels, n);
            const double inputPeak = programme.getLastFinitePeak();

            automateBeforeBlock (n, rate);

            // Some hosts hand over parameter changes in a call without samples.
            if (random.nextDouble() < 0.01)
            {
                // Refers to the channels of work but has a length of 0, so the module sees valid
                // channel pointers and nothing to process. The input already in work is left for
                // the real call.
                juce::AudioBuffer<Sample> empty (work.getArrayOfWritePointers(), channels, 0, 0);
                plugin.processBlock (empty, midi);
                ++statistics.emptyCalls;
                ++statistics.moduleCalls;
            }

            // A host that places automation inside its block splits the block there.
            std::array<int, 5> cuts { 0, n, n, n, n };
            // numCuts counts the pieces, and their starts come first in the array. For n = 100
            // with extra cuts at 60 and 20, sorting gives 0, 20, 60, and the closing 100 makes
            // pieces of 20, 40 and 40 samples. Five places hold the start, up to three extra cuts
            // and the end.
            int numCuts = 1;
            if (n > 1 && random.nextDouble() < 0.15)
            {
                const int extra = 1 + random.nextInt (3);
                for (int c = 0; c < extra; ++c)
                    cuts[(size_t) numCuts++] = 1 + random.nextInt (n - 1);
                std::sort (cuts.begin(), cuts.begin() + numCuts);
            }
            cuts[(size_t) numCuts] = n;

            for (int c = 0; c < numCuts; ++c)
            {
                const int start = cuts[(size_t) c];
                const int length = cuts[(size_t) c + 1] - start;
                // Two extra cuts may fall on the same sample, which leaves an empty piece between
                // them.
                if (length <= 0)
                    continue;
                // The first piece is skipped because automateBeforeBlock() has already made the
                // changes that belong to the start of the block.
                if (c > 0)
                {
                    randomChange();
                    flipSwitches (length, rate);
                    ++statistics.splitPoints;
                }
                // Refers to part of work without copying, so the pieces' outputs end up side by
                // side there and can be checked as one block.
                juce::AudioBuffer<Sample> piece (work.getArrayOfWritePointers(), channels, start, length);
                if (hostBypassing)
                    plugin.processBlockBypassed (piece, midi);
                else
                    plugin.processBlock (piece, midi);
                // The same MIDI buffer serves all calls; clearing it keeps events the module may
                // have written from coming back as input.
                midi.clear();
                ++statistics.moduleCalls;
            }

            // The check comes before the counters move, so the block number in a failure text is
            // the one stored in crashBlock, and a failed block is not counted.
            if (! checkOutput (work, channels, n, inputPeak, layout, rate, maximumBlock))
                return;

            // The position moves once per host block, after all its pieces, so the pieces of a
            // split block share the position of its start.
            if (playHead.playing)
                playHead.timeInSamples += n;
            previousInputPeak = inputPeak;
            done += n;
            ++statistics.hostBlocks;
            statistics.sampleFrames += n;
            statistics.audioSeconds += (double) n / rate;
            statistics.smallestBlock = std::min (statistics.smallestBlock, n);
            statistics.largestBlock = std::max (statistics.largestBlock, n);
            if (n > maximumBlock) ++statistics.blocksAboveMaximum;
            if (n <= 16) ++statistics.blocksOfAtMost16;
        }
    }

    template <typename Sample>
    bool checkOutput (const juce::AudioBuffer<Sample>& work, int channels, int n, double inputPeak,
                      const BundleLoader::NamedLayout& layout, double rate, int maximumBlock)
    {
        // Output can still contain input from the block before, so the louder of the two blocks
        // sets the limit for material that passes through unprocessed.
        const double inputBound = std::max (inputPeak, previousInputPeak);
        // An input peak of 0.5 gives a bound of 5.2 times 1.0001, about 5.2005; a burst peaking at
        // 20 raises it to 20.002. The factor leaves room for rounding, and --max-abs caps the
        // result in either case.
        const double bound = std::min (options.maxAbs, std::max (processedLimit, inputBound) * 1.0001);
        double peakLfe = 0.0, peakOther = 0.0;
        for (int ch = 0; ch < channels; ++ch)
        {
            const Sample* x = work.getReadPointer (ch);
            // A reference, so the loop below raises the peak of the group this channel belongs to.
            double& peak = layout.set.getTypeOfChannel (ch) == juce::AudioChannelSet::LFE ? peakLfe : peakOther;
            for (int i = 0; i < n; ++i)
            {
                const double v = (double) x[i];
                if (std::isfinite (v) && std::abs (v) <= bound)
                {
                    peak = std::max (peak, std::abs (v));
                    continue;
                }
                // The first bad sample ends the check, and its text gathers what is needed to find
                // the block again: position, configuration, input material and parameter values.
                failure = juce::String (std::isfinite (v) ? "output beyond every legitimate level" : "non-finite output")
                        + ": sample " + juce::String (i) + " of channel " + juce::String (ch) + " is " + juce::String (v, 6)
                        + " (bound " + juce::String (bound, 3) + ", input peak " + juce::String (inputBound, 3) + ") in host block "
                        + juce::String (statistics.hostBlocks) + " of " + juce::String (n) + " samples; " + layout.name + " at "
                        + juce::String (rate) + " Hz, prepared for " + juce::String (maximumBlock) + ", "
                        + (std::is_same_v<Sample, double> ? "64" : "32") + "-bit, input " + programme.describeMaterial()
                        + ", parameters " + describeParameters() + (hostBypassing ? ", host bypass" : "");
                return false;
            }
        }
        statistics.largestOutput = std::max ({ statistics.largestOutput, peakLfe, peakOther });
        // Peaks are recorded only where they exceed the input, and separately for LFE channels, so
        // the summary shows how far processing raised the level in each group.
        if (peakLfe > inputBound)
            statistics.largestAboveInputLfe = std::max (statistics.largestAboveInputLfe, peakLfe);
        if (peakOther > inputBound)
            statistics.largestAboveInputOther = std::max (statistics.largestAboveInputOther, peakOther);
        return true;
    }

    juce::String describeParameters() const
    {
        juce::StringArray values;
        for (const auto& p : parameters)
            values.add (p.name + "=" + p.parameter->getText (p.parameter->getValue(), 32));
        return values.joinIntoString (", ");
    }

    // Save on the message thread, restore into a fresh instance, and compare what the host sees.
    void finish()
    {
        setCrashContext ("flushing the last parameter values");
        runOnMessageThread (
            [this]
            {
                // Must come first: an edit after the values are sent again below would change what
                // the host shows and spoil the comparison. The timer's callbacks run on this same
                // thread, so none can be in progress here.
                if (activity != nullptr)
                    activity->stop();

                // JUCE's VST3 hosting holds values set on the audio thread until its message thread
                // hands them to the module's controller, while a value set on the message thread goes
                // there at once; an automated value can so land after a later edit of the same
                // parameter and, with the transport stopped, become the module's value while the host
                // keeps showing the edit. Saving lands the held values; then every value the host
                // shows is sent again, so that the module ends on the host's last values.
                juce::MemoryBlock landHeldValues;
                // The saved data itself is thrown away; the call is made for its effect on the
                // held values.
                plugin.getStateInformation (landHeldValues);
                for (const auto& p : parameters)
                    if (p.automatable)
                        p.parameter->setValue (p.parameter->getValue());
            });

        // A few quiet blocks so that the module reports its own (snapped) values back to the host.
        for (auto& ramp : ramps)
            ramp.blocksLeft = 0;
        hostBypassing = false;
        {
            const int channels = plugin.getTotalNumOutputChannels();
            // Both precisions get a buffer because processBlock must be called with the type the
            // module was prepared for, which is known only at run time. The length is the maximum
            // of the latest preparation, so these blocks stay within what was announced.
            juce::AudioBuffer<float> quiet32 (channels, currentMaximumBlock);
            juce::AudioBuffer<double> quiet64 (channels, currentMaximumBlock);
            juce::MidiBuffer midi;
            for (int b = 0; b < 4; ++b)
            {
                quiet32.clear();
                quiet64.clear();
                if (plugin.isUsingDoublePrecision())
                    plugin.processBlock (quiet64, midi);
                else
                    plugin.processBlock (quiet32, midi);
            }
        }

        setCrashContext ("saving the state and restoring it into a fresh instance");
        runOnMessageThread ([this] { compareRestoredState(); });
    }

    // Runs on the message thread with the audio thread waiting, so nothing else touches the
    // module. Each early return leaves failure set and finalReport empty.
    void compareRestoredState()
    {
        plugin.releaseResources();
        juce::MemoryBlock state;
        plugin.getStateInformation (state);

        juce::String error;
        auto fresh = BundleLoader::instantiate (description, 48000.0, 512, error);
        if (fresh == nullptr)
        {
            failure = "cannot instantiate a fresh module: " + error;
            return;
        }
        fresh->setStateInformation (state.getData(), (int) state.getSize());

        const auto& restored = fresh->getParameters();
        // Parameters are compared by position, so an unequal count would pair the wrong ones or
        // read past the end of the list.
        if (restored.size() != (int) parameters.size())
        {
            failure = "the fresh instance has " + juce::String (restored.size()) + " parameters, not "
                    + juce::String (parameters.size());
            return;
        }

        juce::StringArray mismatches;
        int compared = 0;
        for (size_t i = 0; i < parameters.size(); ++i)
        {
            const auto& p = parameters[i];
            if (! p.automatable)
                continue; // a meter the module writes
            // The module keeps its own step of each value: the host's last value as the module
            // shows it, read back through the module's text. Match is stored off: a comparison
            // switch never comes back on by itself.
            const auto shown = p.parameter->getText (p.parameter->getValue(), 64);
            const float expected = p.isMatch ? 0.0f : p.parameter->getValueForText (shown);
            const float got = restored[(int) i]->getValue();
            ++compared;
            // The tolerance of one millionth absorbs float rounding on the way through text and
            // state. Differences are collected instead of ending the loop, so one run names all
            // parameters that did not come back.
            if (std::abs (expected - got) > 1.0e-6f)
                mismatches.add (p.name + ": saved " + juce::String (expected, 6) + " (" + shown + "), restored "
                                + juce::String (got, 6) + " (" + restored[(int) i]->getText (got, 64) + ")");
        }
        if (! mismatches.isEmpty())
        {
            failure = "the restored state differs: " + mismatches.joinIntoString ("; ");
            return;
        }

        // The restored module runs as well.
        juce::AudioBuffer<double> audio (2, 512);
        juce::MidiBuffer midi;
        BundleLoader::setMainLayout (*fresh, juce::AudioChannelSet::stereo());
        fresh->setProcessingPrecision (juce::AudioProcessor::doublePrecision);
        // Layout and precision are set before this call, as in prepare(); the fresh instance was
        // created with the same rate and block size but must be prepared again for the 64-bit
        // stereo buffer used here.
        fresh->prepareToPlay (48000.0, 512);
        programme.prepare (48000.0, 2);
        // 200 blocks of 512 samples are about 2.1 seconds at 48000 Hz. This checks only that the
        // output is finite; the level bound of checkOutput() is not applied.
        for (int b = 0; b < 200 && failure.isEmpty(); ++b)
        {
            programme.fill (audio.getArrayOfWritePointers(), 2, 512);
            fresh->processBlock (audio, midi);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 512; ++i)
                    if (! std::isfinite (audio.getSample (ch, i)))
                        failure = "non-finite output from the restored instance";
        }
        fresh->releaseResources();
        // The play head is a member of this driver, which is destroyed before the plug-in, so the
        // pointer is taken back here.
        plugin.setPlayHead (nullptr);

        finalReport = juce::String (compared) + " parameters reproduced by a fresh instance ("
                    + juce::String ((int) state.getSize()) + " bytes of state)";
    }

    // Options, plug-in, description, statistics and activity are borrowed from run() and must
    // outlive the driver; layouts and parameters are its own copies. The activity pointer is null
    // when message-thread work is switched off.
    const Options& options;
    juce::AudioPluginInstance& plugin;
    const juce::PluginDescription& description;
    const std::vector<BundleLoader::NamedLayout> layouts;
    std::vector<HostedParameter> parameters;
    Statistics& statistics;
    MessageThreadActivity* activity;

    juce::Random random;
    SoakProgramme programme;
    SoakPlayHead playHead;
    std::vector<float> lastSet;
    std::vector<Ramp> ramps;
    bool hostBypassing = false;
    int usualBlock = 512, currentMaximumBlock = 512;
    double previousInputPeak = 0.0;
};

//==================================================================================================
juce::String dbfs (double amplitude)
{
    // Zero has no logarithm and gets its own text; an amplitude of 0.5 reads -6.02 dBFS.
    return amplitude > 0.0 ? juce::String (20.0 * std::log10 (amplitude), 2) + " dBFS" : juce::String ("-inf dBFS");
}

// Works for maps keyed by text and by number, since juce::String can be built from both. Entries
// come out in key order, for example "44100 x3, 48000 x2".
template <typename Map>
juce::String visits (const Map& map)
{
    juce::StringArray parts;
    for (const auto& [key, count] : map)
        parts.add (juce::String (key) + " x" + juce::String (count));
    return parts.joinIntoString (", ");
}

// Called after the audio thread has ended and the activity has stopped, so the numbers no longer
// change. The realtime factor is audio time over wall time: 60 seconds done in 12 read x5.00.
void printSummary (const Options& o, const Statistics& s, const SoakProgramme& programme, double wallSeconds)
{
    std::cout << "audio:        " << juce::String (s.audioSeconds, 1) << " s (" << s.sampleFrames << " sample frames) in "
              << juce::String (wallSeconds, 1) << " s wall time, realtime x" << juce::String (s.audioSeconds / wallSeconds, 2)
              << "\n";
    std::cout << "blocks:       " << s.hostBlocks << " host blocks, " << s.moduleCalls << " module calls ("
              << s.emptyCalls << " without samples); sizes "
              << s.smallestBlock << ".." << s.largestBlock << ", " << s.blocksAboveMaximum
              << " above the prepared maximum, " << s.blocksOfAtMost16 << " of 1-16 samples\n";
    std::cout << "preparations: " << s.preparations << " (" << s.preparationsAt32 << " at 32-bit, " << s.preparationsAt64
              << " at 64-bit, " << s.offlinePreparations << " for offline rendering)\n";
    std::cout << "layouts:      " << visits (s.layoutVisits) << "\n";
    std::cout << "rates:        " << visits (s.rateVisits) << "\n";
    std::cout << "max blocks:   " << visits (s.maximumBlockVisits) << "\n";
    std::cout << "automation:   " << s.parameterChanges << " changes from the audio thread (" << s.splitPoints
              << " split points inside blocks, " << s.ramps << " ramps), " << s.messageThreadChanges.load()
              << " from the message thread\n";
    std::cout << "toggles:      Bypass " << s.bypassToggles << ", Match " << s.matchToggles << ", host bypass "
              << s.hostBypassToggles << ", transport " << s.transportToggles << "\n";
    juce::StringArray burstParts;
    const auto& bursts = programme.getBurstCounts();
    // The index of each count is also its Burst value, which is how the name is found.
    for (size_t b = 0; b < bursts.size(); ++b)
        burstParts.add (juce::String (SoakProgramme::burstName ((SoakProgramme::Burst) b)) + " " + juce::String (bursts[b]));
    std::cout << "bursts:       " << burstParts.joinIntoString (", ") << "; " << programme.getMaterialChanges()
              << " changes of material\n";
    std::cout << "state:        " << s.autosaves.load() << " autosaves and " << s.recalls.load()
              << " recalls while running\n";
    std::cout << "output:       largest " << dbfs (s.largestOutput) << "; largest above its input "
              << dbfs (s.largestAboveInputOther) << ", on LFE channels " << dbfs (s.largestAboveInputLfe) << " (seed "
              << o.seed << ")\n";
}

// Returns 0 when the whole run and the state check pass, 1 when the module fails, and 2 when it
// cannot be loaded. Objects are declared so that the driver goes first on leaving, then the
// activity, then what both refer to, and the plug-in last.
int run (const Options& o)
{
    // Installed before the module is loaded, so that a crash while loading is reported too, with
    // the text crashContext starts with.
    for (int signalNumber : { SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT })
        std::signal (signalNumber, onFatalSignal);

    auto loaded = BundleLoader::load (o.pluginPath, 48000.0, 512);
    if (loaded.instance == nullptr)
    {
        std::cerr << "q58_soak: " << loaded.error << "\n";
        return 2;
    }
    auto& plugin = *loaded.instance;

    std::vector<BundleLoader::NamedLayout> accepted;
    juce::StringArray refused;
    // Each layout is tried on the real module. Those refused here are only listed, while a later
    // refusal of an accepted one counts as a failure in prepare().
    for (const auto& layout : BundleLoader::namedLayouts())
    {
        if (BundleLoader::setMainLayout (plugin, layout.set))
            accepted.push_back (layout);
        else
            refused.add (layout.name);
    }
    if (accepted.empty())
    {
        std::cerr << "q58_soak: FAIL: the module accepts none of the layouts\n";
        return 1;
    }

    std::vector<HostedParameter> parameters;
    auto* const bypass = plugin.getBypassParameter();
    auto* const match = BundleLoader::findParameter (plugin, Q58Ids::match);
    // Read-only parameters are kept in the list, marked as not automatable, so that positions
    // still agree with the plug-in's own numbering.
    for (auto* p : plugin.getParameters())
        parameters.push_back ({ p, p->getName (64), p->isBoolean() || p->getNumSteps() == 2, p->isAutomatable(),
                                p == bypass, p == match });
    // Without these two the toggle counts would stay at zero and the restored value of Match could
    // not be judged by its own rule, so the run stops here.
    if (bypass == nullptr || match == nullptr)
    {
        std::cerr << "q58_soak: FAIL: the module shows no " << (bypass == nullptr ? "bypass" : "Match")
                  << " parameter\n";
        return 1;
    }

    std::cout << "q58_soak: " << plugin.getName() << " " << loaded.description.version << ", " << o.seconds
              << " s of audio, seed " << o.seed << "\n";
    juce::StringArray names;
    for (const auto& p : parameters)
        names.add (p.name + (p.automatable ? "" : " (read-only)"));
    std::cout << "parameters:   " << names.joinIntoString (", ") << "\n";
    juce::StringArray acceptedNames;
    for (const auto& layout : accepted)
        acceptedNames.add (layout.name);
    std::cout << "layouts:      accepted " << acceptedNames.joinIntoString (" ")
              << (refused.isEmpty() ? juce::String() : ", refused " + refused.joinIntoString (" ")) << std::endl;

    Statistics statistics;
    std::unique_ptr<MessageThreadActivity> activity;
    // The activity gets a generator of its own. Its ticks depend on real time, and sharing the
    // driver's would make the audio thread's sequence of choices differ from run to run.
    if (o.messageThreadActivity)
        activity = std::make_unique<MessageThreadActivity> (plugin, parameters, statistics, o.seed * 31 + 5);

    SoakDriver driver (o, plugin, loaded.description, accepted, parameters, statistics, activity.get());
    const auto started = std::chrono::steady_clock::now();
    if (activity != nullptr)
        activity->start();
    driver.startThread();
    // The main thread serves as the message thread from here on: it runs the activity's timer and
    // the functions the driver posts, and returns when the driver's thread stops the loop. Work
    // posted before the loop begins waits in the queue.
    juce::MessageManager::getInstance()->runDispatchLoop();
    // A timeout of -1 waits without limit for the thread to end, so the driver's results can be
    // read afterwards.
    driver.stopThread (-1);
    if (activity != nullptr)
        activity->stop();
    const double wall = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();

    std::cout << "\n";
    // Printed before the verdict, so a failed run shows how far it got as well.
    printSummary (o, statistics, driver.getProgramme(), wall);
    if (driver.failure.isNotEmpty())
    {
        std::cerr << "q58_soak: FAIL: " << driver.failure << "\n";
        return 1;
    }
    std::cout << "state:        " << driver.finalReport << "\nq58_soak: PASS\n";
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    // Sets up JUCE's message manager with this thread as the message thread. It has to exist
    // before the plug-in is loaded and stay until run() has destroyed it, which its place at the
    // top of main ensures.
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
