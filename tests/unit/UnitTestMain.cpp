#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// The processor's timers and value-tree state need JUCE's message system.
int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
