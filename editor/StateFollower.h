#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <functional>

// Watches the processor's state tree for what the editor shows of it: a replaced state (a host
// restore, a preset load, an A/B switch) and changed EXTRA entries. The hook runs later on the
// message thread, once for any number of changes, whichever thread made them.
class StateFollower final : private juce::ValueTree::Listener, private juce::AsyncUpdater
{
public:
    // The tree must be the processor's own state member: replacing the state reassigns it.
    StateFollower (juce::ValueTree& stateToFollow, std::function<void()> onStateChanged);
    ~StateFollower() override;

    // Runs a pending hook now (for tests and for callers that need the display up to date).
    void flush() { handleUpdateNowIfNeeded(); }

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void valueTreeRedirected (juce::ValueTree& tree) override;
    void handleAsyncUpdate() override;

    bool isExtraEntry (const juce::ValueTree& tree) const;

    juce::ValueTree& state;
    std::function<void()> onChange;

    JUCE_DECLARE_NON_COPYABLE (StateFollower)
};
