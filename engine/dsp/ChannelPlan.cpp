/*
 * Sorts a layout's buffer indices into linked and LFE channels, maps speaker types to indices, and
 * mixes wider layouts down to 5.1. A plan comes from the layout where there is one, else from a
 * bare channel count. The fold-down reads the source only through the role map, so that map must
 * describe the source buffer's own channel order. Roles the layout lacks simply add nothing.
 */
#include "engine/dsp/ChannelPlan.h"

ChannelPlan makeChannelPlanForCount (int count)
{
    ChannelPlan plan;
    plan.numChannels = std::max (count, 0);
    for (int ch = 0; ch < plan.numChannels; ++ch)
        plan.linkedChannels.push_back (ch);
    plan.numLinked = (int) plan.linkedChannels.size();
    return plan;
}

ChannelPlan makeChannelPlanForLayout (const juce::AudioChannelSet& set)
{
    ChannelPlan plan;
    plan.numChannels = set.size();
    const auto types = set.getChannelTypes();
    for (int ch = 0; ch < plan.numChannels; ++ch)
    {
        // An index without a listed type counts as linked rather than LFE.
        const bool isLfe = ch < types.size()
                        && (types[ch] == juce::AudioChannelSet::LFE || types[ch] == juce::AudioChannelSet::LFE2);
        (isLfe ? plan.lfeChannels : plan.linkedChannels).push_back (ch);
    }
    plan.numLinked = (int) plan.linkedChannels.size();
    return plan;
}

ChannelPlan makeProcessingChannelPlan (const juce::AudioChannelSet& set, int totalInputChannels)
{
    auto plan = set.size() == 0 ? makeChannelPlanForCount (totalInputChannels) : makeChannelPlanForLayout (set);
    // A layout holding nothing but LFE would leave no channel linked, so every channel is linked
    // instead and the LFE list ends up empty. With zero channels both lists stay empty.
    if (plan.numLinked < 1)
        plan = makeChannelPlanForCount (plan.numChannels);
    return plan;
}

ChannelRoleMap buildChannelRoleMap (const juce::AudioChannelSet& set)
{
    using T = juce::AudioChannelSet;
    using R = ChannelRoleMap;
    // A type that is not in this table gets no role, so the fold-down leaves its channel out.
    static const std::pair<T::ChannelType, R::Role> routes[] = {
        { T::left, R::left },
        { T::right, R::right },
        { T::centre, R::centre },
        { T::LFE, R::lfe },
        { T::leftSurround, R::leftSurround },
        { T::rightSurround, R::rightSurround },
        { T::leftSurroundSide, R::leftSideSurround },
        { T::rightSurroundSide, R::rightSideSurround },
        { T::leftSurroundRear, R::leftRearSurround },
        { T::rightSurroundRear, R::rightRearSurround },
        { T::topFrontLeft, R::topFrontLeft },
        { T::topFrontRight, R::topFrontRight },
        { T::topSideLeft, R::topSideLeft },
        { T::topSideRight, R::topSideRight },
        { T::topRearLeft, R::topRearLeft },
        { T::topRearRight, R::topRearRight },
        { T::wideLeft, R::wideLeft },
        { T::wideRight, R::wideRight },
    };

    ChannelRoleMap map;
    const auto types = set.getChannelTypes();
    for (int ch = 0; ch < types.size(); ++ch)
        for (const auto& [type, role] : routes)
            if (types[ch] == type)
                map.channelForRole[(size_t) role] = ch; // a repeated type: the later index wins
    return map;
}

bool hasChannelsBeyond51 (const juce::AudioChannelSet& set)
{
    const auto map = buildChannelRoleMap (set);
    // This relies on the order of the Role enum: every role from leftSideSurround onwards counts
    // as beyond 5.1, so where a new role is inserted decides the answer.
    for (int role = ChannelRoleMap::leftSideSurround; role < ChannelRoleMap::numRoles; ++role)
        if (map.has ((ChannelRoleMap::Role) role))
            return true;
    return false;
}

// The target needs at least six channels of numSamples each, in the order left, right, centre,
// LFE, left surround, right surround. It must not share memory with the source, because it is
// cleared before the source is read.
void foldDownTo51 (const juce::AudioBuffer<double>& source, juce::AudioBuffer<double>& target,
                   const ChannelRoleMap& roles, int numSamples) noexcept
{
    using R = ChannelRoleMap;
    constexpr double minus3dB = 0.7071067811865476;

    for (int ch = 0; ch < 6; ++ch)
        juce::FloatVectorOperations::clear (target.getWritePointer (ch), numSamples);

    // Routes add to the target, so several roles can share one output channel; that is why the
    // channels are cleared first.
    auto route = [&] (R::Role role, int to, double gain)
    {
        if (roles.has (role))
            juce::FloatVectorOperations::addWithMultiply (target.getWritePointer (to),
                                                          source.getReadPointer (roles[role]), gain, numSamples);
    };

    route (R::left, 0, 1.0);
    route (R::right, 1, 1.0);
    route (R::centre, 2, 1.0);
    route (R::lfe, 3, 1.0);

    // Plain surrounds take precedence: if either is present, side and rear channels are not mixed
    // in. A 7.1 layout has only side and rear pairs, so it reaches the last branch, where a side
    // sample of 0.3 and a rear sample of 0.2 on the left give 0.5 in channel 4.
    if (roles.has (R::leftSurround))
    {
        route (R::leftSurround, 4, 1.0);
        route (R::rightSurround, 5, 1.0);
    }
    else if (roles.has (R::rightSurround))
    {
        route (R::rightSurround, 5, 1.0);
    }
    else
    {
        route (R::leftSideSurround, 4, 1.0);
        route (R::leftRearSurround, 4, 1.0);
        route (R::rightSideSurround, 5, 1.0);
        route (R::rightRearSurround, 5, 1.0);
    }

    route (R::topFrontLeft, 0, minus3dB);
    route (R::topFrontRight, 1, minus3dB);
    route (R::topRearLeft, 4, minus3dB);
    route (R::topRearRight, 5, minus3dB);
    // Top side channels sit between front and surround, so each is split evenly: a sample of 0.8
    // adds 0.4 to channel 0 and 0.4 to channel 4.
    route (R::topSideLeft, 0, 0.5);
    route (R::topSideLeft, 4, 0.5);
    route (R::topSideRight, 1, 0.5);
    route (R::topSideRight, 5, 0.5);
    route (R::wideLeft, 0, minus3dB);
    route (R::wideRight, 1, minus3dB);
}
