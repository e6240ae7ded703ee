#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

// JUCE's hosting needs its message system for the whole run.
int main (int argc, char** argv)
{
    // Nothing here needs a display. Without DISPLAY, JUCE connects to ":0.0", which may be the
    // virtual display of a GUI test running beside, and is killed when that display goes.
    setenv ("DISPLAY", ":4095", 1);

    const juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
