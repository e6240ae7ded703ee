#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

// Every processor writes its Default preset below HOME: point HOME and the XDG folders at a
// throw-away folder for the whole run, however the binary was started.
int main (int argc, char** argv)
{
    char pattern[] = "/tmp/q58-unit-home-XXXXXX";
    if (mkdtemp (pattern) == nullptr)
        return 2;
    const std::string home (pattern);
    setenv ("HOME", home.c_str(), 1);
    setenv ("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    setenv ("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    setenv ("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);

    // Nothing here needs a display. Without DISPLAY, JUCE connects to ":0.0", which may be the
    // virtual display of a GUI test running beside, and is killed when that display goes.
    setenv ("DISPLAY", ":4095", 1);

    int result = 0;
    {
        const juce::ScopedJuceInitialiser_GUI juce;
        ::testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
    }
    juce::File (home).deleteRecursively();
    return result;
}
