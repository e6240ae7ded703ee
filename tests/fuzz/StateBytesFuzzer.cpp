// Arbitrary bytes as a host's saved state: restoring them must leave every parameter finite and in
// range, the audio finite, and the A/B slots they carried safe to switch to.
#include "fuzz/FuzzSupport.h"
#include "fuzz/StateChecks.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::initialiseProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > (std::size_t) std::numeric_limits<int>::max())
        return 0;

    auto processor = FuzzSupport::makePreparedProcessor();
    processor->setStateInformation (data, (int) size);
    StateChecks::checkRestoredState (*processor, "state bytes");
    return 0;
}
