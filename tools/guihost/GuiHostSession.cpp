/*
 * Runs one hosted module through its life: load it from a bundle, prepare it, show its editor,
 * change its layout or signal, swap it for a fresh instance and tear it down. load and
 * replaceInstance both end in prepareInstance, which reads the stored settings, so changes made by
 * changeLayout and play carry over to the next instance. The gesture log, the audio player and the
 * editor window depend on the instance and go before it. Operations return an error text, and an
 * empty string means success.
 */
#include "GuiHostSession.h"

#include "../BundleLoader.h"

GuiHostSession::GuiHostSession (const XDisplayConnection& displayToUse, Settings settingsToUse)
    : display (displayToUse)
    , settings (std::move (settingsToUse))
{
}

GuiHostSession::~GuiHostSession()
{
    // Safe to run after an explicit shutdown, since resetting an empty window does nothing and
    // releaseInstance returns early without an instance.
    shutdown();
}

juce::String GuiHostSession::load()
{
    auto loaded = BundleLoader::load (settings.bundlePath, settings.sampleRate, settings.blockSize);
    if (loaded.instance == nullptr)
        return loaded.error;
    // The description is kept because replaceInstance instantiates from it later, without going
    // through the bundle path again.
    description = loaded.description;
    instance = std::move (loaded.instance);
    return prepareInstance();
}

juce::String GuiHostSession::prepareInstance()
{
    // The layout has to be settled before prepareToPlay, as a processor sizes its buffers for the
    // channels it has at that moment. A refusal leaves the module unprepared, with no gesture log
    // and no audio.
    if (!BundleLoader::setMainLayout (*instance, settings.layout))
        return "the module refuses the layout " + settings.layout.getDescription();
    instance->prepareToPlay (settings.sampleRate, settings.blockSize);
    // The log is bound to this one instance, so each newly prepared instance gets a new, empty
    // log.
    gestureLog = std::make_unique<GestureLog> (*instance);
    if (settings.audio)
        startAudio();
    return {};
}

void GuiHostSession::startAudio()
{
    player = std::make_unique<RealTimeAudio> (*instance, settings.sampleRate, settings.blockSize);
    // The signal is set before the thread starts, so the first block already plays it. It comes
    // from the settings, which lets every restart use the signal last chosen.
    player->setSignal (settings.signal);
    player->start();
}

juce::AudioChannelSet GuiHostSession::layoutNamed (const juce::String& name)
{
    if (name == "mono")
        return juce::AudioChannelSet::mono();
    if (name == "stereo")
        return juce::AudioChannelSet::stereo();
    if (name == "5.1")
        return juce::AudioChannelSet::create5point1();
    if (name == "7.1.4")
        return juce::AudioChannelSet::create7point1point4();
    return {};
}

juce::String GuiHostSession::changeLayout (const juce::AudioChannelSet& layout)
{
    if (instance == nullptr)
        return "no module instance";
    // The audio thread uses the instance by reference, so it must be gone before the resources are
    // released and the layout changes.
    player.reset();
    instance->releaseResources();
    // Stored so that an instance created later by replaceInstance is prepared with this layout
    // too.
    settings.layout = layout;
    if (!BundleLoader::setMainLayout (*instance, layout))
        return "the module refuses the layout " + layout.getDescription();
    instance->prepareToPlay (settings.sampleRate, settings.blockSize);
    if (settings.audio)
        startAudio();
    return {};
}

juce::String GuiHostSession::play (RealTimeAudio::Signal signal)
{
    if (instance == nullptr)
        return "no module instance";
    // Dropping the old player and building a new one is what makes the signal begin at its start.
    player.reset();
    // From here on audio counts as wanted, so changeLayout and replaceInstance start it again even
    // if the session was loaded without it.
    settings.audio = true;
    settings.signal = std::move (signal);
    startAudio();
    return {};
}

std::optional<double> GuiHostSession::recentOutputPeakDb (double seconds) const
{
    if (player == nullptr)
        return std::nullopt;
    return player->recentOutputPeakDb (seconds);
}

void GuiHostSession::releaseInstance()
{
    if (instance == nullptr)
        return;
    // The order matters: first the audio thread stops, then the log lets go of the instance it
    // refers to, and only then is the instance released and destroyed.
    player.reset();
    gestureLog.reset();
    instance->releaseResources();
    instance.reset();
}

juce::String GuiHostSession::openEditor()
{
    // createEditorIfNeeded hands back the active editor if there is one, so without this check two
    // windows would own the same editor.
    if (window != nullptr)
        return "the editor is open already";
    if (instance == nullptr)
        return "no module instance";
    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    if (editor == nullptr)
        return "the module has no editor";
    window = std::make_unique<HostWindow> (std::move (editor), settings.windowPosition);
    return {};
}

juce::String GuiHostSession::closeEditor()
{
    if (window == nullptr)
        return "the editor is not open";
    window.reset();
    return {};
}

juce::String GuiHostSession::requestEditorSize (int width, int height)
{
    if (window == nullptr)
        return "the editor is not open";
    window->requestEditorSize (width, height);
    return {};
}

juce::String GuiHostSession::saveState (const juce::String& name)
{
    if (instance == nullptr)
        return "no module instance";
    juce::MemoryBlock state;
    instance->getStateInformation (state);
    if (state.isEmpty())
        return "the module saved an empty state";
    states[name] = std::move (state);
    return {};
}

juce::String GuiHostSession::loadState (const juce::String& name)
{
    // Looked up with find, because operator[] would add an empty state under an unknown name.
    const auto found = states.find (name);
    if (found == states.end())
        return "no state saved as " + name;
    if (instance == nullptr)
        return "no module instance";
    instance->setStateInformation (found->second.getData(), (int)found->second.getSize());
    return {};
}

juce::String GuiHostSession::moduleState (juce::MemoryBlock& blob) const
{
    if (instance == nullptr)
        return "no module instance";
    juce::MemoryBlock hostState;
    instance->getStateInformation (hostState);
    // Yields null when the data is not in JUCE's binary XML form, which the next line takes into
    // account.
    const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int)hostState.getSize());
    const auto* component = xml != nullptr ? xml->getChildByName ("IComponent") : nullptr;
    if (component == nullptr || !blob.fromBase64Encoding (component->getAllSubText()))
        return "the host's state holds no component state";

    // JUCE's wrapper appends data of its own after the module's blob; the blob's header says
    // how long the module's part is (a binary XML blob: magic, length, text).
    constexpr juce::uint32 binaryXmlMagic = 0x21324356;
    // The header is two little-endian 32-bit numbers, so at least 8 bytes must be there before
    // either is read.
    if (blob.getSize() < 8 || juce::ByteOrder::littleEndianInt (blob.getData()) != binaryXmlMagic)
        return "the module's state is no binary XML blob";
    const auto length = (size_t)juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (blob.getData(), 4));
    if (8 + length > blob.getSize())
        return "the module's state is shorter than its header says";
    // Cuts off what follows the module's part. With a length of 100 in a blob of 140 bytes, the
    // first 108 stay and 32 go.
    blob.setSize (8 + length);
    return {};
}

juce::String GuiHostSession::replaceInstance (const juce::String& stateName)
{
    // Checked before anything is touched: an unknown name leaves the editor and the instance as
    // they were, and the lookup further down can't add an empty entry.
    if (stateName.isNotEmpty() && states.count (stateName) == 0)
        return "no state saved as " + stateName;
    // The editor belongs to the old instance and must be destroyed before it.
    window.reset();

    // The new instance exists before the old one goes. JUCE's VST3 hosting keeps one run loop for
    // all module instances and windows, and ends it with the last of them; a module's file-descriptor
    // callbacks already picked up in the same round of the event loop would then run on the ended one.
    juce::String error;
    auto fresh = BundleLoader::instantiate (description, settings.sampleRate, settings.blockSize, error);
    if (fresh == nullptr)
        return "cannot instantiate again: " + error;
    releaseInstance();
    instance = std::move (fresh);

    if (stateName.isNotEmpty())
    {
        const auto& state = states[stateName];
        // The state goes in before the layout is set and the module prepared, so preparation and
        // the new editor both start from the restored values.
        instance->setStateInformation (state.getData(), (int)state.getSize());
    }
    if (const auto prepared = prepareInstance(); prepared.isNotEmpty())
        return prepared;
    return openEditor();
}

juce::Rectangle<int> GuiHostSession::editorScreenBounds() const
{
    if (window == nullptr)
        return {};
    return window->getEditor().getScreenBounds();
}

std::optional<juce::Rectangle<int>> GuiHostSession::moduleViewBounds() const
{
    if (window == nullptr)
        return std::nullopt;
    return display.deepestViewableWindow (window->nativeWindow());
}

bool GuiHostSession::moduleViewHasFocus() const
{
    return window != nullptr && display.focusIsInDeepestViewableWindow (window->nativeWindow());
}

void GuiHostSession::nudgeModuleView() const
{
    if (window != nullptr)
        display.nudgeDeepestViewableWindow (window->nativeWindow());
}

void GuiHostSession::exposeModuleView() const
{
    if (window != nullptr)
        display.exposeDeepestViewableWindow (window->nativeWindow());
}

int GuiHostSession::pendingHostEvents() const
{
    if (window == nullptr)
        return 0;
    return display.pendingHostEvents (window->nativeWindow());
}

juce::AudioProcessorParameter* GuiHostSession::parameter (const juce::String& id) const
{
    return instance == nullptr ? nullptr : BundleLoader::findParameter (*instance, id);
}

void GuiHostSession::shutdown()
{
    window.reset();
    releaseInstance();
}

juce::StringArray GuiHostSession::topLevelWindowTitles() const
{
    return display.viewableTopLevelTitles();
}

bool GuiHostSession::moduleWindowHasFocus() const
{
    return window != nullptr && display.focusIsInAnotherTopLevel (window->nativeWindow());
}
