#pragma once

#include "fuzz/FuzzInput.h"

#include <juce_core/juce_core.h>

#include <memory>

// A valid saved state, and edits of it that keep its XML well formed: fuzz bytes choose which
// element and attribute to change and the text to put there, so the restore code meets the
// values and structure a damaged or hand-edited blob can have.
namespace StateEdits
{
enum Kind : std::uint8_t
{
    replaceValue,
    addAttribute,
    removeAttribute,
    removeElement,
    duplicateElement,
    renameElement,
    numKinds
};

// A state with changed parameters, every EXTRA entry and two different A/B slots, slot B active.
std::unique_ptr<juce::XmlElement> makeTemplate();

// Every element of the tree, the root first, in document order.
juce::Array<juce::XmlElement*> elementsOf (juce::XmlElement& root);

// Reads edits from the input until it is used up (at most 32) and applies them.
void applyEdits (juce::XmlElement& root, FuzzInput& input);

// The bytes of one edit, for the seed corpus.
juce::MemoryBlock encodeEdit (int element, int attribute, Kind kind, const juce::String& text);
} // namespace StateEdits
