/*
 * Checks what a processor writes into its saved state and what it takes back from one, then how
 * the two A/B slots share that state with the live parameters. Most tests build a processor
 * through the fixture, change parameters or EXTRA entries, turn the state into a memory block and
 * load it into the same or a second processor. The block's bytes serve as the measure of equality,
 * so saving must give the same result for the same state. Where a slot switch is tested, the slot
 * being left takes the live values before the other one is loaded, and the expected numbers depend
 * on that order.
 */
#include "engine/ParameterIds.h"
#include "engine/PluginProcessor.h"
#include "engine/StoredValues.h"
#include "unit/ProcessorFixture.h"
#include "unit/TemporaryHome.h"

#include <gtest/gtest.h>

using namespace ProcessorFixture;

namespace
{
// Saves by the same call a host makes, so the block holds the slots as well as the live state. Two
// blocks compare equal when their sizes and bytes match.
juce::MemoryBlock blobOf (PluginProcessor& processor)
{
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    return blob;
}

// Reads the live value in the parameter's own units, not the normalised 0 to 1. The pointer is
// dereferenced unchecked, so the id has to belong to an existing parameter.
float plain (PluginProcessor& processor, const juce::String& id)
{
    return processor.valueTreeState.getRawParameterValue (id)->load();
}

// Looks at the direct PARAM children of one element, so the same helper reads the root or a single
// slot. The marker text keeps an absent entry apart from an empty value in a failure message.
juce::String paramValueIn (const juce::XmlElement& tree, const juce::String& id)
{
    for (auto* child : tree.getChildWithTagNameIterator ("PARAM"))
        if (child->getStringAttribute ("id") == id)
            return child->getStringAttribute ("value");
    return "<missing>";
}
} // namespace

TEST (State, BlobFormat)
{
    auto processor = makeProcessor();
    setParameter (*processor, Q58Ids::match, 1.0f);
    // A value with a fraction shows that the number survives the trip through text; it is compared
    // with a tolerance further down.
    setParameter (*processor, Q58Ids::grip, 71.3f);
    processor->setExtraProperty (780, Q58Ids::Extra::windowWidth, "EXTRA");
    // Slot A is active, so this fills slot B with the live values, Match on included. The saved
    // slot must still say off.
    processor->abSlotManager.copyToInactiveSlot();

    const auto blob = blobOf (*processor);
    const auto* bytes = static_cast<const char*> (blob.getData());
    // Nine bytes are the frame without text: four of magic, four of length and a closing zero.
    // Stopping here keeps the reads below inside the block.
    ASSERT_GT (blob.getSize(), 9u);
    EXPECT_EQ (std::memcmp (bytes, "VC2!", 4), 0);
    // The length counts the text alone. A block of 1009 bytes would have to state 1000.
    const auto length = juce::ByteOrder::littleEndianInt (bytes + 4);
    EXPECT_EQ ((size_t) length, blob.getSize() - 9);
    EXPECT_EQ (bytes[blob.getSize() - 1], 0);

    // The text is bounded by the stored length rather than by the closing zero, so a wrong length
    // shows up in the parse.
    const juce::String text (juce::CharPointer_UTF8 (bytes + 8), (size_t) length);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Q58Dravo"));
    EXPECT_FALSE (text.containsChar ('\n'));

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("Q58Dravo"));
    const int n = xml->getNumChildElements();
    ASSERT_GE (n, 12);
    int params = 0, extras = 0;
    // The last child is left out because it must be the slots element, which is checked on its own
    // below.
    for (int i = 0; i < n - 1; ++i)
    {
        params += xml->getChildElement (i)->hasTagName ("PARAM") ? 1 : 0;
        extras += xml->getChildElement (i)->hasTagName ("EXTRA") ? 1 : 0;
    }
    EXPECT_EQ (params, 10);
    EXPECT_EQ (extras, 3); // the Default preset's name and size; the width was updated in place

    const auto* slots = xml->getChildElement (n - 1);
    ASSERT_TRUE (slots->hasTagName ("ABSlots"));
    EXPECT_EQ (slots->getStringAttribute ("currentSlotIsA"), "1");
    ASSERT_EQ (slots->getNumChildElements(), 2);

    // Match is saved off everywhere while the live parameter stays on.
    EXPECT_EQ (paramValueIn (*xml, Q58Ids::match), "0.0");
    EXPECT_EQ (paramValueIn (*slots->getChildElement (0), Q58Ids::match), "0.0");
    EXPECT_EQ (paramValueIn (*slots->getChildElement (1), Q58Ids::match), "0.0");
    EXPECT_NEAR (paramValueIn (*slots->getChildElement (1), Q58Ids::grip).getFloatValue(), 71.3f, 1e-4);
    // Saving must work on a copy: the live switch is still on after the block was made with it
    // off.
    EXPECT_EQ (plain (*processor, Q58Ids::match), 1.0f);
}

TEST (State, RoundTripIntoAFreshInstance)
{
    auto source = makeProcessor();
    setParameter (*source, Q58Ids::ceiling, -6.5f);
    setParameter (*source, Q58Ids::energy, 12.0f);
    setParameter (*source, Q58Ids::match, 1.0f);
    source->setExtraProperty (true, Q58Ids::Extra::meterReference51, "EXTRA");
    // Slot A takes Energy 12 here. Flipping the flag by hand then makes B active without loading
    // it, so the live values stay and Energy 88 belongs to the live state alone. The target can
    // thus tell slot A from the live parameters.
    source->abSlotManager.storeToActiveSlot();
    source->abSlotManager.currentSlotIsA = false;
    setParameter (*source, Q58Ids::energy, 88.0f);

    const auto blob = blobOf (*source);
    auto target = makeProcessor();
    target->setStateInformation (blob.getData(), (int) blob.getSize());

    EXPECT_FLOAT_EQ (plain (*target, Q58Ids::ceiling), -6.5f);
    EXPECT_FLOAT_EQ (plain (*target, Q58Ids::energy), 88.0f);
    EXPECT_EQ (plain (*target, Q58Ids::match), 0.0f);
    // Attributes come back from XML as text, so the stored true is read as "1".
    EXPECT_EQ (target->getExtraProperty (Q58Ids::Extra::meterReference51, "EXTRA"), juce::var ("1"));
    EXPECT_FALSE (target->abSlotManager.isSlotAActive());
    // A ValueTree is a handle to shared data. Without createCopy, forcing Match off would change
    // the source's own slot.
    auto expectedSlotA = source->abSlotManager.slotA.createCopy();
    PluginProcessor::forceMatchOff (expectedSlotA); // slots are saved with Match off
    EXPECT_EQ (target->abSlotManager.slotA.toXmlString(), expectedSlotA.toXmlString());
    // Loading must leave nothing to undo, and the slots element must be taken out of the live
    // tree, or the next save could carry it twice.
    EXPECT_FALSE (target->undoManager.canUndo());
    EXPECT_FALSE (target->valueTreeState.state.getChildWithName (AbSlotManager::abSlotsType).isValid());

    // Saving again gives the same bytes.
    EXPECT_EQ (blobOf (*target), blob);
}

// Each block breaks one condition of the format. Comparing whole saved blocks covers parameters,
// EXTRA entries and slots at once.
TEST (State, RejectedBlobsChangeNothing)
{
    auto processor = makeProcessor();
    setParameter (*processor, Q58Ids::trim, 2.0f);
    processor->setExtraProperty (640, Q58Ids::Extra::windowWidth, "EXTRA");
    const auto before = blobOf (*processor);

    // The base block comes from another processor without Trim 2.0 and width 640, so a damaged
    // block that was accepted after all would change the comparison.
    auto valid = blobOf (*makeProcessor());
    juce::MemoryBlock wrongMagic (valid);
    static_cast<char*> (wrongMagic.getData())[0] = 'X';
    // Bytes 4 to 7 hold the length; the text behind them is still intact.
    juce::MemoryBlock zeroLength (valid);
    std::memset (static_cast<char*> (zeroLength.getData()) + 4, 0, 4);
    // Just the magic and the length, with no text behind them.
    juce::MemoryBlock eightBytes (valid.getData(), 8);
    juce::MemoryBlock notXml;
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("x"), notXml);
    // The header and length stay valid while the text no longer parses, so the refusal has to come
    // from the XML parser.
    std::memcpy (static_cast<char*> (notXml.getData()) + 8, "<<<<", 4);

    for (const auto* blob : { &wrongMagic, &zeroLength, &eightBytes, &notXml })
    {
        processor->setStateInformation (blob->getData(), (int) blob->getSize());
        EXPECT_EQ (blobOf (*processor), before);
    }
    processor->setStateInformation (nullptr, 0);
    EXPECT_EQ (blobOf (*processor), before);
}

// The root's tag name is not a condition for loading, and a block without a slots element must not
// reset the slots.
TEST (State, BlobWithoutSlotsKeepsSlotsAndForeignRootStillLoads)
{
    auto processor = makeProcessor();
    setParameter (*processor, Q58Ids::grip, 10.0f);
    processor->abSlotManager.copyToInactiveSlot();
    // A copy is needed here: a plain handle would follow any change to slot B and the comparison
    // would hold regardless.
    const auto slotB = processor->abSlotManager.slotB.createCopy();

    juce::XmlElement foreign ("SomethingElse");
    auto* param = foreign.createNewChildElement ("PARAM");
    param->setAttribute ("id", Q58Ids::grip);
    param->setAttribute ("value", 33.0);
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (foreign, blob);
    processor->setStateInformation (blob.getData(), (int) blob.getSize());

    EXPECT_FLOAT_EQ (plain (*processor, Q58Ids::grip), 33.0f);
    EXPECT_TRUE (processor->abSlotManager.slotB.isEquivalentTo (slotB));
}

// The three texts cover not-a-number, a number too large for a double, which overflows to
// infinity, and negative infinity. Each parameter must return to its own default, which for
// Ceiling is -1 and not zero.
TEST (State, NonFiniteStoredValuesFallBackToDefaults)
{
    auto processor = makeProcessor();
    auto xml = processor->valueTreeState.copyState().createXml();
    for (auto* child : xml->getChildWithTagNameIterator ("PARAM"))
    {
        if (child->getStringAttribute ("id") == Q58Ids::gain)
            child->setAttribute ("value", "nan");
        if (child->getStringAttribute ("id") == Q58Ids::trim)
            child->setAttribute ("value", "1e999");
        if (child->getStringAttribute ("id") == Q58Ids::ceiling)
            child->setAttribute ("value", "-inf");
    }
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (*xml, blob);
    processor->setStateInformation (blob.getData(), (int) blob.getSize());

    EXPECT_EQ (plain (*processor, Q58Ids::gain), 0.0f);
    EXPECT_EQ (plain (*processor, Q58Ids::trim), 0.0f);
    EXPECT_EQ (plain (*processor, Q58Ids::ceiling), -1.0f);
    // The remaining parameters are checked in normalised form, since one bad value must not spread
    // to them.
    for (auto* p : processor->getParameters())
        EXPECT_TRUE (std::isfinite (p->getValue()));
}

// The state tree connects a parameter to any child that names it, and the A/B slots reach the
// parameters when switched to: neither may carry a non-finite value in.
TEST (State, NonFiniteValuesInSlotsAndForeignChildrenFallBackToDefaults)
{
    auto source = makeProcessor();
    source->abSlotManager.copyToInactiveSlot();
    auto xml = source->valueTreeState.copyState().createXml();
    auto* foreign = xml->createNewChildElement ("NOT_A_PARAM");
    foreign->setAttribute ("id", Q58Ids::grip);
    foreign->setAttribute ("value", "nan");
    // The slots are taken from a saved tree and edited there, so the source's own slots are not
    // what gets damaged.
    auto slots = source->abSlotManager.saveState();
    // With A recorded as active, the later switch to B does real work; switching to the slot
    // already active does nothing.
    slots.setProperty (AbSlotManager::currentSlotIsAProperty, true, nullptr);
    // The loop variables are copies of handles, not of data, so setProperty writes into the slots
    // tree itself.
    for (auto slot : slots)
        for (auto child : slot)
            if (child.getProperty ("id").toString() == Q58Ids::composure)
                child.setProperty ("value", "-inf", nullptr);
    // The XML parent takes ownership of the raw pointer, hence the release.
    xml->addChildElement (slots.createXml().release());

    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (*xml, blob);
    auto processor = makeProcessor();
    processor->setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_EQ (plain (*processor, Q58Ids::grip), 50.0f);

    processor->abSlotManager.switchToB();
    EXPECT_EQ (plain (*processor, Q58Ids::composure), 50.0f);
    processor->abSlotManager.switchToA();
    EXPECT_EQ (plain (*processor, Q58Ids::composure), 50.0f);
    for (auto* p : processor->getParameters())
        EXPECT_TRUE (std::isfinite (p->getValue()));
}

TEST (State, ExtraAccessors)
{
    // Under AAX no Default preset is loaded at construction, so the state starts without EXTRA entries.
    auto processor = makeProcessor (juce::AudioProcessor::wrapperType_AAX);
    // An entry that does not exist reads as the text "-1", not as an empty value.
    EXPECT_EQ (processor->getExtraProperty (Q58Ids::Extra::windowWidth, "EXTRA"), juce::var ("-1"));
    EXPECT_FALSE (PluginProcessor::hasExtraChild (processor->valueTreeState));

    const int childrenBefore = processor->valueTreeState.state.getNumChildren();
    processor->setExtraProperty (780, Q58Ids::Extra::windowWidth, "EXTRA");
    EXPECT_EQ (processor->valueTreeState.state.getNumChildren(), childrenBefore + 1);
    // The type is in lower case and the id is a literal, yet the entry made above must be found:
    // the count stays one above the start and the width reads 900.
    processor->setExtraProperty (900, "FQ_Q58_WWIDTH", "extra");
    EXPECT_EQ (processor->valueTreeState.state.getNumChildren(), childrenBefore + 1);
    EXPECT_EQ ((int) processor->getExtraProperty (Q58Ids::Extra::windowWidth, "EXTRA"), 900);
    EXPECT_EQ (processor->getExtraProperty ("never set", "EXTRA"), juce::var ("-1"));
    EXPECT_TRUE (PluginProcessor::hasExtraChild (processor->valueTreeState));
}

// On means true, 1 or the word "true" in any letter case; everything else in the table is off.
// That includes -1, the answer for a missing entry, so a setting nobody stored reads as off.
TEST (State, StoredSwitchReading)
{
    const std::pair<juce::var, bool> cases[] = {
        { true, true },   { false, false }, { 1, true },         { 0, false },      { -1, false },
        { "1", true },    { "0", false },   { "-1", false },     { "true", true },  { "TRUE", true },
        { "false", false }, { "", false },  { juce::var(), false }, { "yes", false },
    };
    for (const auto& [value, on] : cases)
        EXPECT_EQ (isStoredSwitchOn (value), on) << value.toString();
}

TEST (AbSlots, StoreToggleCopyAndUndo)
{
    auto processor = makeProcessor();
    auto& slots = processor->abSlotManager;
    EXPECT_FALSE (slots.slotsDiffer());
    EXPECT_TRUE (slots.isSlotAActive());

    setParameter (*processor, Q58Ids::composure, 20.0f);
    slots.switchToB(); // A keeps 20, B holds the construction state
    EXPECT_FALSE (slots.isSlotAActive());
    EXPECT_FLOAT_EQ (plain (*processor, Q58Ids::composure), 50.0f);
    EXPECT_TRUE (slots.slotsDiffer());
    // Changing slots replaces the whole state but must not become an undo step.
    EXPECT_FALSE (processor->undoManager.canUndo());

    setParameter (*processor, Q58Ids::composure, 80.0f);
    slots.switchToB(); // already on B: nothing
    EXPECT_FLOAT_EQ (plain (*processor, Q58Ids::composure), 80.0f);
    slots.switchToA();
    EXPECT_FLOAT_EQ (plain (*processor, Q58Ids::composure), 20.0f);
    slots.switchToB();
    EXPECT_FLOAT_EQ (plain (*processor, Q58Ids::composure), 80.0f);

    // B is active with 80 live, so A's 20 is overwritten. Going to A therefore changes nothing
    // audible and the slots are equal again.
    slots.copyToInactiveSlot(); // A := current (80)
    slots.switchToA();
    EXPECT_FLOAT_EQ (plain (*processor, Q58Ids::composure), 80.0f);
    EXPECT_FALSE (slots.slotsDiffer());
}

// Both slots start from the state the Default preset brought, EXTRA entries included: the name,
// the strip's range, the settings. Switching to B shows what B holds. A Default preset that
// carries slots of its own keeps those.
TEST (AbSlots, BothSlotsStartFromTheLoadedDefaultPreset)
{
    // Set up before the first processor, because construction uses the Default preset below HOME.
    // Being declared first, it is also destroyed last, after the processors that use the folder.
    TemporaryHome home;
    const auto defaultFile = home.presetsRoot().getChildFile ("Default.Q58Preset");
    {
        auto writer = makeProcessor();
        writer->setExtraProperty (-6, Q58Ids::Extra::grStripMaxRange, "EXTRA");
        setParameter (*writer, Q58Ids::composure, 30.0f);
        juce::MemoryBlock withoutSlots;
        // The bare parameter tree is written instead of a full save, since a full save would add
        // the slots element that this half of the test must do without.
        juce::AudioProcessor::copyXmlToBinary (*writer->valueTreeState.copyState().createXml(), withoutSlots);
        ASSERT_TRUE (defaultFile.replaceWithData (withoutSlots.getData(), withoutSlots.getSize()));
    }

    const auto entryIn = [] (const juce::ValueTree& slot, const juce::String& key)
    {
        for (const auto& child : slot)
            if (child.getType() == Q58Ids::extraType && child.getProperty ("id").toString() == key)
                return child.getProperty ("value").toString();
        return juce::String ("<missing>");
    };

    auto processor = makeProcessor();
    auto& slots = processor->abSlotManager;
    for (const auto* slot : { &slots.slotA, &slots.slotB })
    {
        EXPECT_EQ (entryIn (*slot, Q58Ids::Extra::presetName), "Default");
        EXPECT_EQ (entryIn (*slot, Q58Ids::Extra::grStripMaxRange), "-6");
    }
    EXPECT_FALSE (slots.slotsDiffer());
    EXPECT_FALSE (processor->isModifiedSinceLoadOrSave());

    slots.switchToB();
    EXPECT_EQ (processor->getExtraProperty (Q58Ids::Extra::presetName, "EXTRA").toString(), "Default");
    EXPECT_EQ ((int)processor->getExtraProperty (Q58Ids::Extra::grStripMaxRange, "EXTRA"), -6);
    EXPECT_FLOAT_EQ (plain (*processor, Q58Ids::composure), 30.0f);

    // Now with slots in the file (A at Composure 30, B live and stored at 70): A keeps its 30.
    setParameter (*processor, Q58Ids::composure, 70.0f);
    slots.storeToActiveSlot();
    const auto withSlots = blobOf (*processor);
    ASSERT_TRUE (defaultFile.replaceWithData (withSlots.getData(), withSlots.getSize()));
    auto another = makeProcessor();
    EXPECT_FALSE (another->abSlotManager.isSlotAActive());
    EXPECT_FLOAT_EQ (plain (*another, Q58Ids::composure), 70.0f);
    another->abSlotManager.switchToA();
    EXPECT_FLOAT_EQ (plain (*another, Q58Ids::composure), 30.0f);
}

// The fold-down measuring choice is kept beside the state: every road that replaces the state
// reads it again. A state that records none (the slots made at construction, a preset without the
// entry) keeps the current choice and records it, so the next save keeps it too.
TEST (AbSlots, FoldDownChoiceIsKeptOnEveryRoad)
{
    // The three ways the state can be replaced. Each is run on a fresh processor with the choice
    // switched on first.
    enum Road
    {
        toggle,
        loadSlot,
        blobWithoutEntry
    };
    for (Road road : { toggle, loadSlot, blobWithoutEntry })
    {
        SCOPED_TRACE (road);
        const auto layout = juce::AudioChannelSet::create7point1point4();
        auto processor = makeProcessor();
        ASSERT_TRUE (setLayout (*processor, layout));
        processor->prepareToPlay (48000.0, 256);
        ASSERT_TRUE (processor->setMeterReference51 (true));
        auto& slots = processor->abSlotManager;

        if (road == toggle)
        {
            slots.switchToB();
        }
        else if (road == loadSlot)
        {
            // The steps of a switch done singly: keep A, mark B active, load B. Slot B dates from
            // construction, before the choice was made, so it records none.
            slots.storeToActiveSlot();
            slots.currentSlotIsA = false;
            slots.loadSlot (slots.slotB);
        }
        else
        {
            // An instance made as AAX starts without EXTRA entries, so its block says nothing
            // about the choice.
            const auto blob = blobOf (*makeProcessor (juce::AudioProcessor::wrapperType_AAX));
            processor->setStateInformation (blob.getData(), (int)blob.getSize());
        }

        EXPECT_TRUE (processor->isMeasuringOnFoldDown());
        EXPECT_TRUE (isStoredSwitchOn (processor->getExtraProperty (Q58Ids::Extra::meterReference51, "EXTRA")));
        EXPECT_FALSE (processor->undoManager.canUndo());

        // The live flag alone is not enough: the save made after the replacement must carry the
        // choice into another processor. There the state arrives before prepareToPlay, so the
        // choice must also survive preparation.
        const auto saved = blobOf (*processor);
        auto reloaded = makeProcessor();
        ASSERT_TRUE (setLayout (*reloaded, layout));
        reloaded->setStateInformation (saved.getData(), (int)saved.getSize());
        reloaded->prepareToPlay (48000.0, 256);
        EXPECT_TRUE (reloaded->isMeasuringOnFoldDown());

        // A state that records the choice brings it.
        if (road == toggle)
        {
            // B is active here. Leaving it records off in B, while A recorded on when it was left;
            // going to A must therefore give on, and returning to B gives off.
            processor->setMeterReference51 (false);
            slots.switchToA(); // A recorded the choice when it was left
            EXPECT_TRUE (processor->isMeasuringOnFoldDown());
            slots.switchToB();
            EXPECT_FALSE (processor->isMeasuringOnFoldDown());
        }
    }
}
