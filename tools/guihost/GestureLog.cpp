/*
 * Listens to the instance's parameters for the log's whole lifetime, so the instance must outlive
 * it, and tallies gesture begins and ends by parameter index under one lock.
 */
#include "GestureLog.h"

GestureLog::GestureLog (juce::AudioPluginInstance& instanceToWatch)
    : instance (instanceToWatch)
{
    for (auto* p : instance.getParameters())
        p->addListener (this);
}

GestureLog::~GestureLog()
{
    for (auto* p : instance.getParameters())
        p->removeListener (this);
}

GestureLog::Counts GestureLog::peek (int parameterIndex) const
{
    const juce::ScopedLock sl (lock);
    const auto found = counts.find (parameterIndex);
    return found == counts.end() ? Counts {} : found->second;
}

GestureLog::Counts GestureLog::take (int parameterIndex)
{
    const juce::ScopedLock sl (lock);
    // Indexing adds a zero entry for a parameter without gestures; the erase removes it again.
    const auto result = counts[parameterIndex];
    counts.erase (parameterIndex);
    return result;
}

void GestureLog::parameterGestureChanged (int parameterIndex, bool gestureIsStarting)
{
    const juce::ScopedLock sl (lock);
    auto& c = counts[parameterIndex];
    (gestureIsStarting ? c.begins : c.ends) += 1;
}
