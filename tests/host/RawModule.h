/*
 * Maps the plug-in's shared library into the process, runs its entry function and creates VST3
 * objects straight from the factory. A LoadedModule owns the library handle and one factory
 * reference; a ConnectedPair takes two objects from it, initialises them and joins their
 * connection points. Those objects run code inside the library, so the module has to outlive the
 * pair. A failed load or creation leaves null pointers, so tests check isValid() first.
 */
#pragma once

// The module loaded by hand through its entry points and factory, as a host's scanner does.

#include "host/BundleFixture.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>

#include <dlfcn.h>

namespace RawModule
{
// JUCE's class IDs are four 32-bit words; FUID lays them out in this platform's TUID byte order.
inline std::array<juce::uint8, 16> uidBytes (juce::uint32 w1, juce::uint32 w2)
{
    std::array<juce::uint8, 16> bytes {};
    Steinberg::FUID (w1, w2, juce::ByteOrder::bigEndianInt ("Fenq"), juce::ByteOrder::bigEndianInt ("Wvmc"))
        .toTUID (reinterpret_cast<Steinberg::int8*> (bytes.data()));
    return bytes;
}

inline const auto audioModuleId = uidBytes (0xABCDEF01, 0x9182FAEB);
inline const auto controllerId = uidBytes (0xABCDEF01, 0x1234ABCD);

struct LoadedModule
{
    void* handle = nullptr;
    Steinberg::IPluginFactory* factory = nullptr;

    LoadedModule()
    {
        const auto binary = BundleFixture::bundle().getChildFile ("Contents/x86_64-linux/Q58 Dravo.so");
        // RTLD_NOW resolves the library's functions here, so a missing one gives a null handle
        // instead of a crash in a later call.
        handle = dlopen (binary.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            return;
        using Entry = bool (*) (void*);
        using GetFactory = Steinberg::IPluginFactory* (*) ();
        auto moduleEntry = reinterpret_cast<Entry> (dlsym (handle, "ModuleEntry"));
        auto getFactory = reinterpret_cast<GetFactory> (dlsym (handle, "GetPluginFactory"));
        // The entry function has to succeed before the factory is requested; otherwise factory
        // stays null and create() returns null.
        if (moduleEntry != nullptr && getFactory != nullptr && moduleEntry (handle))
            factory = getFactory();
    }

    ~LoadedModule()
    {
        // The factory's code lives in the library, so its reference goes first, then the module's
        // exit function runs, and the mapping is closed last.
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

    // The class ID goes in as 16 raw bytes, not as text. The caller owns the returned reference,
    // and the cast from void* holds because createInstance was asked for Interface::iid.
    template <typename Interface>
    Interface* create (const std::array<juce::uint8, 16>& classId)
    {
        void* object = nullptr;
        if (factory == nullptr
            || factory->createInstance (reinterpret_cast<const char*> (classId.data()), Interface::iid, &object)
                   != Steinberg::kResultOk)
            return nullptr;
        return static_cast<Interface*> (object);
    }
};

// An audio module and its edit controller, initialised and connected as a host connects them.
struct ConnectedPair
{
    explicit ConnectedPair (LoadedModule& module)
        : component (module.create<Steinberg::Vst::IComponent> (audioModuleId)),
          controller (module.create<Steinberg::Vst::IEditController> (controllerId))
    {
        if (component == nullptr || controller == nullptr)
            return;
        component->initialize (nullptr);
        controller->initialize (nullptr);
        component->queryInterface (Steinberg::Vst::IConnectionPoint::iid, (void**) &componentPoint);
        controller->queryInterface (Steinberg::Vst::IConnectionPoint::iid, (void**) &controllerPoint);
        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            // connect() tells only the object it is called on about its peer, so the link takes
            // one call each way.
            componentPoint->connect (controllerPoint);
            controllerPoint->connect (componentPoint);
        }
    }

    ~ConnectedPair()
    {
        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->disconnect (controllerPoint);
            controllerPoint->disconnect (componentPoint);
        }
        // queryInterface added a reference for each point, so these are released separately from
        // the objects, and before terminate().
        for (auto* point : { componentPoint, controllerPoint })
            if (point != nullptr)
                point->release();
        if (controller != nullptr)
        {
            controller->terminate();
            controller->release();
        }
        if (component != nullptr)
        {
            component->terminate();
            component->release();
        }
    }

    bool isValid() const { return componentPoint != nullptr && controllerPoint != nullptr; }

    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::Vst::IEditController* controller = nullptr;
    Steinberg::Vst::IConnectionPoint* componentPoint = nullptr;
    Steinberg::Vst::IConnectionPoint* controllerPoint = nullptr;
};

// The title is a fixed-size array, so the loop ends at the first zero or, without one, at the
// array's end.
inline juce::String titleOf (const Steinberg::Vst::ParameterInfo& info)
{
    juce::String name;
    for (auto c : info.title)
    {
        if (c == 0)
            break;
        name += (juce::juce_wchar) c;
    }
    return name;
}
} // namespace RawModule
