// Writes the seed corpus of every fuzz target: valid state blobs and preset files from a real
// processor, edits of a valid state, parameter texts and preset names. Usage: q58_fuzz_seeds <folder>
#include "engine/ParameterIds.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/StateEdits.h"

#include <cstdio>

namespace
{
// Numbers the seeds of one target folder. The count belongs to the writer, so each folder starts
// again at seed-0000.
struct SeedWriter
{
    juce::File folder;
    int count = 0;

    void add (const void* data, size_t size)
    {
        folder.getChildFile ("seed-" + juce::String (count++).paddedLeft ('0', 4)).replaceWithData (data, size);
    }
    // Both overloads below reduce to a pointer and a size. Text is written as its UTF-8 bytes
    // without the terminating zero, so a target sees just the characters.
    void add (const juce::MemoryBlock& bytes) { add (bytes.getData(), bytes.getSize()); }
    void add (const juce::String& text) { add (text.toRawUTF8(), text.getNumBytesAsUTF8()); }
};

// Deletes the target's folder before creating it anew, so seeds of an earlier run don't linger
// beside the new ones when a list gets shorter.
SeedWriter writerFor (const juce::File& root, const char* target)
{
    const auto folder = root.getChildFile (target);
    folder.deleteRecursively();
    folder.createDirectory();
    return { folder };
}

// Takes the value in the parameter's own units, as -7.5 for Gain, and normalises it, which the
// host-side setter expects. The id must exist: the pointer is used unchecked.
void set (PluginProcessor& processor, const juce::String& id, float plain)
{
    auto* parameter = processor.valueTreeState.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}

// Saved states of a few kinds: a fresh instance, edited parameters, EXTRA entries, A/B slots.
juce::Array<juce::MemoryBlock> validStates()
{
    // One processor is edited step by step, so each state also carries the edits before it; the
    // fresh state must be taken first.
    juce::Array<juce::MemoryBlock> states;
    auto processor = FuzzSupport::makePreparedProcessor();
    states.add (FuzzSupport::stateOf (*processor));

    set (*processor, Q58Ids::gain, -7.5f);
    set (*processor, Q58Ids::composure, 12.5f);
    set (*processor, Q58Ids::trim, 6.0f);
    states.add (FuzzSupport::stateOf (*processor));

    processor->setExtraProperty (true, Q58Ids::Extra::meterReference51, Q58Ids::extraType.toString());
    processor->setExtraProperty (1100, Q58Ids::Extra::windowWidth, Q58Ids::extraType.toString());
    processor->abSlotManager.copyToInactiveSlot();
    processor->abSlotManager.switchToB();
    set (*processor, Q58Ids::bypass, 1.0f);
    states.add (FuzzSupport::stateOf (*processor));

    // The XML alone, as a state without the binary header.
    const auto xml = processor->valueTreeState.copyState().createXml();
    // MemoryBlock copies the bytes while the temporary strings are still alive, at the end of the
    // full expression they are gone.
    states.add (juce::MemoryBlock (xml->toString().toRawUTF8(), xml->toString().getNumBytesAsUTF8()));
    return states;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: q58_fuzz_seeds <corpus folder>\n");
        return 2;
    }
    // Must run before the first processor is built, since processors write below HOME.
    FuzzSupport::initialiseProcess();
    // A relative argument is resolved against the working directory; getChildFile takes an
    // absolute one as it is.
    const juce::File root (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    root.createDirectory();

    const auto states = validStates();
    {
        auto seeds = writerFor (root, "state_bytes");
        for (const auto& state : states)
            seeds.add (state);
        seeds.add (juce::MemoryBlock (states[0].getData(), 12)); // a truncated blob
    }
    {
        auto seeds = writerFor (root, "preset_file");
        for (const auto& state : states)
            seeds.add (state);
        seeds.add (juce::MemoryBlock());
    }
    {
        auto seeds = writerFor (root, "state_values");
        seeds.add (juce::MemoryBlock()); // the template as it is
        // The template is built here only to count its elements, so that each text below is tried
        // on each of them. Attribute choice 1 means the second attribute, or the only one where
        // there is just one, as 1 % 1 is 0.
        const auto xml = StateEdits::makeTemplate();
        const int numElements = StateEdits::elementsOf (*xml).size();
        for (const char* text : { "nan", "1e39", "-7.5", "", "1" })
            for (int element = 0; element < numElements; ++element)
                seeds.add (StateEdits::encodeEdit (element, 1, StateEdits::replaceValue, text));
        // Takes every third element to keep the corpus small. The element number doubles as the
        // attribute choice, which also picks the new name: element 3 is renamed to
        // elementNames[3], element 6 to elementNames[6 % 5], "EXTRA".
        for (int kind = StateEdits::addAttribute; kind < StateEdits::numKinds; ++kind)
            for (int element = 0; element < numElements; element += 3)
                seeds.add (StateEdits::encodeEdit (element, element, (StateEdits::Kind) kind, "AAAA"));
    }
    {
        auto seeds = writerFor (root, "parameter_text");
        for (const char* text : { "0", "-1.0 dB", "12 dB", " 47.3", "100", "ON", "off", "1e40", "-inf", "nan",
                                  "0x10", "1,5", "-0", "+3.25 dB", "" })
            seeds.add (juce::String (text));
    }
    {
        auto seeds = writerFor (root, "preset_name");
        // The literal is split after \x9c because the b and e of "ber" are hex digits and would
        // join the escape. fromUTF8 is needed as the plain juce::String constructor expects ASCII.
        for (const char* text : { "Default", "My Master", "../../../outside", "/tmp/absolute", "Sub/Folder/Name",
                                  "CON", "name.Q58Preset", "  spaced  ", "\xc3\x9c" "ber \xe2\x80\x94 Mix", "<&\">'", "" })
            seeds.add (juce::String::fromUTF8 (text));
    }
    std::printf ("seeds written to %s\n", root.getFullPathName().toRawUTF8());
    return 0;
}
