/*
 * Offers one gain-reduction reading through two interface lookups, which hand out the same pointer
 * to this object. Reference counts are nominal: addRef and release return 1 and destroy nothing,
 * so the owner decides the lifetime. The reading comes from an atomic held by reference, which
 * must stay valid while values are read.
 */
#include "engine/ZAZGainReductionExtension.h"

namespace
{
// Interface IDs in the SDK's own byte order for this platform (it differs between Windows and Linux).
const Steinberg::TUID gainReductionInfoId = INLINE_UID (0x8E3C292C, 0x95924F9D, 0xB2590B1E, 0x100E4198);
const Steinberg::TUID unknownId = INLINE_UID (0x00000000, 0x00000000, 0xC0000000, 0x00000046);
} // namespace

ZAZGainReductionExtension::ZAZGainReductionExtension (const std::atomic<float>& gainReductionForHostDb)
    : gainReductionForHost (gainReductionForHostDb)
{
}

ZAZGainReductionExtension::~ZAZGainReductionExtension() = default;

int32_t ZAZGainReductionExtension::queryIEditController (const Steinberg::TUID interfaceId, void** obj)
{
    if (Steinberg::FUnknownPrivate::iidEqual (interfaceId, gainReductionInfoId))
    {
        *obj = static_cast<Presonus::IGainReductionInfo*> (this);
        addRef();
        return Steinberg::kResultOk;
    }
    *obj = nullptr;
    return Steinberg::kNoInterface;
}

Steinberg::tresult PLUGIN_API ZAZGainReductionExtension::queryInterface (const Steinberg::TUID interfaceId, void** obj)
{
    // Unlike queryIEditController, this lookup also accepts unknownId.
    if (Steinberg::FUnknownPrivate::iidEqual (interfaceId, gainReductionInfoId) || Steinberg::FUnknownPrivate::iidEqual (interfaceId, unknownId))
    {
        *obj = static_cast<Presonus::IGainReductionInfo*> (this);
        addRef();
        return Steinberg::kResultOk;
    }
    *obj = nullptr;
    return Steinberg::kNoInterface;
}

double PLUGIN_API ZAZGainReductionExtension::getGainReductionValueInDb()
{
    // The atomic holds reduction as positive decibels: a stored 4.5 reads as -4.5, and a negative
    // stored value reads as zero.
    return -static_cast<double> (std::max (gainReductionForHost.load (std::memory_order_relaxed), 0.0f));
}
