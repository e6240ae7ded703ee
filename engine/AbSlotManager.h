#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

// The two A/B comparison snapshots of the whole state tree, EXTRA entries included.
class AbSlotManager
{
public:
    explicit AbSlotManager (juce::AudioProcessorValueTreeState& state);
    ~AbSlotManager();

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

private:
    juce::AudioProcessorValueTreeState* valueTreeState;

    JUCE_DECLARE_NON_COPYABLE (AbSlotManager)
};
