#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

// The two A/B comparison snapshots of the whole state tree, EXTRA entries included.
class AbSlotManager
{
public:
    explicit AbSlotManager (juce::AudioProcessorValueTreeState& state);
    ~AbSlotManager();

    // Both slots become copies of the state as it is now; for a state that has just been set up.
    void takeBothFromState();

    void storeToActiveSlot();
    void loadSlot (const juce::ValueTree& slot);
    void copyToInactiveSlot();
    void switchToA();
    void switchToB();
    bool isSlotAActive() const noexcept { return currentSlotIsA; }
    bool slotsDiffer() const;

    // The ABSlots tree a state blob carries, and its restore.
    juce::ValueTree saveState() const;
    void restoreState (const juce::ValueTree& abSlots);

    static const juce::Identifier abSlotsType;
    static const juce::Identifier currentSlotIsAProperty;

    juce::ValueTree slotA;
    juce::ValueTree slotB;
    bool currentSlotIsA = true;

    // Called after loadSlot has replaced the state, so the owner can re-read what it keeps
    // beside the state tree.
    std::function<void()> onStateReplaced;

    // Called whenever a slot is stored, copied or loaded: the A/B comparison changed.
    std::function<void()> onSlotsChanged;

private:
    void slotsChanged();

    juce::AudioProcessorValueTreeState* valueTreeState;

    JUCE_DECLARE_NON_COPYABLE (AbSlotManager)
};
