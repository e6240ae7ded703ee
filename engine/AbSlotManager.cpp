/*
 * Keeps two independent copies of the plug-in's state and swaps them with the live one. Switching
 * stores the live state in the slot being left, then loads the other. Edits stay in the live state
 * until a store, so comparing or saving the slots does not see them before that. The state object
 * must outlive the manager.
 */
#include "engine/AbSlotManager.h"

#include "engine/StateBlob.h"
#include "engine/StoredValues.h"

const juce::Identifier AbSlotManager::abSlotsType { "ABSlots" };
const juce::Identifier AbSlotManager::currentSlotIsAProperty { "currentSlotIsA" };

AbSlotManager::AbSlotManager (juce::AudioProcessorValueTreeState& state)
    : slotA (state.copyState()), slotB (state.copyState()), valueTreeState (&state)
{
}

AbSlotManager::~AbSlotManager() = default;

void AbSlotManager::takeBothFromState()
{
    slotA = valueTreeState->copyState();
    // A second copy, not slotB = slotA: a ValueTree is a reference, so both slots would share one
    // tree.
    slotB = valueTreeState->copyState();
}

void AbSlotManager::storeToActiveSlot()
{
    (currentSlotIsA ? slotA : slotB) = valueTreeState->copyState();
    slotsChanged();
}

void AbSlotManager::copyToInactiveSlot()
{
    (currentSlotIsA ? slotB : slotA) = valueTreeState->copyState();
    slotsChanged();
}

void AbSlotManager::loadSlot (const juce::ValueTree& slot)
{
    // The tree passed in becomes the live state; without the copy, later edits would write into
    // the slot.
    valueTreeState->replaceState (slot.createCopy());
    if (onStateReplaced)
        onStateReplaced();
    slotsChanged();
}

void AbSlotManager::slotsChanged()
{
    if (onSlotsChanged)
        onSlotsChanged();
}

void AbSlotManager::switchToA()
{
    if (currentSlotIsA)
        return;
    // Must run before the flag changes, while the live state still belongs to B; afterwards it
    // would overwrite A.
    storeToActiveSlot();
    currentSlotIsA = true;
    loadSlot (slotA);
}

void AbSlotManager::switchToB()
{
    if (! currentSlotIsA)
        return;
    storeToActiveSlot();
    currentSlotIsA = false;
    loadSlot (slotB);
}

bool AbSlotManager::slotsDiffer() const
{
    // Compares references, not contents; it also settles the case of two invalid slots.
    if (slotA == slotB)
        return false;
    if (! slotA.isValid() || ! slotB.isValid())
        return true;
    return ! slotA.isEquivalentTo (slotB);
}

juce::ValueTree AbSlotManager::saveState() const
{
    juce::ValueTree slots (abSlotsType);
    if (slotA.isValid())
        slots.appendChild (slotA.createCopy(), nullptr);
    if (slotB.isValid())
        slots.appendChild (slotB.createCopy(), nullptr);
    slots.setProperty (currentSlotIsAProperty, currentSlotIsA, nullptr);
    return slots;
}

void AbSlotManager::restoreState (const juce::ValueTree& abSlots)
{
    // An incomplete tree leaves both slots and the flag as they were.
    if (! abSlots.isValid() || abSlots.getNumChildren() < 2)
        return;
    slotA = abSlots.getChild (0).createCopy();
    slotB = abSlots.getChild (1).createCopy();
    // A slot reaches the parameters when it is switched to: the same checks as the live state.
    StateBlob::replaceNonFiniteValues (slotA, *valueTreeState);
    StateBlob::replaceNonFiniteValues (slotB, *valueTreeState);
    currentSlotIsA = ! abSlots.hasProperty (currentSlotIsAProperty)
                  || isStoredSwitchOn (abSlots.getProperty (currentSlotIsAProperty));
}
