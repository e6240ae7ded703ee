// Arbitrary bytes as the presets root's Default preset, which every new instance loads: the
// instance must come up with parameters in range and finite audio, and "Set Default Size" must
// leave a file that the next instance loads as safely.
#include "fuzz/FuzzSupport.h"
#include "presets/PresetLibrary.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::initialiseProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using namespace FuzzSupport;

    const auto root = presetsRoot();
    if (! root.createDirectory())
        fail ("preset file", "cannot create the presets root");
    const auto preset = root.getChildFile (PresetLibrary::defaultPresetFileName());
    {
        // Written directly: an empty file is a case of its own (a failed first write leaves one).
        preset.deleteFile();
        juce::FileOutputStream out (preset);
        if (out.failedToOpen() || ! out.write (data, size))
            fail ("preset file", "cannot write the preset");
    }

    auto first = makePreparedProcessor();
    checkParameters (*first, "preset file: load");
    processAndCheck (*first, "preset file: audio after load");

    writeWindowSizeToDefaultPreset (*first, 912.0f, 640.0f);

    auto second = makePreparedProcessor();
    checkParameters (*second, "preset file: load after Set Default Size");
    processAndCheck (*second, "preset file: audio after Set Default Size");

    checkFilesStayInOwnFolders ("preset file");
    return 0;
}
