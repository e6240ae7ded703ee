#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Points HOME and the XDG variables at a fresh folder for one test, so files the plug-in writes
// land there, and puts everything back (and deletes the folder) afterwards.
class TemporaryHome
{
public:
    TemporaryHome()
    {
        auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                           .getChildFile ("q58-home-XXXXXX").getFullPathName().toStdString();
        if (mkdtemp (pattern.data()) != nullptr)
            home = juce::File (pattern);

        set ("HOME", home.getFullPathName());
        set ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName());
        set ("XDG_DATA_HOME", home.getChildFile (".local/share").getFullPathName());
        set ("XDG_CACHE_HOME", home.getChildFile (".cache").getFullPathName());
        set ("XDG_DOCUMENTS_DIR", home.getChildFile ("Documents").getFullPathName());
    }

    ~TemporaryHome()
    {
        for (auto it = saved.rbegin(); it != saved.rend(); ++it)
        {
            if (it->second)
                setenv (it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv (it->first.c_str());
        }
        if (home != juce::File())
            home.deleteRecursively();
    }

    // Overrides a variable for the rest of the test (restored with the others).
    void set (const char* name, const juce::String& value)
    {
        const char* old = std::getenv (name);
        saved.emplace_back (name, old != nullptr ? std::optional<std::string> (old) : std::nullopt);
        setenv (name, value.toRawUTF8(), 1);
    }

    // Whether names differing only in letter case are different files in this folder.
    bool isCaseSensitive() const
    {
        const auto probe = home.getChildFile ("case-probe");
        probe.replaceWithText ("x");
        const bool sensitive = ! home.getChildFile ("CASE-PROBE").exists();
        probe.deleteFile();
        return sensitive;
    }

    juce::File documents() const { return home.getChildFile ("Documents"); }
    juce::File presetsRoot() const { return documents().getChildFile ("Fennoq Trevane/Q58 Dravo/Presets"); }

    juce::File home;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;

    JUCE_DECLARE_NON_COPYABLE (TemporaryHome)
};

// Everything directly in the folder, hidden files included, sorted.
inline juce::StringArray namesIn (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& entry : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        names.add (entry.getFileName());
    names.sort (false);
    return names;
}
