#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

// Which channels of the main bus share the stabilizer's gain (linked) and which are LFE.
struct ChannelPlan
{
    int numChannels = 0;
    int numLinked = 0;
    std::vector<int> linkedChannels; // ascending
    std::vector<int> lfeChannels;    // ascending
};

// Bus channel index per 5.1 fold-down role, -1 where the layout has none.
struct ChannelRoleMap
{
    enum Role
    {
        left, right, centre, lfe, leftSurround, rightSurround,
        leftSideSurround, rightSideSurround, leftRearSurround, rightRearSurround,
        topFrontLeft, topFrontRight, topSideLeft, topSideRight, topRearLeft, topRearRight,
        wideLeft, wideRight,
        numRoles
    };

    std::array<int, numRoles> channelForRole;

    ChannelRoleMap() { channelForRole.fill (-1); }
    bool has (Role role) const noexcept { return channelForRole[(size_t) role] >= 0; }
    int operator[] (Role role) const noexcept { return channelForRole[(size_t) role]; }
};

ChannelPlan makeChannelPlanForCount (int count);
ChannelPlan makeChannelPlanForLayout (const juce::AudioChannelSet& set);

// The plan the processor runs on: from the layout when it has channels, else from the count; a
// bus of LFE channels only is treated as all linked.
ChannelPlan makeProcessingChannelPlan (const juce::AudioChannelSet& set, int totalInputChannels);

ChannelRoleMap buildChannelRoleMap (const juce::AudioChannelSet& set);
bool hasChannelsBeyond51 (const juce::AudioChannelSet& set);

// Folds the bus into L, R, C, LFE, Ls, Rs (target: 6 channels of at least numSamples).
void foldDownTo51 (const juce::AudioBuffer<double>& source, juce::AudioBuffer<double>& target,
                   const ChannelRoleMap& roles, int numSamples) noexcept;
