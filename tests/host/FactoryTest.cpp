// Reads the module's factory directly through the VST3 interfaces, as a host's scanner does.

#include "host/RawModule.h"

using namespace RawModule;

TEST (Factory, ThreeClassesWithIdentity)
{
    LoadedModule module;
    ASSERT_NE (module.factory, nullptr) << "no factory in " << BundleFixture::bundle().getFullPathName();

    Steinberg::PFactoryInfo info;
    ASSERT_EQ (module.factory->getFactoryInfo (&info), Steinberg::kResultOk);
    EXPECT_STREQ (info.vendor, "Fennoq Trevane");

    Steinberg::IPluginFactory2* factory2 = nullptr;
    ASSERT_EQ (module.factory->queryInterface (Steinberg::IPluginFactory2::iid, (void**) &factory2), Steinberg::kResultOk);

    struct ExpectedClass
    {
        const char* category;
        juce::uint32 secondWord;
        const char* subCategories;
    };
    const ExpectedClass expected[] = {
        { "Audio Module Class", 0x9182FAEB, "Fx|Dynamics|Surround" },
        { "Component Controller Class", 0x1234ABCD, "Fx|Dynamics|Surround" },
        { "Plugin Compatibility Class", 0xC0DEF00D, nullptr },
    };

    ASSERT_EQ (factory2->countClasses(), 3);
    for (int i = 0; i < 3; ++i)
    {
        Steinberg::PClassInfo2 classInfo;
        ASSERT_EQ (factory2->getClassInfo2 (i, &classInfo), Steinberg::kResultOk);
        SCOPED_TRACE (classInfo.category);
        const auto it = std::find_if (std::begin (expected), std::end (expected),
                                      [&] (const auto& e) { return juce::String (e.category) == classInfo.category; });
        ASSERT_NE (it, std::end (expected));
        EXPECT_STREQ (classInfo.name, "Q58 Dravo");
        EXPECT_STREQ (classInfo.vendor, "Fennoq Trevane");
        EXPECT_STREQ (classInfo.version, "1.0.4");
        EXPECT_STREQ (classInfo.sdkVersion, "VST 3.7.12");
        if (it->subCategories != nullptr)
            EXPECT_STREQ (classInfo.subCategories, it->subCategories);

        const auto wanted = uidBytes (0xABCDEF01, it->secondWord);
        EXPECT_EQ (std::memcmp (classInfo.cid, wanted.data(), 16), 0)
            << "class id " << juce::String::toHexString (classInfo.cid, 16);
    }
    factory2->release();
}

TEST (Factory, ControllerFlagsBypassAndReadOnlyMeter)
{
    LoadedModule module;
    ConnectedPair pair (module);
    ASSERT_TRUE (pair.isValid());
    auto* controller = pair.controller;

    ASSERT_EQ (controller->getParameterCount(), 10);
    int bypassCount = 0, readOnlyCount = 0;
    for (int i = 0; i < controller->getParameterCount(); ++i)
    {
        Steinberg::Vst::ParameterInfo p {};
        ASSERT_EQ (controller->getParameterInfo (i, p), Steinberg::kResultOk);
        const auto name = titleOf (p);
        if ((p.flags & Steinberg::Vst::ParameterInfo::kIsBypass) != 0)
        {
            ++bypassCount;
            EXPECT_EQ (name, "Bypass");
        }
        if ((p.flags & Steinberg::Vst::ParameterInfo::kIsReadOnly) != 0)
        {
            ++readOnlyCount;
            EXPECT_EQ (name, "Gain Reduction");
            EXPECT_EQ (p.flags & Steinberg::Vst::ParameterInfo::kCanAutomate, 0);
        }
    }
    EXPECT_EQ (bypassCount, 1);
    EXPECT_EQ (readOnlyCount, 1);
}
