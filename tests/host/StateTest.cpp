// The state as a host stores it: the module's own stream and a save/restore through JUCE's hosting.

#include "host/RawModule.h"

#include <juce_audio_processors/format_types/pslextensions/ipslgainreduction.h>
#include <public.sdk/source/common/memorystream.h>

#include <random>
#include <thread>

using namespace BundleFixture;

TEST (HostState, ComponentStreamIsTheBlobWithJuceTrailer)
{
    RawModule::LoadedModule module;
    RawModule::ConnectedPair pair (module);
    ASSERT_TRUE (pair.isValid());

    Steinberg::MemoryStream stream;
    ASSERT_EQ (pair.component->getState (&stream), Steinberg::kResultOk);
    const auto* bytes = reinterpret_cast<const char*> (stream.getData());
    const auto size = (size_t) stream.getSize();
    ASSERT_GT (size, 24u);
    EXPECT_EQ (std::memcmp (bytes, "VC2!", 4), 0);
    const juce::String tail (bytes + size - 15, 15);
    EXPECT_EQ (tail, "JUCEPrivateData");
    const juce::String text (juce::CharPointer_UTF8 (bytes + 8), (size_t) juce::ByteOrder::littleEndianInt (bytes + 4));
    EXPECT_TRUE (text.contains ("<Q58Dravo"));
    EXPECT_TRUE (text.contains ("<ABSlots"));
}

TEST (HostState, GainReductionInterfaceThroughTheController)
{
    RawModule::LoadedModule module;
    RawModule::ConnectedPair pair (module);
    ASSERT_TRUE (pair.isValid());

    const Steinberg::TUID gainReductionId = INLINE_UID (0x8E3C292C, 0x95924F9D, 0xB2590B1E, 0x100E4198);
    void* object = nullptr;
    ASSERT_EQ (pair.controller->queryInterface (gainReductionId, &object), Steinberg::kResultOk);
    ASSERT_NE (object, nullptr);
    auto* info = static_cast<Presonus::IGainReductionInfo*> (object);
    EXPECT_LE (info->getGainReductionValueInDb(), 0.0);
    info->release();
}

TEST (HostState, SaveRestoreGivesSameParametersAndOutput)
{
    auto source = load (48000.0, 256);
    ASSERT_NE (source, nullptr);
    setPlain (*source, "Gain", "3.5");
    setPlain (*source, "Grip", "71");
    setPlain (*source, "Ceiling", "-3");
    setPlain (*source, "Composure", "20");
    setPlain (*source, "Trim", "-1.2");
    juce::MemoryBlock state;
    source->getStateInformation (state);

    auto restored = load (48000.0, 256);
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (state.getData(), (int) state.getSize());

    for (int i = 0; i < source->getParameters().size(); ++i)
        EXPECT_EQ (restored->getParameters()[i]->getValue(), source->getParameters()[i]->getValue())
            << source->getParameters()[i]->getName (64);

    juce::AudioBuffer<double> a (2, 48000);
    std::mt19937 random (5);
    std::normal_distribution<double> gauss (0.0, 0.3);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            a.setSample (ch, i, gauss (random));
    juce::AudioBuffer<double> b (a);

    for (auto* plugin : { source.get(), restored.get() })
    {
        plugin->setProcessingPrecision (juce::AudioProcessor::doublePrecision);
        plugin->prepareToPlay (48000.0, 256);
    }
    render (*source, a, 256);
    render (*restored, b, 256);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i)) << ch << ":" << i;
}

// JUCE's VST3 hosting holds a value set on the audio thread until its message thread hands it to
// the controller, while an edit on the message thread goes there at once: the automated value
// lands last and, with the transport stopped, becomes the module's value while the host shows the
// edit. The soak host's final state check first lands the held values (a save does) and sends the
// host's values again; after that the saved state must hold them.
TEST (HostState, HostValuesAreSavedOnceValuesHeldByTheHostHaveLanded)
{
    auto plugin = load (48000.0, 512);
    ASSERT_NE (plugin, nullptr);
    plugin->setProcessingPrecision (juce::AudioProcessor::doublePrecision);
    plugin->prepareToPlay (48000.0, 512);
    juce::AudioBuffer<double> audio (2, 512);
    juce::MidiBuffer midi;
    auto quietBlock = [&]
    {
        audio.clear();
        plugin->processBlock (audio, midi);
    };
    quietBlock();

    auto* grip = parameterNamed (*plugin, "Grip");
    ASSERT_NE (grip, nullptr);
    const float automated = grip->getValueForText ("23.1");
    const float edited = grip->getValueForText ("22.7");

    std::thread audioThread (
        [&]
        {
            grip->setValue (automated);
            quietBlock();
        });
    audioThread.join();
    grip->setValue (edited);
    quietBlock();

    auto savedGrip = [] (const juce::MemoryBlock& state)
    {
        auto fresh = load (48000.0, 512);
        if (fresh == nullptr)
            return -1.0f;
        fresh->setStateInformation (state.getData(), (int)state.getSize());
        return parameterNamed (*fresh, "Grip")->getValue();
    };

    juce::MemoryBlock landed;
    plugin->getStateInformation (landed);
    ASSERT_EQ (grip->getValue(), edited);
    // The situation the settling is for; if JUCE's hosting stops landing held values late, the
    // soak host's settling step is no longer needed.
    ASSERT_EQ (savedGrip (landed), automated);

    for (auto* parameter : plugin->getParameters())
        if (parameter->isAutomatable())
            parameter->setValue (parameter->getValue());
    quietBlock();

    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    EXPECT_EQ (savedGrip (state), edited);
    plugin->releaseResources();
}
