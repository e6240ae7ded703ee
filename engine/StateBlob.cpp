#include "engine/StateBlob.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

namespace StateBlob
{
namespace
{
constexpr juce::uint32 binaryXmlMagic = 0x21324356; // "VC2!", little-endian, as copyXmlToBinary writes

void removeWhatStatesNeverHold (juce::XmlElement& element)
{
    // The first of several attributes of one name is the one JUCE reads back; a state tree made
    // from all of them would read the first and save the last.
    juce::StringArray names, values;
    for (int i = 0; i < element.getNumAttributes(); ++i)
    {
        const auto name = element.getAttributeName (i);
        if (! name.startsWith ("base64:") && ! names.contains (name))
        {
            names.add (name);
            values.add (element.getAttributeValue (i));
        }
    }
    if (names.size() != element.getNumAttributes())
    {
        element.removeAllAttributes();
        for (int i = 0; i < names.size(); ++i)
            element.setAttribute (names[i], values[i]);
    }

    element.deleteAllTextElements();
    for (auto* child : element.getChildIterator())
        removeWhatStatesNeverHold (*child);
}
} // namespace

bool isValidUtf8 (const char* text, std::size_t numBytes) noexcept
{
    const auto* bytes = reinterpret_cast<const unsigned char*> (text);
    std::size_t i = 0;
    while (i < numBytes && bytes[i] != 0)
    {
        const unsigned lead = bytes[i];
        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        std::size_t extra = 0;
        unsigned low = 0x80, high = 0xbf; // range of the first continuation byte
        if (lead >= 0xc2 && lead <= 0xdf)
            extra = 1;
        else if (lead >= 0xe0 && lead <= 0xef)
        {
            extra = 2;
            if (lead == 0xe0)
                low = 0xa0; // overlong
            else if (lead == 0xed)
                high = 0x9f; // surrogates
        }
        else if (lead >= 0xf0 && lead <= 0xf4)
        {
            extra = 3;
            if (lead == 0xf0)
                low = 0x90; // overlong
            else if (lead == 0xf4)
                high = 0x8f; // above U+10FFFF
        }
        else
            return false;

        if (numBytes - i <= extra)
            return false;
        for (std::size_t k = 1; k <= extra; ++k)
        {
            const unsigned continuation = bytes[i + k];
            if (continuation < (k == 1 ? low : 0x80u) || continuation > (k == 1 ? high : 0xbfu))
                return false;
        }
        i += extra + 1;
    }
    return true;
}

void replaceNonFiniteValues (const juce::ValueTree& tree, juce::AudioProcessorValueTreeState& state)
{
    for (auto child : tree)
    {
        auto* parameter = state.getParameter (child.getProperty ("id").toString());
        if (parameter == nullptr)
            continue;

        const auto stored = child.getProperty ("value");
        const auto value = stored.isString() ? stored.toString().getDoubleValue() : static_cast<double> (stored);
        if (! std::isfinite (value))
            child.setProperty ("value", parameter->convertFrom0to1 (parameter->getDefaultValue()), nullptr);
    }
}

std::unique_ptr<juce::XmlElement> parse (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != binaryXmlMagic)
        return nullptr;

    const auto storedLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (storedLength <= 0)
        return nullptr;

    const auto* text = static_cast<const char*> (data) + 8;
    const auto length = std::min (sizeInBytes - 8, storedLength);
    if (! isValidUtf8 (text, (std::size_t) length))
        return nullptr;

    // A state never holds a document type. JUCE expands entities declared in one, and some
    // declarations make it double a string for every character that follows: a hundred bytes
    // would hang the instance that loads them.
    const auto xmlText = juce::String::fromUTF8 (text, length);
    if (xmlText.contains ("<!DOCTYPE"))
        return nullptr;

    auto xml = juce::parseXML (xmlText);
    if (xml != nullptr)
        removeWhatStatesNeverHold (*xml);
    return xml;
}

juce::ValueTree parseState (const void* data, int sizeInBytes)
{
    const auto xml = parse (data, sizeInBytes);
    return xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree();
}
} // namespace StateBlob
