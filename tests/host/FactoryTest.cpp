// Reads the module's factory directly through the VST3 interfaces, as a host's scanner does.

#include "host/BundleFixture.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>

#include <dlfcn.h>

namespace
{
struct ExpectedClass
{
    const char* category;
    juce::uint32 secondWord;
    const char* subCategories;
};

std::array<juce::uint8, 16> uidBytes (juce::uint32 w1, juce::uint32 w2, const char* maker, const char* code)
{
    // JUCE's classes are made from four 32-bit words; on Linux the TUID holds them big-endian.
    const juce::uint32 words[] = { w1, w2,
                                   juce::ByteOrder::bigEndianInt (maker),
                                   juce::ByteOrder::bigEndianInt (code) };
    std::array<juce::uint8, 16> bytes {};
    Steinberg::FUID (words[0], words[1], words[2], words[3]).toTUID (reinterpret_cast<Steinberg::int8*> (bytes.data()));
    return bytes;
}

struct LoadedModule
{
    void* handle = nullptr;
    Steinberg::IPluginFactory* factory = nullptr;

    LoadedModule()
    {
        const auto binary = BundleFixture::bundle().getChildFile ("Contents/x86_64-linux/Q58 Dravo.so");
        handle = dlopen (binary.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            return;
        using Entry = bool (*) (void*);
        using GetFactory = Steinberg::IPluginFactory* (*) ();
        auto moduleEntry = reinterpret_cast<Entry> (dlsym (handle, "ModuleEntry"));
        auto getFactory = reinterpret_cast<GetFactory> (dlsym (handle, "GetPluginFactory"));
        if (moduleEntry != nullptr && getFactory != nullptr && moduleEntry (handle))
            factory = getFactory();
    }

    ~LoadedModule()
    {
        if (factory != nullptr)
            factory->release();
        if (handle != nullptr)
        {
            using Exit = bool (*)();
            if (auto moduleExit = reinterpret_cast<Exit> (dlsym (handle, "ModuleExit")))
                moduleExit();
            dlclose (handle);
        }
    }
};
} // namespace

TEST (Factory, ThreeClassesWithIdentity)
{
    LoadedModule module;
    ASSERT_NE (module.factory, nullptr) << "no factory in " << BundleFixture::bundle().getFullPathName();

    Steinberg::PFactoryInfo info;
    ASSERT_EQ (module.factory->getFactoryInfo (&info), Steinberg::kResultOk);
    EXPECT_STREQ (info.vendor, "Fennoq Trevane");

    Steinberg::IPluginFactory2* factory2 = nullptr;
    ASSERT_EQ (module.factory->queryInterface (Steinberg::IPluginFactory2::iid, (void**) &factory2), Steinberg::kResultOk);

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

        const auto wanted = uidBytes (0xABCDEF01, it->secondWord, "Fenq", "Wvmc");
        EXPECT_EQ (std::memcmp (classInfo.cid, wanted.data(), 16), 0)
            << "class id " << juce::String::toHexString (classInfo.cid, 16);
    }
    factory2->release();
}

TEST (Factory, ControllerFlagsBypassAndReadOnlyMeter)
{
    LoadedModule module;
    ASSERT_NE (module.factory, nullptr);

    // The controller learns its parameters once it is connected to the audio module, as in a host.
    const auto componentId = uidBytes (0xABCDEF01, 0x9182FAEB, "Fenq", "Wvmc");
    Steinberg::Vst::IComponent* component = nullptr;
    ASSERT_EQ (module.factory->createInstance (reinterpret_cast<const char*> (componentId.data()),
                                               Steinberg::Vst::IComponent::iid, (void**) &component),
               Steinberg::kResultOk);
    ASSERT_EQ (component->initialize (nullptr), Steinberg::kResultOk);

    const auto controllerId = uidBytes (0xABCDEF01, 0x1234ABCD, "Fenq", "Wvmc");
    Steinberg::Vst::IEditController* controller = nullptr;
    ASSERT_EQ (module.factory->createInstance (reinterpret_cast<const char*> (controllerId.data()),
                                               Steinberg::Vst::IEditController::iid, (void**) &controller),
               Steinberg::kResultOk);
    ASSERT_NE (controller, nullptr);
    ASSERT_EQ (controller->initialize (nullptr), Steinberg::kResultOk);

    Steinberg::Vst::IConnectionPoint* componentPoint = nullptr;
    Steinberg::Vst::IConnectionPoint* controllerPoint = nullptr;
    ASSERT_EQ (component->queryInterface (Steinberg::Vst::IConnectionPoint::iid, (void**) &componentPoint), Steinberg::kResultOk);
    ASSERT_EQ (controller->queryInterface (Steinberg::Vst::IConnectionPoint::iid, (void**) &controllerPoint), Steinberg::kResultOk);
    componentPoint->connect (controllerPoint);
    controllerPoint->connect (componentPoint);

    ASSERT_EQ (controller->getParameterCount(), 10);
    int bypassCount = 0, readOnlyCount = 0;
    for (int i = 0; i < controller->getParameterCount(); ++i)
    {
        Steinberg::Vst::ParameterInfo p {};
        ASSERT_EQ (controller->getParameterInfo (i, p), Steinberg::kResultOk);
        juce::String name;
        for (auto c : p.title)
        {
            if (c == 0)
                break;
            name += (juce::juce_wchar) c;
        }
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

    componentPoint->disconnect (controllerPoint);
    controllerPoint->disconnect (componentPoint);
    componentPoint->release();
    controllerPoint->release();
    controller->terminate();
    controller->release();
    component->terminate();
    component->release();
}
