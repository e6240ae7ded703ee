#pragma once

#include <atomic>
#include <cstdint>

// Work that other threads ask of the audio thread (meter resets and the like). Posting never
// blocks; the audio thread takes every pending request in one exchange at the start of a block.
class AudioThreadRequests
{
public:
    enum Request : std::uint32_t
    {
        resetAllMeters = 1u << 0,       // every time-integrated readout, match-failed left alone
        resetAllMetersFailMatch = 1u << 1, // the same, raising match-failed (the panel's "all")
        resetIntegrated = 1u << 2,      // both integrated readouts, match-failed left alone
        resetLoudnessRange = 1u << 3,
        resetTruePeak = 1u << 4,        // with the clip flag
        resetSamplePeakOut = 1u << 5,
        resetLfePeak = 1u << 6,
        resetTrimPeak = 1u << 7,
        resetGrMax = 1u << 8,
        resetTruePeakHold = 1u << 9,
        resetIntegratedFailMatch = 1u << 10, // the panel's integrated reset, raising match-failed
    };

    void post (Request request) noexcept { pending.fetch_or (request, std::memory_order_acq_rel); }

    // Returns the set of requests posted since the last call, and clears it.
    std::uint32_t takeAll() noexcept { return pending.exchange (0, std::memory_order_acq_rel); }

    bool hasAny() const noexcept { return pending.load (std::memory_order_acquire) != 0; }

    bool isPending (Request request) const noexcept
    {
        return (pending.load (std::memory_order_acquire) & request) != 0;
    }

private:
    std::atomic<std::uint32_t> pending { 0 };
};
