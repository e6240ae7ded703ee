// The state as a host stores it: the module's own stream and a save/restore through JUCE's hosting.

#include "host/RawModule.h"

#include <juce_audio_processors/format_types/pslextensions/ipslgainreduction.h>
#include <public.sdk/source/common/memorystream.h>

#include <random>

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
