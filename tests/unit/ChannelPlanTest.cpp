/*
 * Checks how a speaker layout is split into linked and LFE channels, how its channels are mapped
 * to roles, and how those roles drive the fold-down to six channels. The first and last tests walk
 * tables of layouts with the expected result beside each; the middle one covers empty, LFE-only
 * and LFE2 layouts. The tests share no state, so a new layout needs only a new row in the tables
 * that apply to it.
 */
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
    // The LFE position is looked up by type because a JUCE channel set orders its channels by
    // type, not by the order they were added; in 5.1 it comes out as index 3.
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
        { S::create9point1point6ITU(), { S::create9point1point6ITU().getChannelIndexForType (S::LFE) }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.set.getDescription().toStdString());
        const auto plan = makeChannelPlanForLayout (c.set);
        EXPECT_EQ (plan.numChannels, c.set.size());
        EXPECT_EQ (plan.lfeChannels, c.lfe);
        // For 7.1.4 this means 12 channels, one of them LFE, and 11 linked.
        EXPECT_EQ (plan.numLinked, c.set.size() - (int) c.lfe.size());
        EXPECT_EQ ((int) plan.linkedChannels.size(), plan.numLinked);
        for (int ch = 0; ch < c.set.size(); ++ch)
        {
            const bool linked = std::find (plan.linkedChannels.begin(), plan.linkedChannels.end(), ch) != plan.linkedChannels.end();
            const bool lfe = std::find (plan.lfeChannels.begin(), plan.lfeChannels.end(), ch) != plan.lfeChannels.end();
            // Comparing the two flags for inequality fails both when a channel is in neither list
            // and when it is in both. With the list sizes checked above, that also rules out
            // duplicates and indices outside the layout.
            EXPECT_NE (linked, lfe) << "channel " << ch; // in exactly one list
        }
        EXPECT_TRUE (std::is_sorted (plan.linkedChannels.begin(), plan.linkedChannels.end()));
        EXPECT_EQ (hasChannelsBeyond51 (c.set), c.beyond51);

        // Each role names the channel of its own type, and is absent when the layout has none.
        const S::ChannelType typeOfRole[R::numRoles] = {
            S::left,
            S::right,
            S::centre,
            S::LFE,
            S::leftSurround,
            S::rightSurround,
            S::leftSurroundSide,
            S::rightSurroundSide,
            S::leftSurroundRear,
            S::rightSurroundRear,
            S::topFrontLeft,
            S::topFrontRight,
            S::topSideLeft,
            S::topSideRight,
            S::topRearLeft,
            S::topRearRight,
            S::wideLeft,
            S::wideRight,
        };
        const auto roles = buildChannelRoleMap (c.set);
        // typeOfRole is indexed by role number, so its entries must stay in the order of the Role
        // enum. getChannelIndexForType gives -1 for a type the layout lacks, so that is the value
        // expected of an absent role.
        for (int role = 0; role < R::numRoles; ++role)
            EXPECT_EQ (roles[(R::Role)role], c.set.getChannelIndexForType (typeOfRole[role])) << "role " << role;
    }
}

TEST (ChannelPlan, FallbacksAndLfe2)
{
    // Split by type, this layout would leave no linked channel at all, so the processing plan
    // links its single channel and lists no LFE.
    S lfeOnly;
    lfeOnly.addChannel (S::LFE);
    const auto processing = makeProcessingChannelPlan (lfeOnly, 1);
    EXPECT_EQ (processing.numLinked, 1);
    EXPECT_TRUE (processing.lfeChannels.empty());

    // An empty set says nothing about its channels, so the plan comes from the count alone and
    // links them all; a negative count is taken as zero.
    const auto counted = makeProcessingChannelPlan (S(), 3);
    EXPECT_EQ (counted.numChannels, 3);
    EXPECT_EQ (counted.linkedChannels, (std::vector<int> { 0, 1, 2 }));
    EXPECT_EQ (makeChannelPlanForCount (-4).numChannels, 0);

    // LFE2 sorts after left and right, which puts it at index 2. The plan treats it as an LFE
    // channel, while the role map leaves the LFE role empty.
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

// Each source channel carries a distinct constant and the target starts out full of junk, so
// every target sample reads out exactly the routes that reach it.
TEST (ChannelPlan, FoldDownGains)
{
    struct Route
    {
        S::ChannelType source;
        double gain;
    };
    struct Case
    {
        const char* name;
        S set;
        std::array<std::vector<Route>, 6> targets; // L, R, C, LFE, Ls, Rs
    };
    // The square root of one half, about -3 dB.
    constexpr double h = 0.7071067811865476;
    // The doubled opening braces are the std::array and the plain array inside it. An empty route
    // list means that target must come out as zero.
    const Case cases[] = {
        { "stereo", S::stereo(), { { { { S::left, 1.0 } }, { { S::right, 1.0 } }, {}, {}, {}, {} } } },
        { "7.1",
          S::create7point1(),
          { { { { S::left, 1.0 } },
              { { S::right, 1.0 } },
              { { S::centre, 1.0 } },
              { { S::LFE, 1.0 } },
              { { S::leftSurroundSide, 1.0 }, { S::leftSurroundRear, 1.0 } },
              { { S::rightSurroundSide, 1.0 }, { S::rightSurroundRear, 1.0 } } } } },
        { "5.1.2",
          S::create5point1point2(),
          { { { { S::left, 1.0 }, { S::topSideLeft, 0.5 } },
              { { S::right, 1.0 }, { S::topSideRight, 0.5 } },
              { { S::centre, 1.0 } },
              { { S::LFE, 1.0 } },
              { { S::leftSurround, 1.0 }, { S::topSideLeft, 0.5 } },
              { { S::rightSurround, 1.0 }, { S::topSideRight, 0.5 } } } } },
        { "7.1.4",
          S::create7point1point4(),
          { { { { S::left, 1.0 }, { S::topFrontLeft, h } },
              { { S::right, 1.0 }, { S::topFrontRight, h } },
              { { S::centre, 1.0 } },
              { { S::LFE, 1.0 } },
              { { S::leftSurroundSide, 1.0 }, { S::leftSurroundRear, 1.0 }, { S::topRearLeft, h } },
              { { S::rightSurroundSide, 1.0 }, { S::rightSurroundRear, 1.0 }, { S::topRearRight, h } } } } },
        { "9.1.6",
          S::create9point1point6(),
          { { { { S::left, 1.0 }, { S::topFrontLeft, h }, { S::topSideLeft, 0.5 }, { S::wideLeft, h } },
              { { S::right, 1.0 }, { S::topFrontRight, h }, { S::topSideRight, 0.5 }, { S::wideRight, h } },
              { { S::centre, 1.0 } },
              { { S::LFE, 1.0 } },
              { { S::leftSurroundSide, 1.0 },
                { S::leftSurroundRear, 1.0 },
                { S::topRearLeft, h },
                { S::topSideLeft, 0.5 } },
              { { S::rightSurroundSide, 1.0 },
                { S::rightSurroundRear, 1.0 },
                { S::topRearRight, h },
                { S::topSideRight, 0.5 } } } } },
        // With Ls and Rs present the side surrounds are dropped; the centre pair has no role.
        { "9.1.6 ITU",
          S::create9point1point6ITU(),
          { { { { S::left, 1.0 }, { S::topFrontLeft, h }, { S::topSideLeft, 0.5 } },
              { { S::right, 1.0 }, { S::topFrontRight, h }, { S::topSideRight, 0.5 } },
              { { S::centre, 1.0 } },
              { { S::LFE, 1.0 } },
              { { S::leftSurround, 1.0 }, { S::topRearLeft, h }, { S::topSideLeft, 0.5 } },
              { { S::rightSurround, 1.0 }, { S::topRearRight, h }, { S::topSideRight, 0.5 } } } } },
    };

    constexpr int n = 4;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Powers of two make a sum show which channels went into it. In 7.1 the left side and rear
        // surrounds are channels 4 and 6, so Ls must read 16 + 64 = 80; in 5.1.2 the top side left
        // is channel 6, so L must read 1 + 0.5 * 64 = 33.
        juce::AudioBuffer<double> source (c.set.size(), n);
        for (int ch = 0; ch < c.set.size(); ++ch)
            for (int i = 0; i < n; ++i)
                source.setSample (ch, i, std::pow (2.0, ch)); // channel ch carries 2^ch
        // The junk shows whether the fold-down overwrites its target: a route that only added, or
        // a target left alone for lack of sources, would keep a value near a million.
        juce::AudioBuffer<double> target (6, n);
        for (int t = 0; t < 6; ++t)
            for (int i = 0; i < n; ++i)
                target.setSample (t, i, 1.0e6 + t);

        foldDownTo51 (source, target, buildChannelRoleMap (c.set), n);

        for (int t = 0; t < 6; ++t)
        {
            double expected = 0.0;
            for (const auto& route : c.targets[(size_t)t])
            {
                // A type missing from the layout would give index -1 and quietly add gain * 0.5 to
                // the expected sum, so a wrong table row stops the test here.
                ASSERT_GE (c.set.getChannelIndexForType (route.source), 0);
                expected += route.gain * std::pow (2.0, c.set.getChannelIndexForType (route.source));
            }
            // EXPECT_DOUBLE_EQ allows a few units in the last place, since sums with the
            // irrational gain may round differently when added in another order.
            for (int i = 0; i < n; ++i)
                EXPECT_DOUBLE_EQ (target.getSample (t, i), expected) << "target " << t;
        }
    }

    // A zero-length fold-down adds nothing.
    juce::AudioBuffer<double> target (6, 2);
    target.clear();
    juce::AudioBuffer<double> source (2, 2);
    source.clear();
    // Left reaches target 0 at gain 1, so processing even one sample would leave 1.0 there instead
    // of the cleared 0.0.
    source.setSample (0, 0, 1.0);
    foldDownTo51 (source, target, buildChannelRoleMap (S::stereo()), 0);
    EXPECT_EQ (target.getSample (0, 0), 0.0);
}
