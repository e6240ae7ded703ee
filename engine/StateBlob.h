#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

namespace juce
{
class AudioProcessorValueTreeState;
class ValueTree;
} // namespace juce

// Reading a state blob from outside (a host's saved state, a preset file) into XML. JUCE's own
// reader trusts the bytes further than such a blob deserves, so the blob is checked first.
namespace StateBlob
{
// The XML of a blob in JUCE's binary XML format (as copyXmlToBinary writes it), or nullptr when
// the bytes are no such blob, their text is not valid UTF-8 (JUCE's parser reads past the end
// of a truncated character) or it declares a document type (whose entities JUCE expands without
// bound). What a state never holds is removed: attributes that JUCE would
// decode as binary values ("base64:" names; that decoding allocates whatever size the blob
// names), a second attribute of the same name (the state tree would read one and save the
// other), and text between elements (JUCE's single-line writer crashes on an element that
// follows text).
std::unique_ptr<juce::XmlElement> parse (const void* data, int sizeInBytes);

// The state tree of a blob, or an invalid tree when the processor would refuse the blob. Lets a
// caller check a preset file before anything depends on it being loaded.
juce::ValueTree parseState (const void* data, int sizeInBytes);

// In the children of a restored state tree (or an A/B slot), a stored parameter value that is
// no finite number becomes the parameter's default. Every child naming a parameter counts,
// whatever its type: the state tree connects them all.
void replaceNonFiniteValues (const juce::ValueTree& tree, juce::AudioProcessorValueTreeState& state);

// Strict UTF-8 up to the first NUL or the end: no stray continuation byte, no truncated,
// overlong or surrogate sequence, nothing above U+10FFFF.
bool isValidUtf8 (const char* text, std::size_t numBytes) noexcept;
} // namespace StateBlob
