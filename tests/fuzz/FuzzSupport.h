#pragma once

#include "engine/PluginProcessor.h"

#include <cstddef>
#include <cstdint>
#include <memory>

// libFuzzer's entry points, which every target defines.
extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

// What every fuzz target shares: a throw-away HOME for the process, processors built as a VST3
// host builds them, and the checks that end the run with a report when an input breaks the
// plug-in.
namespace FuzzSupport
{
// Points HOME and the XDG folders at a fresh temporary folder (removed at exit) and starts
// JUCE's message system. Idempotent; every target calls it from LLVMFuzzerInitialize.
void initialiseProcess();

juce::File temporaryHome();
juce::File presetsRoot();

// A processor as a VST3 host makes it (ten parameters), stereo; the prepared one at 48 kHz.
// Preparing sizes the meters' long buffers, the bulk of an input's time: only processors that
// run audio are prepared.
std::unique_ptr<PluginProcessor> makeProcessor();
std::unique_ptr<PluginProcessor> makePreparedProcessor (int blockSize = 64);

// Aborts, naming the parameter and the value, unless every parameter, its value-tree mirror and
// its plain value are finite and inside the parameter's range.
void checkParameters (PluginProcessor& processor, const char* where);

// Runs a few blocks of programme-like noise, a loud burst included, and aborts on any output
// sample that is not finite.
void processAndCheck (PluginProcessor& processor, const char* where);

// Every file below HOME must lie inside one of the folders the plug-in owns.
void checkFilesStayInOwnFolders (const char* where);

[[noreturn]] void fail (const char* where, const juce::String& what);

juce::MemoryBlock stateOf (PluginProcessor& processor);
} // namespace FuzzSupport
