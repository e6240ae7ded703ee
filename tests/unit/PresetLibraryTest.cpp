/*
 * Checks how the preset library finds, creates, loads and rewrites the Default preset, using real
 * files below a temporary home folder. Most tests build a processor, which takes the Default step
 * as it is constructed, then compare the file on disk with the live value tree. A processor made
 * with the AAX wrapper type skips that step, so tests use it to produce reference states or to
 * call the library by hand. The temporary home has to be set up before a processor or library is
 * built, because the presets root is looked up below it. Blobs are read back with helpers that do
 * not go through the library.
 */
#include "engine/ParameterIds.h"
#include "platform/PlatformFolders.h"
#include "presets/PresetLibrary.h"
#include "unit/ProcessorFixture.h"
#include "unit/ScopedFileSizeLimit.h"
#include "unit/TemporaryHome.h"

#include <gtest/gtest.h>

#include <tuple>

namespace
{
// Months count from 0 here, so this is noon on 1 January 2001. A file stamped with it betrays any
// later write, even one that stores the same bytes.
const juce::Time longAgo (2001, 0, 1, 12, 0);

// A file that can't be read gives an empty block, so a missing file and an empty one look alike
// here. Tests that care about the difference check existence or names as well.
juce::MemoryBlock contentOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}

// Returns null when the bytes lack the framing that JUCE puts around binary XML, which includes an
// empty or missing file.
std::unique_ptr<juce::XmlElement> decode (const juce::File& file)
{
    const auto block = contentOf (file);
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}

// Puts a preset in place without using the library. The parent folder is made first because a
// fresh temporary home has no presets folder. A failed assertion leaves only this helper, not the
// calling test.
void writeBlob (const juce::File& file, const juce::XmlElement& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (xml, block);
    ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (file.replaceWithData (block.getData(), block.getSize()));
}

// Looks at direct children of any tag, so it finds parameters as well as extra entries. The id
// must match in case, the first match wins and null means none. The pointer belongs to the tree
// passed in and dies with it.
juce::XmlElement* findEntry (juce::XmlElement& xml, const juce::String& key)
{
    for (auto* child : xml.getChildIterator())
        if (child->getStringAttribute ("id") == key)
            return child;
    return nullptr;
}

// Ignores case, unlike findEntry, so that a duplicate appended under another spelling of the same
// id is counted too.
int countEntries (const juce::XmlElement& xml, const juce::String& key)
{
    int count = 0;
    for (auto* child : xml.getChildIterator())
        if (child->getStringAttribute ("id").equalsIgnoreCase (key))
            ++count;
    return count;
}

// Reads the live tree directly. That is enough for extra entries, which are no parameters and so
// need no copyState() to bring them up to date. A missing entry gives a void var, whose text is
// empty.
juce::var liveExtra (PluginProcessor& processor, const juce::String& key)
{
    const auto entry = processor.valueTreeState.state.getChildWithProperty ("id", key);
    return entry.isValid() ? entry.getProperty ("value") : juce::var();
}

// The value is in the parameter's own range, not normalised to 0..1. The id must name an existing
// parameter, since the pointer is dereferenced unchecked.
float parameterValue (PluginProcessor& processor, const juce::String& id)
{
    return processor.valueTreeState.getRawParameterValue (id)->load();
}

// A preset state as the plug-in writes one. The AAX wrapper type skips the Default step, so the
// processor starts from the parameter defaults with no EXTRA entry, and has the VST3 parameter set.
std::unique_ptr<juce::XmlElement> presetState (float grip, const juce::String& presetName, bool withWindowSize = true)
{
    auto source = ProcessorFixture::makeProcessor (juce::AudioProcessor::wrapperType_AAX);
    ProcessorFixture::setParameter (*source, Q58Ids::grip, grip);
    // copyState() first writes the current parameter values into the tree, so the grip set above
    // is part of the copy.
    auto state = source->valueTreeState.copyState();

    // Sets id before value because XML attributes come out in the order the properties were added,
    // and one test compares whole files byte for byte.
    const auto addEntry = [&state] (const juce::String& key, const juce::var& value)
    {
        juce::ValueTree entry (Q58Ids::extraType);
        entry.setProperty ("id", key, nullptr);
        entry.setProperty ("value", value, nullptr);
        state.appendChild (entry, nullptr);
    };
    addEntry (Q58Ids::Extra::presetName, presetName);
    // Without the size entries the preset lets a test see them being appended instead of
    // rewritten.
    if (withWindowSize)
    {
        addEntry (Q58Ids::Extra::windowWidth, 900.0);
        addEntry (Q58Ids::Extra::windowHeight, 666.0);
    }
    return state.createXml();
}

// An undecodable file and a file without the entry both give an empty string, so comparing with a
// real name fails in either case.
juce::String presetNameIn (const juce::File& file)
{
    auto xml = decode (file);
    if (xml == nullptr)
        return {};
    auto* entry = findEntry (*xml, Q58Ids::Extra::presetName);
    return entry != nullptr ? entry->getStringAttribute ("value") : juce::String();
}

// Also looks at the open transaction, so that actions recorded there count as history even before
// a new transaction begins.
bool undoHistoryIsEmpty (PluginProcessor& processor)
{
    return ! processor.undoManager.canUndo() && ! processor.undoManager.canRedo()
        && processor.undoManager.getNumActionsInCurrentTransaction() == 0;
}

} // namespace

//==================================================================================================
TEST (PresetLibrary, PresetsRootIsInTheDocumentsFolderAndNotCreated)
{
    TemporaryHome home;
    const PresetLibrary library;
    EXPECT_EQ (library.presetsRoot, home.presetsRoot());
    EXPECT_FALSE (home.documents().exists());
}

TEST (PresetLibrary, FirstStartWritesTheDefaultPresetFromTheLiveState)
{
    TemporaryHome home;
    ASSERT_TRUE (home.home.isDirectory());

    // The blob a first start must write: the defaults, the three entries, Match off.
    juce::MemoryBlock expected;
    {
        // The expected blob is assembled from a separate processor that has written nothing, so
        // the comparison does not rest on the library's own result.
        auto reference = ProcessorFixture::makeProcessor (juce::AudioProcessor::wrapperType_AAX);
        auto state = reference->valueTreeState.copyState();
        // The order of these three entries is part of the check: the files are compared as bytes,
        // so name, width and height must be appended in this sequence.
        for (const auto& [key, value] : { std::pair<juce::String, juce::var> { Q58Ids::Extra::presetName, "Default" },
                                          std::pair<juce::String, juce::var> { Q58Ids::Extra::windowWidth, 780.0 },
                                          std::pair<juce::String, juce::var> { Q58Ids::Extra::windowHeight, 530.0 } })
        {
            juce::ValueTree entry (Q58Ids::extraType);
            entry.setProperty ("id", key, nullptr);
            entry.setProperty ("value", value, nullptr);
            state.appendChild (entry, nullptr);
        }
        // Changes the copied tree only; the reference processor keeps its own Match value.
        state.getChildWithProperty ("id", Q58Ids::match).setProperty ("value", 0.0, nullptr);
        juce::AudioProcessor::copyXmlToBinary (*state.createXml(), expected);
        EXPECT_FALSE (home.documents().exists()) << "AAX must not take the Default step";
    }

    // Only this processor takes the Default step, so the file found below must come from it.
    auto processor = ProcessorFixture::makeProcessor();
    const auto file = home.presetsRoot().getChildFile ("Default.Q58Preset");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (namesIn (home.presetsRoot()), juce::StringArray ("Default.Q58Preset"));

    const auto bytes = contentOf (file);
    EXPECT_EQ (bytes, expected);

    // The framing and the text, read independently of JUCE's reader.
    ASSERT_GT (bytes.getSize(), 9u);
    const auto* raw = static_cast<const char*> (bytes.getData());
    EXPECT_EQ (juce::String (raw, 4), "VC2!");
    // The block is 4 bytes of magic, 4 bytes of little-endian text length, the text and one zero
    // byte. The length leaves out those 9 bytes: a block of 1009 bytes stores 1000.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (raw + 4), (juce::uint32) bytes.getSize() - 9);
    EXPECT_EQ (raw[bytes.getSize() - 1], 0);
    const auto text = juce::String::fromUTF8 (raw + 8, (int) bytes.getSize() - 9);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Q58Dravo>")) << text;
    EXPECT_FALSE (text.containsChar ('\n'));

    auto xml = decode (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getChildByName ("ABSlots"), nullptr);
    EXPECT_EQ (findEntry (*xml, Q58Ids::Extra::presetName)->getStringAttribute ("value"), "Default");
    EXPECT_EQ (findEntry (*xml, Q58Ids::Extra::windowWidth)->getStringAttribute ("value"), "780.0");
    EXPECT_EQ (findEntry (*xml, Q58Ids::Extra::windowHeight)->getStringAttribute ("value"), "530.0");
    // The fallback of -1 keeps a missing value attribute from passing as Match off.
    EXPECT_EQ (findEntry (*xml, Q58Ids::match)->getDoubleAttribute ("value", -1.0), 0.0);

    // The file was loaded back: the live state is the decoded tree, with nothing left to undo.
    EXPECT_TRUE (processor->valueTreeState.copyState().isEquivalentTo (juce::ValueTree::fromXml (*xml)));
    EXPECT_TRUE (undoHistoryIsEmpty (*processor));
}

TEST (PresetLibrary, LaterInstancesLoadTheDefaultWithoutWriting)
{
    TemporaryHome home;
    const auto file = home.presetsRoot().getChildFile ("Default.Q58Preset");
    {
        // Writes the Default file and is destroyed at the end of this scope, so the second
        // processor starts with the file already there.
        auto first = ProcessorFixture::makeProcessor();
    }
    // With the old time stamp in place, a rewrite shows up even if it leaves the content
    // identical, which the byte comparison alone would not notice.
    ASSERT_TRUE (file.setLastModificationTime (longAgo));
    const auto before = contentOf (file);

    auto second = ProcessorFixture::makeProcessor();
    EXPECT_EQ (file.getLastModificationTime(), longAgo);
    EXPECT_EQ (contentOf (file), before);
    EXPECT_EQ (namesIn (home.presetsRoot()), juce::StringArray ("Default.Q58Preset"));
    EXPECT_EQ (liveExtra (*second, Q58Ids::Extra::presetName).toString(), "Default");
    EXPECT_TRUE (undoHistoryIsEmpty (*second));
}

TEST (PresetLibrary, HandEditedDefaultIsLoadedAsItStands)
{
    TemporaryHome home;
    const auto file = home.presetsRoot().getChildFile ("Default.Q58Preset");
    // Grip, name and window size all differ from what a first start would write, so a silent
    // rebuild of the file can't go unnoticed.
    writeBlob (file, *presetState (12.3f, "Edited by hand"));
    ASSERT_TRUE (file.setLastModificationTime (longAgo));

    auto processor = ProcessorFixture::makeProcessor();
    EXPECT_NEAR (parameterValue (*processor, Q58Ids::grip), 12.3f, 1.0e-4f);
    EXPECT_EQ (liveExtra (*processor, Q58Ids::Extra::presetName).toString(), "Edited by hand");
    EXPECT_EQ (liveExtra (*processor, Q58Ids::Extra::windowWidth).toString(), "900.0");
    // One child for each parameter plus name, width and height. Adding the Default entries on top
    // of the loaded ones would make it plus 6.
    EXPECT_EQ (processor->valueTreeState.state.getNumChildren(), (int) processor->parameterIds.size() + 3)
        << "no second set of Default entries";
    EXPECT_EQ (file.getLastModificationTime(), longAgo);
    EXPECT_TRUE (undoHistoryIsEmpty (*processor));
}

// A failed first write leaves a 0-byte file; it counts as missing and is written again under
// its own spelling.
TEST (PresetLibrary, EmptyDefaultIsRebuilt)
{
    for (const char* name : { "Default.Q58Preset", "default.q58preset" })
    {
        TemporaryHome home;
        // Letter case has to be significant for the lower-case name to be a spelling of its own.
        // The skip ends the whole test, not just this pass.
        if (! home.isCaseSensitive())
            GTEST_SKIP() << "the temporary folder ignores letter case";

        // create() also makes the missing parent folders, so no separate step is needed for the
        // presets root.
        const auto empty = home.presetsRoot().getChildFile (name);
        ASSERT_TRUE (empty.create().wasOk());
        ASSERT_EQ (empty.getSize(), 0);

        auto processor = ProcessorFixture::makeProcessor();
        EXPECT_GT (empty.getSize(), 0) << name;
        EXPECT_EQ (presetNameIn (empty), "Default") << name;
        // A single name in the folder shows that the empty file was filled in place, not joined by
        // a second one with the usual spelling.
        EXPECT_EQ (namesIn (home.presetsRoot()), juce::StringArray (name));
        EXPECT_EQ (liveExtra (*processor, Q58Ids::Extra::presetName).toString(), "Default");
        EXPECT_TRUE (undoHistoryIsEmpty (*processor));
    }
}

TEST (PresetLibrary, FailedFirstWriteLeavesNoFileAndTheNextStartWritesIt)
{
    TemporaryHome home;
    std::unique_ptr<PluginProcessor> processor;
    {
        // The blob is larger than 100 bytes, so the write can't complete. The scope lifts the
        // limit again before the next start has to succeed.
        const ScopedFileSizeLimit limit (100);
        ASSERT_TRUE (limit.isActive());
        processor = ProcessorFixture::makeProcessor();
    }

    EXPECT_TRUE (home.presetsRoot().isDirectory());
    EXPECT_EQ (namesIn (home.presetsRoot()), juce::StringArray()) << "neither a truncated nor a temporary file";
    // The live state gets its Default entries even though the file could not be written.
    EXPECT_EQ (liveExtra (*processor, Q58Ids::Extra::presetName).toString(), "Default");
    // Compared as numbers, so it makes no difference whether the entry holds a number or text read
    // from a file.
    EXPECT_EQ ((double) liveExtra (*processor, Q58Ids::Extra::windowWidth), 780.0);
    EXPECT_EQ ((double) liveExtra (*processor, Q58Ids::Extra::windowHeight), 530.0);

    auto next = ProcessorFixture::makeProcessor();
    EXPECT_EQ (presetNameIn (home.presetsRoot().getChildFile ("Default.Q58Preset")), "Default");
}

TEST (PresetLibrary, DefaultIsWrittenWithMatchOffWhileTheLiveMatchStaysOn)
{
    TemporaryHome home;
    // Starting without the Default step leaves the presets folder absent, so the creation below
    // can be called by hand with Match already on.
    auto processor = ProcessorFixture::makeProcessor (juce::AudioProcessor::wrapperType_AAX);
    ProcessorFixture::setParameter (*processor, Q58Ids::match, 1.0f);
    ASSERT_EQ (parameterValue (*processor, Q58Ids::match), 1.0f);

    auto& library = processor->presetLibrary;
    // The state must be bound before creation, as an unbound library writes nothing. The undo
    // manager is bound too, because the last check looks for the entries there.
    library.setValueTreeState (&processor->valueTreeState);
    library.setUndoManager (&processor->undoManager);
    const auto files = library.createDefaultPresetIfMissing (library.findRootPresetFiles());

    const auto file = home.presetsRoot().getChildFile ("Default.Q58Preset");
    // The list passed in was empty; the returned one includes the file just created, so a caller
    // need not search the folder again.
    EXPECT_EQ (files, juce::Array<juce::File> { file });
    auto xml = decode (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (findEntry (*xml, Q58Ids::match)->getDoubleAttribute ("value", -1.0), 0.0);
    EXPECT_EQ (parameterValue (*processor, Q58Ids::match), 1.0f);
    // Goes through copyState() so that the tree is brought in line with the parameter, and checks
    // that switching Match off for the file did not leak into either.
    EXPECT_EQ ((double) processor->valueTreeState.copyState().getChildWithProperty ("id", Q58Ids::match)
                   .getProperty ("value"), 1.0);
    EXPECT_TRUE (processor->undoManager.canUndo()) << "the entries went through the undo manager";
}

TEST (PresetLibrary, CreationWithAContentfulDefaultOrUnboundChangesNothing)
{
    TemporaryHome home;
    auto processor = ProcessorFixture::makeProcessor (juce::AudioProcessor::wrapperType_AAX);
    auto& library = processor->presetLibrary;
    const auto childrenBefore = processor->valueTreeState.state.getNumChildren();

    // Unbound: no state to write from.
    EXPECT_EQ (library.createDefaultPresetIfMissing ({}), juce::Array<juce::File>());
    EXPECT_FALSE (home.documents().exists());

    // Bound, but a Default with content is in the list (its spelling does not matter).
    library.setValueTreeState (&processor->valueTreeState);
    const auto existing = home.presetsRoot().getChildFile ("DEFAULT.Q58PRESET");
    writeBlob (existing, *presetState (10.0f, "Mine"));
    const juce::Array<juce::File> files { existing };
    // The list comes back unchanged. Had the comparison minded the case, a second Default file
    // would appear in the folder and three more children in the live state.
    EXPECT_EQ (library.createDefaultPresetIfMissing (files), files);
    EXPECT_EQ (namesIn (home.presetsRoot()), juce::StringArray ("DEFAULT.Q58PRESET"));
    EXPECT_EQ (processor->valueTreeState.state.getNumChildren(), childrenBefore);
}

TEST (PresetLibrary, DefaultInASubFolderIsNotTheDefault)
{
    TemporaryHome home;
    const auto nested = home.presetsRoot().getChildFile ("Sub/Default.Q58Preset");
    writeBlob (nested, *presetState (12.3f, "Sub\\Default"));
    const auto nestedBytes = contentOf (nested);

    auto processor = ProcessorFixture::makeProcessor();
    EXPECT_EQ (liveExtra (*processor, Q58Ids::Extra::presetName).toString(), "Default");
    // The nested preset holds 12.3 and the parameter default is 50, so the grip tells which of the
    // two was loaded.
    EXPECT_NEAR (parameterValue (*processor, Q58Ids::grip), 50.0f, 1.0e-4f);
    EXPECT_EQ (presetNameIn (home.presetsRoot().getChildFile ("Default.Q58Preset")), "Default");
    EXPECT_EQ (contentOf (nested), nestedBytes);
}

TEST (PresetLibrary, DefaultThatDoesNotDecodeIsIgnoredAndKept)
{
    TemporaryHome home;
    const auto file = home.presetsRoot().getChildFile ("Default.Q58Preset");
    ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (file.replaceWithText ("not a state blob"));

    auto processor = ProcessorFixture::makeProcessor();
    EXPECT_EQ (file.loadFileAsString(), "not a state blob");
    // No extra entries at all: the file could not be loaded, and since it has content it does not
    // count as missing either, so the Default entries were not created.
    EXPECT_FALSE (processor->valueTreeState.state.getChildWithName (Q58Ids::extraType).isValid());
    EXPECT_NEAR (parameterValue (*processor, Q58Ids::grip), 50.0f, 1.0e-4f);

    // Rewriting the size needs a file that decodes; otherwise it reports false and leaves the
    // bytes alone.
    EXPECT_FALSE (writeWindowSizeToDefaultPreset (*processor, 1024.0f, 757.0f));
    EXPECT_EQ (file.loadFileAsString(), "not a state blob");
}

// Two spellings of the Default name side by side: exactly one is loaded and rewritten, one with
// content before an empty one (what a failed write leaves), then the exact spelling, else the
// first listed; the other is never touched.
TEST (PresetLibrary, OneOfSeveralSpellingsIsUsed)
{
    // Names two files that differ only in case. The first always gets content; the second is
    // either a full preset or a file of 0 bytes.
    struct Case
    {
        const char* first;
        const char* second;
        const char* expectedUsed; // nullptr: either, as listed
        bool secondEmpty;
    };
    // In the first case both have content and the exact spelling wins. In the second neither is
    // exact, so either may be used. In the third the exact spelling is empty and loses to the one
    // with content.
    const Case cases[] = {
        { "DEFAULT.q58preset", "Default.Q58Preset", "Default.Q58Preset", false },
        { "DEFAULT.q58preset", "default.Q58PRESET", nullptr, false },
        { "DEFAULT.Q58Preset", "Default.Q58Preset", "DEFAULT.Q58Preset", true },
    };

    for (const auto& c : cases)
    {
        TemporaryHome home;
        if (! home.isCaseSensitive())
            GTEST_SKIP() << "the temporary folder ignores letter case";

        const auto root = home.presetsRoot();
        // Each preset stores its own file name as the preset name, so the name in the live state
        // reveals which file was read.
        writeBlob (root.getChildFile (c.first), *presetState (11.0f, c.first));
        if (c.secondEmpty)
            ASSERT_TRUE (root.getChildFile (c.second).create().wasOk());
        else
            writeBlob (root.getChildFile (c.second), *presetState (22.0f, c.second));

        auto processor = ProcessorFixture::makeProcessor();
        const auto loaded = liveExtra (*processor, Q58Ids::Extra::presetName).toString();
        if (c.expectedUsed != nullptr)
            EXPECT_EQ (loaded, c.expectedUsed);
        ASSERT_TRUE (loaded == c.first || loaded == c.second) << loaded;
        juce::StringArray bothNames (c.first, c.second);
        // Sorted with case significant, to match the order in which namesIn lists them: "DEFAULT"
        // comes before "Default" because capitals sort first.
        bothNames.sort (false);
        EXPECT_EQ (namesIn (root), bothNames) << "nothing created";

        const auto used = root.getChildFile (loaded);
        const auto other = root.getChildFile (loaded == c.first ? c.second : c.first);
        // Taken before the size is written, so that the last check can tell whether the unused
        // file was touched.
        const auto otherBytes = contentOf (other);

        // Must pick the same file that was loaded at the start, not merely one of the two.
        ASSERT_TRUE (writeWindowSizeToDefaultPreset (*processor, 1024.0f, 757.0f));
        // The decoded tree is a temporary that lives until the end of this statement, so the entry
        // pointer may not be kept beyond it.
        EXPECT_EQ (findEntry (*decode (used), Q58Ids::Extra::windowWidth)->getStringAttribute ("value"), "1024.0");
        // Compared as text: JUCE's MemoryBlock comparison hands memcmp a null pointer when empty.
        EXPECT_EQ (contentOf (other).toBase64Encoding(), otherBytes.toBase64Encoding());
    }
}

//==================================================================================================
TEST (SetDefaultSize, RewritesTheExistingEntriesAndNothingElse)
{
    TemporaryHome home;
    auto processor = ProcessorFixture::makeProcessor();
    const auto file = home.presetsRoot().getChildFile ("Default.Q58Preset");
    auto before = decode (file);
    ASSERT_NE (before, nullptr);

    ASSERT_TRUE (writeWindowSizeToDefaultPreset (*processor, 1024.0f, 757.0f));

    auto after = decode (file);
    ASSERT_NE (after, nullptr);
    EXPECT_EQ (after->getNumChildElements(), before->getNumChildElements());
    EXPECT_EQ (countEntries (*after, Q58Ids::Extra::windowWidth), 1);
    EXPECT_EQ (countEntries (*after, Q58Ids::Extra::windowHeight), 1);
    EXPECT_EQ (findEntry (*after, Q58Ids::Extra::windowWidth)->getStringAttribute ("value"), "1024.0");
    EXPECT_EQ (findEntry (*after, Q58Ids::Extra::windowHeight)->getStringAttribute ("value"), "757.0");

    // Patches the two new values into the old tree. If the trees then match as a whole, nothing
    // but these values changed in the file.
    findEntry (*before, Q58Ids::Extra::windowWidth)->setAttribute ("value", "1024.0");
    findEntry (*before, Q58Ids::Extra::windowHeight)->setAttribute ("value", "757.0");
    // Passing false makes the order of attributes count as well.
    EXPECT_TRUE (after->isEquivalentTo (before.get(), false));
    EXPECT_EQ (namesIn (home.presetsRoot()), juce::StringArray ("Default.Q58Preset"));

    // The live state is the editor's to set.
    EXPECT_EQ (liveExtra (*processor, Q58Ids::Extra::windowWidth).toString(), "780.0");

    // And a new instance opens with it.
    auto next = ProcessorFixture::makeProcessor();
    EXPECT_EQ (liveExtra (*next, Q58Ids::Extra::windowWidth).toString(), "1024.0");
}

TEST (SetDefaultSize, AppendsMissingEntriesIdThenValue)
{
    TemporaryHome home;
    const auto file = home.presetsRoot().getChildFile ("Default.Q58Preset");
    writeBlob (file, *presetState (50.0f, "Default", false));
    // With n children before, the old ones have indices 0 to n - 1, so the appended width must be
    // at n and the height at n + 1.
    const int childrenBefore = decode (file)->getNumChildElements();

    auto processor = ProcessorFixture::makeProcessor();
    ASSERT_TRUE (writeWindowSizeToDefaultPreset (*processor, 1024.0f, 757.0f));

    auto after = decode (file);
    ASSERT_EQ (after->getNumChildElements(), childrenBefore + 2);
    const auto* width = after->getChildElement (childrenBefore);
    const auto* height = after->getChildElement (childrenBefore + 1);
    for (const auto& [entry, key, value] : { std::tuple { width, Q58Ids::Extra::windowWidth, "1024.0" },
                                             std::tuple { height, Q58Ids::Extra::windowHeight, "757.0" } })
    {
        EXPECT_EQ (entry->getTagName(), "EXTRA");
        // Stops here if the count is off, because the checks below read attributes 0 and 1 by
        // position.
        ASSERT_EQ (entry->getNumAttributes(), 2);
        EXPECT_EQ (entry->getAttributeName (0), "id");
        EXPECT_EQ (entry->getAttributeValue (0), key);
        EXPECT_EQ (entry->getAttributeName (1), "value");
        EXPECT_EQ (entry->getAttributeValue (1), value);
    }
}

// Entries are matched by their id attribute ignoring case, wherever the attribute stands.
TEST (SetDefaultSize, FindsEntriesWhateverTheirCaseAndAttributeOrder)
{
    TemporaryHome home;
    const auto file = home.presetsRoot().getChildFile ("Default.Q58Preset");
    auto xml = presetState (50.0f, "Default", false);
    // Differs from the usual entry in three ways: a lower-case tag, value ahead of id, and an id
    // in capitals. The height entry below varies only the case of its id.
    auto* width = xml->createNewChildElement ("extra");
    width->setAttribute ("value", "1.0");
    width->setAttribute ("id", "FQ_Q58_WWIDTH");
    auto* height = xml->createNewChildElement ("EXTRA");
    height->setAttribute ("id", "Fq_Q58_WHeight");
    height->setAttribute ("value", "2.0");
    writeBlob (file, *xml);

    auto processor = ProcessorFixture::makeProcessor();
    ASSERT_TRUE (writeWindowSizeToDefaultPreset (*processor, 1024.0f, 757.0f));

    auto after = decode (file);
    // An equal count means that both entries were recognised and rewritten; a missed one would
    // have been appended again.
    EXPECT_EQ (after->getNumChildElements(), xml->getNumChildElements());
    // getChildByAttribute compares the id exactly, so finding it also proves that the file kept
    // its own spelling.
    EXPECT_EQ (after->getChildByAttribute ("id", "FQ_Q58_WWIDTH")->getStringAttribute ("value"), "1024.0");
    EXPECT_EQ (after->getChildByAttribute ("id", "Fq_Q58_WHeight")->getStringAttribute ("value"), "757.0");
}

TEST (SetDefaultSize, OnlyTheRootDefaultIsRewritten)
{
    TemporaryHome home;
    const auto nested = home.presetsRoot().getChildFile ("Sub/Deeper/default.Q58Preset");
    writeBlob (nested, *presetState (50.0f, "Sub\\Deeper\\default"));
    const auto nestedBytes = contentOf (nested);

    // This processor creates no Default at start, so the nested file is the only candidate and
    // must be refused.
    auto processor = ProcessorFixture::makeProcessor (juce::AudioProcessor::wrapperType_AAX);
    EXPECT_FALSE (writeWindowSizeToDefaultPreset (*processor, 1024.0f, 757.0f)) << "no Default in the root";
    EXPECT_FALSE (home.presetsRoot().getChildFile ("Default.Q58Preset").exists());

    // A normal start adds the root Default, after which the same call succeeds and still leaves
    // the nested file alone.
    auto withRoot = ProcessorFixture::makeProcessor();
    ASSERT_TRUE (writeWindowSizeToDefaultPreset (*withRoot, 1024.0f, 757.0f));
    EXPECT_EQ (findEntry (*decode (home.presetsRoot().getChildFile ("Default.Q58Preset")), Q58Ids::Extra::windowWidth)
                   ->getStringAttribute ("value"), "1024.0");
    EXPECT_EQ (contentOf (nested), nestedBytes);
}

TEST (SetDefaultSize, AnotherRootTagIsRewrittenUnchanged)
{
    TemporaryHome home;
    const auto file = home.presetsRoot().getChildFile ("Default.Q58Preset");
    auto xml = presetState (50.0f, "Default");
    // The preset does contain both size entries, with 900 and 666, yet under this root tag they
    // are expected to stay as they are.
    xml->setTagName ("SomethingElse");
    writeBlob (file, *xml);
    const auto before = contentOf (file);
    ASSERT_TRUE (file.setLastModificationTime (longAgo));

    auto processor = ProcessorFixture::makeProcessor (juce::AudioProcessor::wrapperType_AAX);
    // Success here means that the file was written, not that a value changed. As the bytes are
    // equal, the time stamp is the only trace of it.
    ASSERT_TRUE (writeWindowSizeToDefaultPreset (*processor, 1024.0f, 757.0f));
    EXPECT_EQ (contentOf (file), before);
    EXPECT_NE (file.getLastModificationTime(), longAgo) << "it was written";
}

TEST (SetDefaultSize, NothingHappensWithoutAUsableDefault)
{
    TemporaryHome home;
    auto processor = ProcessorFixture::makeProcessor (juce::AudioProcessor::wrapperType_AAX);

    EXPECT_FALSE (writeWindowSizeToDefaultPreset (*processor, 1024.0f, 757.0f));
    EXPECT_FALSE (home.documents().exists());

    // An empty file is no usable Default for this call either. Filling it is left to the next
    // start, so it must still have 0 bytes afterwards.
    const auto file = home.presetsRoot().getChildFile ("Default.Q58Preset");
    ASSERT_TRUE (file.create().wasOk());
    EXPECT_FALSE (writeWindowSizeToDefaultPreset (*processor, 1024.0f, 757.0f));
    EXPECT_EQ (file.getSize(), 0);
    EXPECT_EQ (namesIn (home.presetsRoot()), juce::StringArray ("Default.Q58Preset"));
}

TEST (SetDefaultSize, FailedWriteKeepsTheOldFile)
{
    TemporaryHome home;
    auto processor = ProcessorFixture::makeProcessor();
    const auto file = home.presetsRoot().getChildFile ("Default.Q58Preset");
    const auto before = contentOf (file);
    // Makes sure the file is well above the limit of 100 bytes; with a smaller one the write could
    // succeed and the test would prove nothing.
    ASSERT_GT (before.getSize(), 200u);

    // Starts as true so that the check below passes only if the call really returned false. It is
    // declared outside the scope so that the checks run with the limit lifted.
    bool written = true;
    {
        const ScopedFileSizeLimit limit (100);
        ASSERT_TRUE (limit.isActive());
        written = writeWindowSizeToDefaultPreset (*processor, 1024.0f, 757.0f);
    }
    EXPECT_FALSE (written);
    EXPECT_EQ (contentOf (file), before);
    EXPECT_EQ (namesIn (home.presetsRoot()), juce::StringArray ("Default.Q58Preset"));
}

//==================================================================================================
TEST (PresetLibrary, FindPresetFilesIgnoresCaseOfTheExtensionAndSkipsFolders)
{
    TemporaryHome home;
    const auto root = home.presetsRoot();
    // Covers mixed-case extensions, two levels of sub-folders, a foreign extension and one where
    // the preset extension is not the last.
    for (const char* name : { "A.Q58Preset", "b.q58preset", "Sub/C.Q58PRESET", "Sub/Deeper/D.Q58Preset", "notes.txt",
                              "Sub/E.Q58Preset.bak" })
    {
        ASSERT_TRUE (root.getChildFile (name).getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (root.getChildFile (name).replaceWithText ("x"));
    }
    // Has the right extension but is a folder, so it must not be listed.
    ASSERT_TRUE (root.getChildFile ("Folder.Q58Preset").createDirectory());

    juce::StringArray found;
    for (const auto& file : PresetLibrary::findPresetFiles (root))
        found.add (file.getRelativePathFrom (root));
    // Case counts in this sort, which is why the lower-case "b" comes after "Sub".
    found.sort (false);
    EXPECT_EQ (found, juce::StringArray ("A.Q58Preset", "Sub/C.Q58PRESET", "Sub/Deeper/D.Q58Preset", "b.q58preset"));

    PresetLibrary library;
    juce::StringArray inRoot;
    // This search stays in the root itself, so the two files below Sub are absent, whereas
    // findPresetFiles descends into sub-folders.
    for (const auto& file : library.findRootPresetFiles())
        inRoot.add (file.getFileName());
    inRoot.sort (false);
    EXPECT_EQ (inRoot, juce::StringArray ("A.Q58Preset", "b.q58preset"));
    // A folder that does not exist gives an empty list.
    EXPECT_EQ (PresetLibrary::findPresetFiles (root.getChildFile ("missing")), juce::Array<juce::File>());
}

// Without a home folder the system names no documents folder: the root stays empty and nothing
// is written anywhere (neither under the working folder nor at the file-system root), while the
// live state still gets the Default entries.
TEST (PresetLibrary, NoDocumentsFolderTouchesNoDisk)
{
    TemporaryHome home;
    // An empty folder of its own as working folder: anything written through a relative path would
    // show up in it.
    const auto workingFolder = home.home.getChildFile ("cwd");
    ASSERT_TRUE (workingFolder.createDirectory());
    // The machine may already have such a folder, in which case its presence afterwards says
    // nothing and the last check is left out.
    const bool makerFolderAtRootExisted = juce::File ("/Fennoq Trevane").exists();
    const auto previousWorkingFolder = juce::File::getCurrentWorkingDirectory();
    ASSERT_TRUE (workingFolder.setAsCurrentWorkingDirectory());
    // Has to come before the processor is built, since the library settles its presets root at
    // that point.
    home.set ("HOME", "");

    ASSERT_EQ (Platform::documentsFolder(), juce::File());
    {
        auto processor = ProcessorFixture::makeProcessor();
        EXPECT_EQ (processor->presetLibrary.presetsRoot, juce::File());
        EXPECT_EQ (liveExtra (*processor, Q58Ids::Extra::presetName).toString(), "Default");
        EXPECT_EQ ((double) liveExtra (*processor, Q58Ids::Extra::windowWidth), 780.0);
        // With an empty root there is no Default to rewrite, so this reports false like any other
        // missing file.
        EXPECT_FALSE (writeWindowSizeToDefaultPreset (*processor, 1024.0f, 757.0f));
    }

    // Restored before the remaining checks, so that the process is not left standing in a folder
    // that belongs to the temporary home.
    previousWorkingFolder.setAsCurrentWorkingDirectory();
    EXPECT_EQ (namesIn (workingFolder), juce::StringArray());
    if (! makerFolderAtRootExisted)
        EXPECT_FALSE (juce::File ("/Fennoq Trevane").exists());
}
