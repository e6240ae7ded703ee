// Reads the module's factory directly through the VST3 interfaces, as a host's scanner does.

#include "host/RawModule.h"

using namespace RawModule;

namespace
{
// One class the module has to offer. The category is the key by which both the factory test and
// the manifest test look up their counterpart, so the order in which the module lists its classes
// does not matter.
struct ExpectedClass
{
    const char* category;
    // Second 32-bit word of the class id, handed to uidBytes; the first word is the same for all
    // three classes.
    juce::uint32 secondWord;
    // Null where there are no sub categories to expect: the factory test then skips the check,
    // while the manifest test compares with an empty string.
    const char* subCategories;
};

const ExpectedClass expected[] = {
    { "Audio Module Class", 0x9182FAEB, "Fx|Dynamics|Surround" },
    { "Component Controller Class", 0x1234ABCD, "Fx|Dynamics|Surround" },
    { "Plugin Compatibility Class", 0xC0DEF00D, nullptr },
};
} // namespace

TEST (Factory, ThreeClassesWithIdentity)
{
    LoadedModule module;
    ASSERT_NE (module.factory, nullptr) << "no factory in " << BundleFixture::bundle().getFullPathName();

    // The first interface, IPluginFactory, gives the vendor; names, versions and sub categories
    // per class need IPluginFactory2 below.
    Steinberg::PFactoryInfo info;
    ASSERT_EQ (module.factory->getFactoryInfo (&info), Steinberg::kResultOk);
    EXPECT_STREQ (info.vendor, "Fennoq Trevane");

    Steinberg::IPluginFactory2* factory2 = nullptr;
    ASSERT_EQ (module.factory->queryInterface (Steinberg::IPluginFactory2::iid, (void**) &factory2), Steinberg::kResultOk);

    ASSERT_EQ (factory2->countClasses(), 3);
    for (int i = 0; i < 3; ++i)
    {
        Steinberg::PClassInfo2 classInfo;
        ASSERT_EQ (factory2->getClassInfo2 (i, &classInfo), Steinberg::kResultOk);
        // Names the category in each failure message of this round, since the loop index alone
        // says little about which class is wrong.
        SCOPED_TRACE (classInfo.category);
        const auto it = std::find_if (std::begin (expected), std::end (expected),
                                      [&] (const auto& e) { return juce::String (e.category) == classInfo.category; });
        // An unknown category has to stop the test here, because the checks below dereference the
        // iterator.
        ASSERT_NE (it, std::end (expected));
        EXPECT_STREQ (classInfo.name, "Q58 Dravo");
        EXPECT_STREQ (classInfo.vendor, "Fennoq Trevane");
        EXPECT_STREQ (classInfo.version, "1.0.4");
        EXPECT_STREQ (classInfo.sdkVersion, "VST 3.7.12");
        if (it->subCategories != nullptr)
            EXPECT_STREQ (classInfo.subCategories, it->subCategories);

        // The id is compared as 16 raw bytes. Hosts store it in their projects to find the plugin
        // again, so a changed byte makes saved sessions lose the plugin even when name and version
        // still match.
        const auto wanted = uidBytes (0xABCDEF01, it->secondWord);
        EXPECT_EQ (std::memcmp (classInfo.cid, wanted.data(), 16), 0)
            << "class id " << juce::String::toHexString (classInfo.cid, 16);
    }
    // Gives back the reference that queryInterface added, while the module is still in scope.
    factory2->release();
}

TEST (Factory, ControllerFlagsBypassAndReadOnlyMeter)
{
    LoadedModule module;
    // Declared after the module, so it is destroyed before it.
    ConnectedPair pair (module);
    ASSERT_TRUE (pair.isValid());
    auto* controller = pair.controller;

    ASSERT_EQ (controller->getParameterCount(), 10);
    // Counting as well as checking names catches both a missing flag and a second parameter that
    // carries it.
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
            // The meter is an output of the plugin, so a host must not offer it as an automation
            // target.
            EXPECT_EQ (p.flags & Steinberg::Vst::ParameterInfo::kCanAutomate, 0);
        }
    }
    EXPECT_EQ (bypassCount, 1);
    EXPECT_EQ (readOnlyCount, 1);
}

// Hosts that scan by manifest read the classes from the bundle without loading the module.
TEST (Factory, ManifestNamesTheThreeClasses)
{
#if ! Q58_BUNDLE_HAS_MANIFEST
    // GTEST_SKIP returns from the test, so a build without a manifest does not reach the file
    // check below.
    GTEST_SKIP() << "this build writes no manifest (see targets/CMakeLists.txt)";
#endif
    const auto file = BundleFixture::bundle().getChildFile ("Contents/Resources/moduleinfo.json");
    ASSERT_TRUE (file.existsAsFile()) << file.getFullPathName();
    // The manifest's dialect allows a comma before a closing bracket; plain JSON does not.
    const auto text = file.loadFileAsString();
    // Copies the text without its trailing commas: "[1, 2, ]" becomes "[1, 2 ]", while the comma
    // between 1 and 2 stays because a digit follows it.
    juce::String strict;
    for (int i = 0; i < text.length(); ++i)
    {
        if (text[i] == ',')
        {
            int next = i + 1;
            // Looks past spaces and line breaks, as the closing bracket usually stands on the next
            // line.
            while (next < text.length() && juce::CharacterFunctions::isWhitespace (text[next]))
                ++next;
            if (next < text.length() && (text[next] == '}' || text[next] == ']'))
                continue;
        }
        strict += text[i];
    }
    juce::var manifest;
    ASSERT_TRUE (juce::JSON::parse (strict, manifest).wasOk());

    EXPECT_EQ (manifest["Name"].toString(), "Q58 Dravo");
    EXPECT_EQ (manifest["Version"].toString(), "1.0.4");
    EXPECT_EQ (manifest["Factory Info"]["Vendor"].toString(), "Fennoq Trevane");

    const auto* classes = manifest["Classes"].getArray();
    // getArray gives null when "Classes" is missing or no array, so this guards the size check and
    // the search.
    ASSERT_NE (classes, nullptr);
    ASSERT_EQ (classes->size(), 3);
    for (const auto& e : expected)
    {
        SCOPED_TRACE (e.category);
        const auto it = std::find_if (classes->begin(), classes->end(),
                                      [&] (const juce::var& c) { return c["Category"].toString() == e.category; });
        ASSERT_NE (it, classes->end());
        const auto& entry = *it;
        EXPECT_EQ (entry["Name"].toString(), "Q58 Dravo");
        EXPECT_EQ (entry["Vendor"].toString(), "Fennoq Trevane");
        EXPECT_EQ (entry["Version"].toString(), "1.0.4");
        EXPECT_EQ (entry["SDKVersion"].toString(), "VST 3.7.12");
        const auto wanted = uidBytes (0xABCDEF01, e.secondWord);
        // Group size 0 writes the 32 hex digits without the spaces that the default grouping puts
        // between bytes; upper case matches the manifest's spelling.
        EXPECT_EQ (entry["CID"].toString(), juce::String::toHexString (wanted.data(), 16, 0).toUpperCase());

        juce::StringArray subCategories;
        // A class without this list leaves the array empty. It joins to an empty string, which
        // equals the String made from the null in the table.
        if (const auto* list = entry["Sub Categories"].getArray())
            for (const auto& sub : *list)
                subCategories.add (sub.toString());
        EXPECT_EQ (subCategories.joinIntoString ("|"), juce::String (e.subCategories));
    }
}
