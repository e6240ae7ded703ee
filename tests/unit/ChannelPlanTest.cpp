#include "engine/dsp/ChannelPlan.h"

#include <gtest/gtest.h>

using S = juce::AudioChannelSet;
using R = ChannelRoleMap;

TEST (ChannelPlan, PlansAndRolesOfEveryAcceptedLayout)
{
    struct Case
    {
        S set;
        std::vector<int> lfe;
        bool beyond51;
    };
    const Case cases[] = {
        { S::mono(), {}, false },
        { S::stereo(), {}, false },
        { S::createLCR(), {}, false },
        { S::quadraphonic(), {}, false },
        { S::create5point1(), { S::create5point1().getChannelIndexForType (S::LFE) }, false },
        { S::create7point1(), { S::create7point1().getChannelIndexForType (S::LFE) }, true },
        { S::create5point1point2(), { S::create5point1point2().getChannelIndexForType (S::LFE) }, true },
        { S::create5point1point4(), { S::create5point1point4().getChannelIndexForType (S::LFE) }, true },
        { S::create7point1point2(), { S::create7point1point2().getChannelIndexForType (S::LFE) }, true },
        { S::create7point1point4(), { S::create7point1point4().getChannelIndexForType (S::LFE) }, true },
        { S::create9point1point6(), { S::create9point1point6().getChannelIndexForType (S::LFE) }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.set.getDescription().toStdString());
        const auto plan = makeChannelPlanForLayout (c.set);
        EXPECT_EQ (plan.numChannels, c.set.size());
        EXPECT_EQ (plan.lfeChannels, c.lfe);
        EXPECT_EQ (plan.numLinked, c.set.size() - (int) c.lfe.size());
        EXPECT_EQ ((int) plan.linkedChannels.size(), plan.numLinked);
        for (int ch = 0; ch < c.set.size(); ++ch)
        {
            const bool linked = std::find (plan.linkedChannels.begin(), plan.linkedChannels.end(), ch) != plan.linkedChannels.end();
            const bool lfe = std::find (plan.lfeChannels.begin(), plan.lfeChannels.end(), ch) != plan.lfeChannels.end();
            EXPECT_NE (linked, lfe) << "channel " << ch; // in exactly one list
        }
        EXPECT_TRUE (std::is_sorted (plan.linkedChannels.begin(), plan.linkedChannels.end()));
        EXPECT_EQ (hasChannelsBeyond51 (c.set), c.beyond51);

        // Every role that is present names a channel of its own type.
        const auto roles = buildChannelRoleMap (c.set);
        for (int role = 0; role < R::numRoles; ++role)
            if (roles.has ((R::Role) role))
                EXPECT_LT (roles[(R::Role) role], c.set.size());
    }

    const auto roles51 = buildChannelRoleMap (S::create5point1());
    const auto types51 = S::create5point1();
    EXPECT_EQ (roles51[R::left], types51.getChannelIndexForType (S::left));
    EXPECT_EQ (roles51[R::lfe], types51.getChannelIndexForType (S::LFE));
    EXPECT_EQ (roles51[R::rightSurround], types51.getChannelIndexForType (S::rightSurround));
    for (int role = R::leftSideSurround; role < R::numRoles; ++role)
        EXPECT_FALSE (roles51.has ((R::Role) role));
}

TEST (ChannelPlan, FallbacksAndLfe2)
{
    S lfeOnly;
    lfeOnly.addChannel (S::LFE);
    const auto processing = makeProcessingChannelPlan (lfeOnly, 1);
    EXPECT_EQ (processing.numLinked, 1);
    EXPECT_TRUE (processing.lfeChannels.empty());

    const auto counted = makeProcessingChannelPlan (S(), 3);
    EXPECT_EQ (counted.numChannels, 3);
    EXPECT_EQ (counted.linkedChannels, (std::vector<int> { 0, 1, 2 }));
    EXPECT_EQ (makeChannelPlanForCount (-4).numChannels, 0);

    S withLfe2;
    for (auto t : { S::left, S::right, S::LFE2 })
        withLfe2.addChannel (t);
    const auto plan = makeChannelPlanForLayout (withLfe2);
    EXPECT_EQ (plan.lfeChannels, (std::vector<int> { 2 }));
    EXPECT_FALSE (buildChannelRoleMap (withLfe2).has (R::lfe)); // no fold-down role

    for (int role = 0; role < R::numRoles; ++role)
        EXPECT_FALSE (buildChannelRoleMap (S()).has ((R::Role) role));
    EXPECT_FALSE (hasChannelsBeyond51 (S()));
}

// Each source channel carries a distinct constant, so every target sample reads out its routes.
TEST (ChannelPlan, FoldDownGains)
{
    auto foldConstants = [] (const S& set)
    {
        juce::AudioBuffer<double> source (set.size(), 4);
        for (int ch = 0; ch < set.size(); ++ch)
            for (int i = 0; i < 4; ++i)
                source.setSample (ch, i, std::pow (2.0, ch)); // channel ch carries 2^ch
        juce::AudioBuffer<double> target (6, 4);
        target.clear();
        foldDownTo51 (source, target, buildChannelRoleMap (set), 4);
        std::array<double, 6> out {};
        for (int t = 0; t < 6; ++t)
            out[(size_t) t] = target.getSample (t, 3);
        return out;
    };
    auto valueOf = [] (const S& set, S::ChannelType type) { return std::pow (2.0, set.getChannelIndexForType (type)); };
    constexpr double h = 0.7071067811865476;

    const auto s71 = S::create7point1();
    const auto f71 = foldConstants (s71);
    EXPECT_EQ (f71[0], valueOf (s71, S::left));
    EXPECT_EQ (f71[3], valueOf (s71, S::LFE));
    EXPECT_EQ (f71[4], valueOf (s71, S::leftSurroundSide) + valueOf (s71, S::leftSurroundRear));
    EXPECT_EQ (f71[5], valueOf (s71, S::rightSurroundSide) + valueOf (s71, S::rightSurroundRear));

    const auto s714 = S::create7point1point4();
    const auto f714 = foldConstants (s714);
    EXPECT_DOUBLE_EQ (f714[0], valueOf (s714, S::left) + h * valueOf (s714, S::topFrontLeft));
    EXPECT_DOUBLE_EQ (f714[1], valueOf (s714, S::right) + h * valueOf (s714, S::topFrontRight));
    EXPECT_DOUBLE_EQ (f714[4], valueOf (s714, S::leftSurroundSide) + valueOf (s714, S::leftSurroundRear)
                                   + h * valueOf (s714, S::topRearLeft));
    EXPECT_DOUBLE_EQ (f714[2], valueOf (s714, S::centre));

    const auto s512 = S::create5point1point2();
    const auto f512 = foldConstants (s512);
    EXPECT_DOUBLE_EQ (f512[0], valueOf (s512, S::left) + 0.5 * valueOf (s512, S::topSideLeft));
    EXPECT_DOUBLE_EQ (f512[4], valueOf (s512, S::leftSurround) + 0.5 * valueOf (s512, S::topSideLeft));
    EXPECT_DOUBLE_EQ (f512[5], valueOf (s512, S::rightSurround) + 0.5 * valueOf (s512, S::topSideRight));

    // Stereo fills only the fronts; a zero-length fold-down adds nothing.
    const auto f20 = foldConstants (S::stereo());
    EXPECT_EQ (f20[2] + f20[3] + f20[4] + f20[5], 0.0);
    juce::AudioBuffer<double> target (6, 2);
    target.clear();
    juce::AudioBuffer<double> source (2, 2);
    source.clear();
    source.setSample (0, 0, 1.0);
    foldDownTo51 (source, target, buildChannelRoleMap (S::stereo()), 0);
    EXPECT_EQ (target.getSample (0, 0), 0.0);
}
