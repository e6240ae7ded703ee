#include "fuzz/StateChecks.h"

#include "fuzz/FuzzSupport.h"

#include "engine/ParameterIds.h"

namespace StateChecks
{
void checkRestoredState (PluginProcessor& processor, const char* target)
{
    using namespace FuzzSupport;
    const juce::String name (target);

    checkParameters (processor, (name + ": restore").toRawUTF8());
    processAndCheck (processor, (name + ": audio after restore").toRawUTF8());

    // The slots came from the blob too; switching loads them into the live state.
    auto& slots = processor.abSlotManager;
    for (int step = 0; step < 2; ++step)
    {
        if (slots.isSlotAActive())
            slots.switchToB();
        else
            slots.switchToA();
        checkParameters (processor, (name + ": A/B switch").toRawUTF8());
        processAndCheck (processor, (name + ": audio after A/B switch").toRawUTF8());
    }

    // What an instance saves, a fresh instance restores: the same parameter values and slot.
    const auto saved = stateOf (processor);
    auto fresh = makeProcessor();
    fresh->setStateInformation (saved.getData(), (int) saved.getSize());
    checkParameters (*fresh, (name + ": restore of the saved state").toRawUTF8());

    const auto& before = processor.getParameters();
    const auto& after = fresh->getParameters();
    for (int i = 0; i < before.size(); ++i)
    {
        // Match is saved off on purpose.
        const auto id = dynamic_cast<juce::RangedAudioParameter*> (before[i])->getParameterID();
        if (id != Q58Ids::match && id != Q58Ids::gainReduction
            && ! juce::exactlyEqual (before[i]->getValue(), after[i]->getValue()))
            fail ((name + ": save and restore").toRawUTF8(),
                  id + " was " + juce::String (before[i]->getValue()) + ", restored " + juce::String (after[i]->getValue()));
    }
    if (fresh->abSlotManager.isSlotAActive() != slots.isSlotAActive())
        fail ((name + ": save and restore").toRawUTF8(), "the active A/B slot changed");
}
} // namespace StateChecks
