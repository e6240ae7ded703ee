#include "engine/AbSlotManager.h"

#include "engine/StoredValues.h"

#include <cmath>

namespace
{
// A slot from a saved state reaches the parameters when it is switched to: every child that
// names a parameter (the state tree connects them whatever their type) gets the parameter's
// default for a stored value that is no finite number, as the live state does on restore.
void replaceNonFiniteValues (juce::ValueTree slot, juce::AudioProcessorValueTreeState& state)
{
    for (auto child : slot)
    {
        if (auto* parameter = state.getParameter (child.getProperty ("id").toString()))
        {
            const auto stored = child.getProperty ("value");
            const auto value = stored.isString() ? stored.toString().getDoubleValue() : static_cast<double> (stored);
            if (! std::isfinite (value))
                child.setProperty ("value", parameter->convertFrom0to1 (parameter->getDefaultValue()), nullptr);
        }
    }
}
} // namespace

const juce::Identifier AbSlotManager::abSlotsType { "ABSlots" };
const juce::Identifier AbSlotManager::currentSlotIsAProperty { "currentSlotIsA" };

AbSlotManager::AbSlotManager (juce::AudioProcessorValueTreeState& state)
    : slotA (state.copyState()), slotB (state.copyState()), valueTreeState (&state)
{
}

AbSlotManager::~AbSlotManager() = default;

void AbSlotManager::storeToActiveSlot()
{
    (currentSlotIsA ? slotA : slotB) = valueTreeState->copyState();
}

void AbSlotManager::copyToInactiveSlot()
{
    (currentSlotIsA ? slotB : slotA) = valueTreeState->copyState();
}

void AbSlotManager::loadSlot (const juce::ValueTree& slot)
{
    valueTreeState->replaceState (slot.createCopy());
}

void AbSlotManager::switchToA()
{
    if (currentSlotIsA)
        return;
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
    if (! abSlots.isValid() || abSlots.getNumChildren() < 2)
        return;
    slotA = abSlots.getChild (0).createCopy();
    slotB = abSlots.getChild (1).createCopy();
    replaceNonFiniteValues (slotA, *valueTreeState);
    replaceNonFiniteValues (slotB, *valueTreeState);
    currentSlotIsA = ! abSlots.hasProperty (currentSlotIsAProperty)
                  || isStoredSwitchOn (abSlots.getProperty (currentSlotIsAProperty));
}
