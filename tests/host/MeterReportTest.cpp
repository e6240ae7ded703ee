// The gain-reduction meter as a VST3 host receives it: output parameter changes of the process call,
// never an edit. The module runs without a host run loop, so its timers tick on JUCE's own message
// thread inside the module, as in a headless or exporting host.

#include "host/RawModule.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>

#include <mutex>
#include <random>
#include <thread>

namespace
{
using namespace Steinberg;

// The shared queryInterface answer of the host-side objects below: they offer no further
// interface, and the out pointer is cleared so the module cannot pick up a stale value.
struct NoInterfaces
{
    static tresult none (void** obj)
    {
        *obj = nullptr;
        return kNoInterface;
    }
};

// Every call the module makes on the host's component handler, with the thread it came from.
struct RecordingComponentHandler final : public Vst::IComponentHandler
{
    // One edit call as it arrived. The value of performEdit is not kept, because the test asks
    // whether an edit came at all and from where.
    struct Call
    {
        juce::String kind;
        Vst::ParamID id;
        std::thread::id thread;
    };

    tresult PLUGIN_API beginEdit (Vst::ParamID id) override { return record ("beginEdit", id); }
    tresult PLUGIN_API performEdit (Vst::ParamID id, Vst::ParamValue) override { return record ("performEdit", id); }
    tresult PLUGIN_API endEdit (Vst::ParamID id) override { return record ("endEdit", id); }
    tresult PLUGIN_API restartComponent (int32) override { return kResultOk; }

    tresult PLUGIN_API queryInterface (const TUID, void** obj) override { return NoInterfaces::none (obj); }
    // The count is not kept: the object lives on the test's stack and ends with its scope, so
    // release must not delete it. The queues and the change list below follow the same rule.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    // Returns a copy made under the lock, so the caller can walk the result while the module may
    // still be adding calls.
    std::vector<Call> callsFor (Vst::ParamID id)
    {
        const std::scoped_lock lock (mutex);
        std::vector<Call> result;
        for (const auto& call : calls)
            if (call.id == id)
                result.push_back (call);
        return result;
    }

private:
    // Runs on whichever thread the module calls from, which is why the thread id is taken here and
    // the list is locked.
    tresult record (const char* kind, Vst::ParamID id)
    {
        const std::scoped_lock lock (mutex);
        calls.push_back ({ kind, id, std::this_thread::get_id() });
        return kResultOk;
    }

    // Guards calls, which the module's message thread and the test thread can reach at the same
    // time.
    std::mutex mutex;
    std::vector<Call> calls;
};

// The points written for one parameter during a block, in order of arrival, each a sample offset
// and a normalised value. RecordedChanges owns these by value and hands out raw pointers to them.
struct RecordedQueue final : public Vst::IParamValueQueue
{
    Vst::ParamID id = 0;
    std::vector<std::pair<int32, Vst::ParamValue>> points;

    Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    int32 PLUGIN_API getPointCount() override { return (int32) points.size(); }
    tresult PLUGIN_API getPoint (int32 index, int32& offset, Vst::ParamValue& value) override
    {
        // Index 0 of an empty queue is refused too, and the two outputs are then left as they
        // were.
        if (index < 0 || index >= getPointCount())
            return kResultFalse;
        std::tie (offset, value) = points[(size_t) index];
        return kResultOk;
    }
    tresult PLUGIN_API addPoint (int32 offset, Vst::ParamValue value, int32& index) override
    {
        // The old count is the new point's index: the first point gets 0, the next 1. Points are
        // appended as they come and not sorted by offset.
        index = getPointCount();
        points.emplace_back (offset, value);
        return kResultOk;
    }

    tresult PLUGIN_API queryInterface (const TUID, void** obj) override { return NoInterfaces::none (obj); }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
};

// The output parameter changes of one process call.
struct RecordedChanges final : public Vst::IParameterChanges
{
    // Fixes the room for queues up front. Together with the capacity check in addParameterData
    // this keeps every pointer already handed out valid, as the vector has no cause to reallocate.
    RecordedChanges() { queues.reserve (16); }

    int32 PLUGIN_API getParameterCount() override { return (int32) queues.size(); }
    Vst::IParamValueQueue* PLUGIN_API getParameterData (int32 index) override
    {
        // A null pointer answers an index outside the list, including any index into an empty one.
        return index >= 0 && index < getParameterCount() ? &queues[(size_t) index] : nullptr;
    }
    Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID& id, int32& index) override
    {
        // Asking again for a known id returns its existing queue, so each parameter has one queue
        // per block. With ids A and B added in that order, a second request for B sets index to 1
        // and adds nothing.
        for (size_t i = 0; i < queues.size(); ++i)
            if (queues[i].id == id)
                return &queues[(size_t) (index = (int32) i)];
        if (queues.size() == queues.capacity())
            return nullptr; // the queues must not move while the module holds one
        // Taken before the queue is added, so the count equals the position the new queue will
        // have.
        index = getParameterCount();
        queues.emplace_back().id = id;
        return &queues.back();
    }

    tresult PLUGIN_API queryInterface (const TUID, void** obj) override { return NoInterfaces::none (obj); }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    std::vector<RecordedQueue> queues;
};

// Searches by title, because parameter ids are the module's own choice and the test should not
// depend on them. Entries whose info cannot be read are passed over; no match gives nullopt.
std::optional<Vst::ParamID> findParameter (Vst::IEditController& controller, const juce::String& title)
{
    for (int32 i = 0; i < controller.getParameterCount(); ++i)
    {
        Vst::ParameterInfo info {};
        if (controller.getParameterInfo (i, info) == kResultOk && RawModule::titleOf (info) == title)
            return info.id;
    }
    return std::nullopt;
}
} // namespace

TEST (HostMeterReport, GainReductionArrivesAsOutputChangesAndNeverAsAnEdit)
{
    RawModule::LoadedModule module;
    RawModule::ConnectedPair pair (module);
    ASSERT_TRUE (pair.isValid());

    RecordingComponentHandler handler;
    ASSERT_EQ (pair.controller->setComponentHandler (&handler), kResultOk);
    const auto meterId = findParameter (*pair.controller, "Gain Reduction");
    ASSERT_TRUE (meterId.has_value());

    // queryInterface adds a reference, which the test releases at the end.
    Vst::IAudioProcessor* processor = nullptr;
    ASSERT_EQ (pair.component->queryInterface (Vst::IAudioProcessor::iid, (void**) &processor), kResultOk);

    constexpr int blockSize = 480;
    constexpr double sampleRate = 48000.0;
    // The VST3 order is kept from here: processing setup and bus activation while the component is
    // inactive, then setActive, then setProcessing. The sample size named here has to match the
    // 32-bit buffers and the process data below.
    Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, blockSize, sampleRate };
    ASSERT_EQ (processor->setupProcessing (setup), kResultOk);
    for (const auto direction : { Vst::kInput, Vst::kOutput })
        ASSERT_EQ (pair.component->activateBus (Vst::kAudio, direction, 0, true), kResultOk);
    ASSERT_EQ (pair.component->setActive (true), kResultOk);
    processor->setProcessing (true);

    // Full-scale noise into the default settings: the limiter works all the time.
    std::vector<float> in[2], out[2];
    // A fixed seed gives the same noise in every run.
    std::minstd_rand random (7);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    float* inPointers[2];
    float* outPointers[2];
    for (int ch = 0; ch < 2; ++ch)
    {
        in[ch].resize (blockSize);
        out[ch].resize (blockSize);
        // These pointers are taken once and reused for all blocks, so the vectors must not be
        // resized after this; the loop writes new noise in place.
        inPointers[ch] = in[ch].data();
        outPointers[ch] = out[ch].data();
    }
    Vst::AudioBusBuffers inBus {}, outBus {};
    inBus.numChannels = outBus.numChannels = 2;
    inBus.channelBuffers32 = inPointers;
    outBus.channelBuffers32 = outPointers;

    std::vector<double> announced;
    // This thread makes the process calls and so plays the part of the audio thread; the id is
    // compared with that of any recorded edit.
    const auto origin = std::this_thread::get_id();
    // Two seconds of audio, paced in real time so the module's 50 ms timer ticks as it would.
    const auto start = std::chrono::steady_clock::now();
    // 2.0 * 48000 / 480 gives 200 blocks of 10 ms each.
    for (int block = 0; block < (int) (2.0 * sampleRate / blockSize); ++block)
    {
        for (auto& channel : in)
            for (auto& sample : channel)
                sample = noise (random);

        // A new list for each block, so a point is not counted again in the next one.
        RecordedChanges changes;
        Vst::ProcessData data {};
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = blockSize;
        data.numInputs = data.numOutputs = 1;
        data.inputs = &inBus;
        data.outputs = &outBus;
        // This is where the module can report the meter without an edit; the queues are read
        // straight after process returns.
        data.outputParameterChanges = &changes;
        ASSERT_EQ (processor->process (data), kResultTrue);

        for (auto& queue : changes.queues)
            if (queue.id == *meterId)
                for (const auto& point : queue.points)
                    announced.push_back (point.second);

        // Waits for a deadline counted from the start, not for a fixed pause: block 0 ends at 10
        // ms and block 199 at 2000 ms, so one late block does not delay those after it.
        std::this_thread::sleep_until (start + std::chrono::milliseconds (10 * (block + 1)));
    }

    // Shuts down in the reverse of the start order: processing stops before the component is made
    // inactive.
    processor->setProcessing (false);
    pair.component->setActive (false);
    // The handler was declared after the pair and so is destroyed first; without this call the
    // controller would keep a pointer to a dead object.
    pair.controller->setComponentHandler (nullptr);
    processor->release();

    // Any edit of the meter is a failure, and its thread is named to show where it came from. A
    // host would take such a call for a user's gesture and could write automation or mark the
    // project as changed.
    for (const auto& call : handler.callsFor (*meterId))
        ADD_FAILURE() << "the host received " << call.kind << " for the meter"
                      << (call.thread == origin ? " on the audio thread" : " on another thread");

    // About 40 ticks in two seconds, each with the next block; a busy machine may run fewer.
    EXPECT_GE (announced.size(), 5u);
    // The count check above does not stop the test, and max_element on an empty list would return
    // an end iterator that must not be dereferenced.
    ASSERT_FALSE (announced.empty());
    EXPECT_GT (*std::max_element (announced.begin(), announced.end()), 0.1) << "no gain reduction announced";
    // VST3 parameter values are normalised to 0..1. A NaN fails as well, since both comparisons
    // are then false.
    for (const auto value : announced)
        EXPECT_TRUE (value >= 0.0 && value <= 1.0) << value;
}
