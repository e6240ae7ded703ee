#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// JUCE's hosting needs its message system for the whole run.
int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
