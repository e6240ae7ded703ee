#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wnon-virtual-dtor")
#include <juce_audio_processors/format_types/pslextensions/ipslgainreduction.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <atomic>

// Answers hosts that read the current gain reduction through the edit controller (the PreSonus
// extension). It holds no data: it reads the value the processor's host-report timer published.
class ZAZGainReductionExtension final : public juce::VST3ClientExtensions,
                                        public Presonus::IGainReductionInfo
{
public:
    explicit ZAZGainReductionExtension (const std::atomic<float>& gainReductionForHostDb);
    ~ZAZGainReductionExtension() override;

    int32_t queryIEditController (const Steinberg::TUID interfaceId, void** obj) override;

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID interfaceId, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    // Negative decibels, 0 when nothing is reduced.
    double PLUGIN_API getGainReductionValueInDb() override;

private:
    const std::atomic<float>& gainReductionForHost;
};
