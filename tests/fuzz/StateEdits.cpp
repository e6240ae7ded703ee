/*
 * Turns fuzz bytes into structured changes of a valid state's XML, so that an input alters single
 * values and elements instead of breaking the whole blob. makeTemplate saves a configured
 * processor and parses the result; applyEdits then changes such a tree in place, one decoded
 * record after another. encodeEdit writes a record in the layout applyEdits reads: element,
 * attribute choice, kind, text length, text. The two must change together, or saved inputs decode
 * to other edits.
 */
#include "fuzz/StateEdits.h"

#include "engine/ParameterIds.h"
#include "fuzz/FuzzSupport.h"

namespace StateEdits
{
namespace
{
// Names an edit may give: the ones the restore code looks for, JUCE's binary-value prefix and
// a stranger.
const char* const attributeNames[] = { "id", "value", "currentSlotIsA", "base64:value", "base64:id", "x" };
const char* const elementNames[] = { "PARAM", "EXTRA", "ABSlots", "Q58Dravo", "x" };

// Lists a parent before its children, so index 0 is the root and the numbering follows document
// order.
void collect (juce::XmlElement& element, juce::Array<juce::XmlElement*>& into)
{
    into.add (&element);
    for (auto* child : element.getChildIterator())
        collect (*child, into);
}

// Compares addresses, not contents, because a duplicated element has a twin that looks the same.
int indexInParent (const juce::XmlElement& parent, const juce::XmlElement& element)
{
    for (int i = 0; i < parent.getNumChildElements(); ++i)
        if (parent.getChildElement (i) == &element)
            return i;
    return -1;
}
} // namespace

std::unique_ptr<juce::XmlElement> makeTemplate()
{
    auto processor = FuzzSupport::makeProcessor();
    const auto set = [&processor] (const juce::String& id, float plain)
    {
        auto* parameter = processor->valueTreeState.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    };

    set (Q58Ids::grip, 71.3f);
    set (Q58Ids::ceiling, -3.5f);
    processor->setExtraProperty (true, Q58Ids::Extra::meterReference51, Q58Ids::extraType.toString());
    processor->setExtraProperty (1, Q58Ids::Extra::redDotState, Q58Ids::extraType.toString());
    processor->setExtraProperty (24, Q58Ids::Extra::grStripMaxRange, Q58Ids::extraType.toString());
    processor->setExtraProperty (2, Q58Ids::Extra::version, Q58Ids::extraType.toString());
    // The first store comes before the switch and the second after further changes, so each is
    // made with different parameter values live.
    processor->abSlotManager.storeToActiveSlot();
    processor->abSlotManager.switchToB();
    set (Q58Ids::gain, 4.0f);
    set (Q58Ids::bypass, 1.0f);
    set (Q58Ids::match, 1.0f);
    processor->abSlotManager.storeToActiveSlot();

    const auto blob = FuzzSupport::stateOf (*processor);
    auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    if (xml == nullptr)
        FuzzSupport::fail ("state template", "the processor's own state does not parse");
    return xml;
}

// The pointers are borrowed from the tree and go stale once an element is removed. The list holds
// at least the root.
juce::Array<juce::XmlElement*> elementsOf (juce::XmlElement& root)
{
    juce::Array<juce::XmlElement*> elements;
    collect (root, elements);
    return elements;
}

void applyEdits (juce::XmlElement& root, FuzzInput& input)
{
    // The cap bounds the work and how far repeated duplication can grow the tree.
    for (int edit = 0; edit < 32 && ! input.isEmpty(); ++edit)
    {
        // Collected anew for each edit, as the previous one may have deleted or added elements.
        const auto elements = elementsOf (root);
        auto& element = *elements[input.takeByte() % elements.size()];
        const int attributeChoice = input.takeByte();
        const auto kind = static_cast<Kind> (input.takeByte() % numKinds);
        // Read even for kinds that ignore it, so the next record starts at the right byte.
        const auto text = input.takeShortText();

        const int numAttributes = element.getNumAttributes();
        switch (kind)
        {
            case replaceValue:
                // Guards the modulo against zero. With two attributes, choice 5 replaces the one
                // at index 1.
                if (numAttributes > 0)
                    element.setAttribute (element.getAttributeName (attributeChoice % numAttributes), text);
                break;
            case addAttribute:
                element.setAttribute (attributeNames[attributeChoice % (int) std::size (attributeNames)], text);
                break;
            case removeAttribute:
                if (numAttributes > 0)
                    element.removeAttribute (element.getAttributeName (attributeChoice % numAttributes));
                break;
            case removeElement:
                // The root has no parent, so it is never removed or duplicated and the caller's
                // reference stays valid.
                if (auto* parent = root.findParentElementOf (&element))
                    parent->removeChildElement (&element, true);
                break;
            case duplicateElement:
                if (auto* parent = root.findParentElementOf (&element))
                    parent->insertChildElement (new juce::XmlElement (element), indexInParent (*parent, element) + 1);
                break;
            case renameElement:
                element.setTagName (elementNames[attributeChoice % (int) std::size (elementNames)]);
                break;
            case numKinds:
                break;
        }
    }
}

juce::MemoryBlock encodeEdit (int element, int attribute, Kind kind, const juce::String& text)
{
    juce::MemoryBlock bytes;
    const auto utf8 = text.toUTF8();
    // sizeInBytes counts the terminating zero, hence the minus one. Longer text is cut to 255
    // bytes, the most the length byte can hold; "-7.5" gives length 4 and a record of 8 bytes.
    const auto length = (std::uint8_t) std::min<size_t> (255, utf8.sizeInBytes() - 1);
    const std::uint8_t head[] = { (std::uint8_t) element, (std::uint8_t) attribute, (std::uint8_t) kind, length };
    bytes.append (head, sizeof (head));
    bytes.append (utf8.getAddress(), length);
    return bytes;
}
} // namespace StateEdits
