/*
 * Listens to a state tree and turns the changes that matter into one deferred callback. The
 * listener methods only filter and trigger; AsyncUpdater folds repeated triggers into a single
 * pending handleAsyncUpdate().
 */
#include "editor/StateFollower.h"

#include "engine/ParameterIds.h"

StateFollower::StateFollower (juce::ValueTree& stateToFollow, std::function<void()> onStateChanged)
    : state (stateToFollow)
    , onChange (std::move (onStateChanged))
{
    state.addListener (this);
}

StateFollower::~StateFollower()
{
    state.removeListener (this);
    // Comes after the listener is removed, so no further tree change can queue another update.
    cancelPendingUpdate();
}

bool StateFollower::isExtraEntry (const juce::ValueTree& tree) const
{
    // Parameter values flow through the PARAM children all the time; only EXTRA entries count.
    return tree.getParent() == state && tree.getType().toString().equalsIgnoreCase (Q58Ids::extraType.toString());
}

void StateFollower::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier&)
{
    if (isExtraEntry (tree))
        triggerAsyncUpdate();
}

void StateFollower::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    if (parent == state && isExtraEntry (child))
        triggerAsyncUpdate();
}

void StateFollower::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree&, int)
{
    // A removed child no longer has this parent, so isExtraEntry() would reject it; any direct
    // removal counts instead.
    if (parent == state)
        triggerAsyncUpdate();
}

void StateFollower::valueTreeRedirected (juce::ValueTree&)
{
    triggerAsyncUpdate();
}

void StateFollower::handleAsyncUpdate()
{
    if (onChange)
        onChange();
}
