/*
 * Finds, creates and loads the Default preset in the presets root, and stores the window size in
 * it. On loading, the root's own presets are listed, a Default built from the value tree state is
 * added if none has content, and the winner's bytes go to the processor. One ranking function
 * picks among several spellings, so loading, creating and the window-size write settle on a file
 * by the same rule. The value tree state has to be set before loading if a missing Default is to
 * be created. Both file writes go through PresetFileWriter, so a failed one leaves the old preset
 * intact.
 */
#include "presets/PresetLibrary.h"

#include "engine/ParameterIds.h"
#include "engine/PluginProcessor.h"
#include "engine/StateBlob.h"
#include "platform/PlatformFiles.h"
#include "platform/PlatformFolders.h"
#include "presets/PresetFileWriter.h"

namespace
{
const juce::String makerFolder { "Fennoq Trevane" };
const juce::Identifier idProperty { "id" };
const juce::Identifier valueProperty { "value" };

// An empty base gives an empty File rather than a relative path. The rest of the code reads that
// as having no root: presetFilesIn lists nothing and createDefaultPresetIfMissing returns before
// making a folder.
juce::File presetsRootOn (const juce::File& base)
{
    if (base == juce::File())
        return {};
    return base.getChildFile (makerFolder + "/" + Q58Ids::productName + "/Presets");
}

// An existing entry may differ in letter case or have its attributes in another order: it is
// still the one to change, so the size never appears twice.
void setWindowSize (juce::XmlElement& root, float width, float height)
{
    bool foundWidth = false;
    bool foundHeight = false;

    // The loop runs to the end even after a match, so if an entry is already there twice, both get
    // the new value.
    for (auto* child : root.getChildIterator())
    {
        if (! child->getTagName().equalsIgnoreCase (Q58Ids::extraType.toString()))
            continue;

        const auto key = child->getStringAttribute (idProperty);
        if (key.equalsIgnoreCase (Q58Ids::Extra::windowWidth))
        {
            child->setAttribute (valueProperty, (double) width);
            foundWidth = true;
        }
        else if (key.equalsIgnoreCase (Q58Ids::Extra::windowHeight))
        {
            child->setAttribute (valueProperty, (double) height);
            foundHeight = true;
        }
    }

    const auto append = [&root] (const juce::String& key, float value)
    {
        auto* entry = root.createNewChildElement (Q58Ids::extraType.toString());
        entry->setAttribute (idProperty, key);
        entry->setAttribute (valueProperty, (double) value);
    };

    // Missing entries are added after the loop, so the child list does not grow while it is being
    // walked. With a width entry but no height entry, the width is overwritten in place and just
    // the height is appended.
    if (! foundWidth)
        append (Q58Ids::Extra::windowWidth, width);
    if (! foundHeight)
        append (Q58Ids::Extra::windowHeight, height);
}

juce::Array<juce::File> presetFilesIn (const juce::File& folder, bool recursive)
{
    juce::Array<juce::File> presets;
    if (folder == juce::File() || ! folder.isDirectory())
        return presets;

    // Listed with "*" and filtered: a wildcard would match the extension case-sensitively here.
    for (const auto& file :
         folder.findChildFiles (juce::File::findFiles, recursive, "*", juce::File::FollowSymlinks::noCycles))
        if (PresetLibrary::isPresetFile (file))
            presets.add (file);
    return presets;
}
} // namespace

//==================================================================================================
PresetLibrary::PresetLibrary()
    : presetsRoot (presetsRootOn (Platform::documentsFolder()))
{
}

PresetLibrary::~PresetLibrary() = default;

void PresetLibrary::setValueTreeState (juce::AudioProcessorValueTreeState* state) noexcept
{
    // Only the pointer is kept, so the state must outlive its use here. While it is null, no
    // Default can be created.
    valueTreeState = state;
}

void PresetLibrary::setUndoManager (juce::UndoManager* manager) noexcept
{
    // Null is allowed: ValueTree changes then happen directly, without being undoable.
    undoManager = manager;
}

juce::String PresetLibrary::defaultPresetFileName()
{
    return "Default" + Q58Ids::presetExtension;
}

bool PresetLibrary::isPresetFile (const juce::File& file)
{
    return file.hasFileExtension (Q58Ids::presetExtension);
}

bool PresetLibrary::isDefaultPresetName (const juce::File& file)
{
    return file.getFileName().equalsIgnoreCase (defaultPresetFileName());
}

juce::File PresetLibrary::chooseDefaultPreset (const juce::Array<juce::File>& files)
{
    // An empty spelling is what a failed write leaves; one with content is the user's Default
    // and must not lose to it.
    const auto exactName = defaultPresetFileName();
    juce::File chosen;
    int chosenRank = -1;
    for (const auto& file : files)
    {
        if (!isDefaultPresetName (file))
            continue;
        // Content counts 2 and the exact spelling 1. A "default" with content scores 2 and beats
        // an empty exact spelling at 1; if both have content, the exact one wins 3 to 2.
        const int rank = (file.getSize() > 0 ? 2 : 0) + (file.getFileName() == exactName ? 1 : 0);
        // A tie keeps the file listed first. Starting from -1 lets even an empty file in another
        // spelling, which scores 0, be chosen.
        if (rank > chosenRank)
        {
            chosen = file;
            chosenRank = rank;
        }
    }
    return chosen;
}

juce::Array<juce::File> PresetLibrary::findPresetFiles (const juce::File& root)
{
    return presetFilesIn (root, true);
}

juce::Array<juce::File> PresetLibrary::findRootPresetFiles() const
{
    return presetFilesIn (presetsRoot, false);
}

juce::File PresetLibrary::findDefaultPreset() const
{
    return findDefaultPreset (presetsRoot);
}

juce::File PresetLibrary::findDefaultPreset (const juce::File& root)
{
    return chooseDefaultPreset (presetFilesIn (root, false));
}

bool PresetLibrary::isTheDefaultPreset (const juce::File& root, const juce::File& file)
{
    // The name test comes first and spares the folder scan for other files. A Default in a
    // sub-folder, or a spelling that loses the ranking, gives false.
    return file != juce::File() && isDefaultPresetName (file) && file == findDefaultPreset (root);
}

//==================================================================================================
void PresetLibrary::loadDefaultPreset (PluginProcessor& processor)
{
    const auto files = createDefaultPresetIfMissing (findRootPresetFiles());
    const auto preset = chooseDefaultPreset (files);
    if (preset == juce::File())
        return;

    juce::MemoryBlock bytes;
    // The size is passed on as an int, so a larger file is refused before the cast could overflow.
    if (! preset.loadFileAsData (bytes) || bytes.getSize() == 0
        || bytes.getSize() > (size_t) std::numeric_limits<int>::max())
        return;

    processor.setStateInformation (bytes.getData(), (int) bytes.getSize());
}

juce::Array<juce::File> PresetLibrary::createDefaultPresetIfMissing (juce::Array<juce::File> files)
{
    // A 0-byte Default is what a failed first write leaves: it counts as missing.
    const auto existing = chooseDefaultPreset (files);
    // The list is returned unchanged here and on each failure below, so the caller can go on with
    // whatever it found.
    if (existing != juce::File() && existing.getSize() > 0)
        return files;

    if (valueTreeState == nullptr)
        return files;

    // This has to come before copyState below, or the new file would lack the preset name and
    // window size.
    appendDefaultExtraEntries();

    if (presetsRoot == juce::File())
        return files;

    // An empty Default in the root is rebuilt under its own name, so no second spelling appears.
    const auto target = (existing != juce::File() && existing.getParentDirectory() == presetsRoot)
                            ? existing
                            : Platform::childOf (presetsRoot, defaultPresetFileName());

    // PresetFileWriter refuses a target whose parent folder does not exist, so the root is made
    // first.
    if (presetsRoot.createDirectory().failed())
        return files;

    // Every saved state holds Match off; the live parameter keeps its value.
    auto state = valueTreeState->copyState();
    PluginProcessor::forceMatchOff (state);

    const auto xml = state.createXml();
    if (xml == nullptr)
        return files;

    juce::MemoryBlock bytes;
    juce::AudioProcessor::copyXmlToBinary (*xml, bytes);

    // A rebuilt empty Default is already in the list, hence the check for duplicates. The caller
    // ranks the list again afterwards, and the file now scores as one with content.
    if (PresetFileWriter::write (target, bytes))
        files.addIfNotAlreadyThere (target);
    return files;
}

void PresetLibrary::appendDefaultExtraEntries()
{
    auto& state = valueTreeState->state;

    // Each entry is a child holding an id and a value, the same shape setWindowSize searches for
    // when the size is changed later.
    const auto append = [this, &state] (const juce::String& key, const juce::var& value)
    {
        juce::ValueTree entry (Q58Ids::extraType);
        entry.setProperty (idProperty, key, undoManager);
        entry.setProperty (valueProperty, value, undoManager);
        state.appendChild (entry, undoManager);
    };

    append (Q58Ids::Extra::presetName, "Default");
    append (Q58Ids::Extra::windowWidth, defaultWindowWidth);
    append (Q58Ids::Extra::windowHeight, defaultWindowHeight);
}

//==================================================================================================
bool writeWindowSizeToDefaultPreset (PluginProcessor& processor, float width, float height)
{
    // Only the root's Default is the one new instances load; Defaults in sub-folders are presets
    // like any other.
    const auto preset = processor.presetLibrary.findDefaultPreset();
    // No Default is created here; without one the size is simply not stored.
    if (preset == juce::File())
        return false;

    juce::MemoryBlock bytes;
    if (! preset.loadFileAsData (bytes) || bytes.getSize() == 0
        || bytes.getSize() > (size_t) std::numeric_limits<int>::max())
        return false;

    // Content that is no state blob is the user's to mend; rewriting it would only lose it.
    auto xml = StateBlob::parse (bytes.getData(), (int) bytes.getSize());
    if (xml == nullptr)
        return false;

    if (xml->getTagName().equalsIgnoreCase (Q58Ids::stateType.toString()))
        setWindowSize (*xml, width, height);

    juce::MemoryBlock updated;
    juce::AudioProcessor::copyXmlToBinary (*xml, updated);
    return PresetFileWriter::write (preset, updated);
}
