// The stored preset name (the fq_q58_presetname EXTRA entry) as any text: it is kept exactly
// through a save, a Default preset file, its load into a new instance and "Set Default Size",
// and nothing is ever written outside the plug-in's own folders because of it.
#include "engine/ParameterIds.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzSupport.h"
#include "presets/PresetFileWriter.h"
#include "presets/PresetLibrary.h"

namespace
{
juce::String storedName (PluginProcessor& processor)
{
    return processor.getExtraProperty (Q58Ids::Extra::presetName, Q58Ids::extraType.toString()).toString();
}

// The Default preset as the first instance of the process wrote it; every input starts from it.
const juce::MemoryBlock& pristineDefault()
{
    static const juce::MemoryBlock bytes = []
    {
        FuzzSupport::makeProcessor();
        juce::MemoryBlock data;
        FuzzSupport::presetsRoot().getChildFile (PresetLibrary::defaultPresetFileName()).loadFileAsData (data);
        return data;
    }();
    return bytes;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::initialiseProcess();
    pristineDefault();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using namespace FuzzSupport;
    const auto name = FuzzInput::textOf (data, size);
    const auto preset = presetsRoot().getChildFile (PresetLibrary::defaultPresetFileName());
    if (! PresetFileWriter::write (preset, pristineDefault()))
        fail ("preset name", "cannot restore the Default preset");

    auto source = makeProcessor();
    source->setExtraProperty (name, Q58Ids::Extra::presetName, Q58Ids::extraType.toString());
    const auto blob = stateOf (*source);

    auto restored = makeProcessor();
    restored->setStateInformation (blob.getData(), (int) blob.getSize());
    if (storedName (*restored) != name)
        fail ("preset name", "restored from a state as \"" + storedName (*restored) + "\"");

    // The named state as the Default preset, loaded by the next instance.
    if (! PresetFileWriter::write (preset, blob))
        fail ("preset name", "cannot write the Default preset");
    auto loaded = makeProcessor();
    if (storedName (*loaded) != name)
        fail ("preset name", "loaded from the Default preset as \"" + storedName (*loaded) + "\"");
    checkParameters (*loaded, "preset name: load");

    writeWindowSizeToDefaultPreset (*loaded, 800.0f, 600.0f);
    auto resized = makeProcessor();
    if (storedName (*resized) != name)
        fail ("preset name", "after Set Default Size as \"" + storedName (*resized) + "\"");

    checkFilesStayInOwnFolders ("preset name");
    return 0;
}
