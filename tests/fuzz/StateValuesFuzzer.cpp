// A valid saved state with its values, attributes and elements edited by the fuzzer: the restore
// meets every kind of damage a well-formed blob can carry.
#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/StateChecks.h"
#include "fuzz/StateEdits.h"

namespace
{
const juce::XmlElement& stateTemplate()
{
    static const auto xml = StateEdits::makeTemplate();
    return *xml;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::initialiseProcess();
    stateTemplate();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    juce::XmlElement xml (stateTemplate());
    FuzzInput input (data, size);
    StateEdits::applyEdits (xml, input);

    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (xml, blob);

    auto processor = FuzzSupport::makePreparedProcessor();
    processor->setStateInformation (blob.getData(), (int) blob.getSize());
    StateChecks::checkRestoredState (*processor, "state values");
    return 0;
}
