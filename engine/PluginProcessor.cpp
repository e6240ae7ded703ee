#include "engine/PluginProcessor.h"

#include "engine/EditorFactory.h"
#include "engine/ParameterIds.h"
#include "engine/ParameterText.h"
#include "engine/SettingsMigration.h"
#include "engine/StateBlob.h"
#include "engine/StoredValues.h"
#include "engine/dsp/DecibelKernels.h"
#include "engine/dsp/PeakKernels.h"

#include <cmath>

namespace
{
// The sets accepted besides the 16-channel layouts, in the order their names are looked up.
struct NamedLayout
{
    const char* name;
    juce::AudioChannelSet set;
};

const std::array<NamedLayout, 10>& namedLayouts()
{
    static const std::array<NamedLayout, 10> layouts { {
        { "MONO", juce::AudioChannelSet::mono() },
        { "STEREO", juce::AudioChannelSet::stereo() },
        { "LCR", juce::AudioChannelSet::createLCR() },
        { "QUAD", juce::AudioChannelSet::quadraphonic() },
        { "5.1", juce::AudioChannelSet::create5point1() },
        { "7.1", juce::AudioChannelSet::create7point1() },
        { "5.1.2", juce::AudioChannelSet::create5point1point2() },
        { "5.1.4", juce::AudioChannelSet::create5point1point4() },
        { "7.1.2", juce::AudioChannelSet::create7point1point2() },
        { "7.1.4", juce::AudioChannelSet::create7point1point4() },
    } };
    return layouts;
}

// Channel-set equality ignores order: compare the sets of channel types.
bool sameChannelTypes (const juce::AudioChannelSet& a, const juce::AudioChannelSet& b)
{
    if (a.size() != b.size())
        return false;
    for (auto type : a.getChannelTypes())
        if (b.getChannelIndexForType (type) < 0)
            return false;
    return true;
}

bool isSixteenWithLfe (const juce::AudioChannelSet& set)
{
    return set.size() == 16 && set.getChannelIndexForType (juce::AudioChannelSet::LFE) >= 0;
}

float clampToRange (const juce::RangedAudioParameter& parameter, float value)
{
    const auto& range = parameter.getNormalisableRange();
    if (! std::isfinite (value))
        return range.convertFrom0to1 (parameter.getDefaultValue());
    return juce::jlimit (range.start, range.end, value);
}
} // namespace

//==================================================================================================
PluginProcessor::PluginProcessor()
    : juce::AudioProcessor (BusesProperties()
                               .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                               .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      valueTreeState (*this, &undoManager, Q58Ids::stateType, createParameterLayout()),
      abSlotManager (valueTreeState)
{
    gainReductionParameter = valueTreeState.getParameter (Q58Ids::gainReduction);
    SettingsMigration::migrateOncePerModule();

    abSlotManager.onStateReplaced = [this] { adoptMeterReferenceOfNewState(); };
    abSlotManager.onSlotsChanged = [this] { markModified(); };

    for (const auto& id : parameterIds)
        valueTreeState.addParameterListener (id, this);

    wrapperTypeName = juce::AudioProcessor::getWrapperTypeDescription (wrapperType);
    operatingSystemName = juce::SystemStats::getOperatingSystemName();

    // Under AAX the editor's constructor takes this step, and only for a state without EXTRA entries.
    if (! wrapperTypeName.equalsIgnoreCase ("AAX"))
        loadDefaultPresetIntoState();

    // JUCE's listener lists allocate on their first notification; take that here rather than at
    // the first automation of each parameter on the audio thread. The values do not change.
    for (auto* parameter : getParameters())
        parameter->sendValueChangedMessageToListeners (parameter->getValue());

    setProcessingPrecision (juce::AudioProcessor::doublePrecision);

    // Setting up is no change by the user.
    modifiedSinceLoadOrSave.store (false);
}

void PluginProcessor::loadDefaultPresetIntoState()
{
    presetLibrary.setValueTreeState (&valueTreeState);
    presetLibrary.setUndoManager (&undoManager);

    // The slots were taken before the state had its EXTRA entries; a Default preset that brings
    // slots of its own keeps them, else both slots start from the loaded state.
    const auto constructedA = abSlotManager.slotA, constructedB = abSlotManager.slotB;
    presetLibrary.loadDefaultPreset (*this);
    if (abSlotManager.slotA == constructedA && abSlotManager.slotB == constructedB)
        abSlotManager.takeBothFromState();
}

PluginProcessor::~PluginProcessor()
{
    // The timer base outlives the members a tick reads; no tick may run once they start to go.
    stopTimer (9);
    stopTimer (0);

    for (const auto& id : parameterIds)
        valueTreeState.removeParameterListener (id, this);
}

//==================================================================================================
juce::AudioProcessorValueTreeState::ParameterLayout PluginProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    const ValueToText decibelText = [] (float v, int) { return ParameterText::decibels (v); };
    const ValueToText plainText = [] (float v, int) { return ParameterText::plainNumber (v); };
    const ValueToText switchText = [] (float v, int) { return ParameterText::switchState (v); };
    const TextToValue number = [] (const juce::String& t) { return ParameterText::number (t); };
    const TextToValue switchNumber = [] (const juce::String& t) { return ParameterText::switchFromText (t); };

    auto& m = mirrors;
    addFloatParameter (layout, Q58Ids::gain, "Gain", m.gain, -12.0f, 12.0f, 0.1f, 1.0f, decibelText, number);
    addFloatParameter (layout, Q58Ids::composure, "Composure", m.composure, 0.0f, 100.0f, 0.1f, 1.0f, plainText, number);
    addFloatParameter (layout, Q58Ids::grip, "Grip", m.grip, 0.0f, 100.0f, 0.1f, 1.0f, plainText, number);
    addFloatParameter (layout, Q58Ids::energy, "Energy", m.energy, 0.0f, 100.0f, 0.1f, 1.0f, plainText, number);
    addFloatParameter (layout, Q58Ids::foresight, "Foresight", m.foresight, 0.0f, 100.0f, 0.1f, 1.0f, plainText, number);
    addFloatParameter (layout, Q58Ids::ceiling, "Ceiling", m.ceiling, -24.0f, 0.0f, 0.1f, 1.0f, decibelText, number);
    addFloatParameter (layout, Q58Ids::trim, "Trim", m.trim, -6.0f, 6.0f, 0.1f, 1.0f, decibelText, number);
    addBoolParameter (layout, Q58Ids::bypass, "Bypass", m.bypass, switchText, switchNumber);
    addBoolParameter (layout, Q58Ids::match, "Match", m.matchActive, switchText, switchNumber);

    // The host-side gain-reduction meter exists only for formats that show one.
    const juce::String format = juce::AudioProcessor::getWrapperTypeDescription (wrapperType);
    const bool formatShowsGainReduction =
        format.equalsIgnoreCase ("AAX") || format.equalsIgnoreCase ("VST3")
        || format.equalsIgnoreCase (getWrapperTypeDescription (wrapperType_AudioUnit))
        || format.equalsIgnoreCase (getWrapperTypeDescription (wrapperType_AudioUnitv3));
    if (formatShowsGainReduction)
    {
        std::atomic<float> zero { 0.0f };
        addFloatParameter (layout, Q58Ids::gainReduction, "Gain Reduction", zero, 0.0f, 1.0f, 0.001f, 1.0f, {}, {});
    }

    return layout;
}

void PluginProcessor::addFloatParameter (juce::AudioProcessorValueTreeState::ParameterLayout& layout,
                                         const juce::String& id, const juce::String& name,
                                         std::atomic<float>& mirror, float min, float max, float step,
                                         float skew, ValueToText valueToText, TextToValue textToValue)
{
    parameterIds.add (id);

    auto attributes = juce::AudioParameterFloatAttributes()
                          .withLabel ({})
                          .withCategory (juce::AudioProcessorParameter::genericParameter)
                          .withAutomatable (true)
                          .withStringFromValueFunction (std::move (valueToText))
                          .withValueFromStringFunction (std::move (textToValue));

    if (id == Q58Ids::gainReduction)
        attributes = juce::AudioParameterFloatAttributes()
                         .withLabel ({})
                         .withCategory (juce::AudioProcessorParameter::compressorLimiterGainReductionMeter)
                         .withAutomatable (false)
                         // Hosts still convert text for it; JUCE's default would turn "nan" into NaN.
                         .withValueFromStringFunction ([] (const juce::String& t) { return ParameterText::number (t); });

    layout.add (std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { id, Q58Ids::parameterVersion }, juce::translate (name),
        juce::NormalisableRange<float> (min, max, step, skew, false), mirror.load(), attributes));
}

void PluginProcessor::addBoolParameter (juce::AudioProcessorValueTreeState::ParameterLayout& layout,
                                        const juce::String& id, const juce::String& name,
                                        std::atomic<float>& mirror, ValueToText valueToText,
                                        TextToValue textToValue)
{
    parameterIds.add (id);

    auto toText = [valueToText] (bool on, int maxLength) { return valueToText (on ? 1.0f : 0.0f, maxLength); };
    auto fromText = [textToValue] (const juce::String& text) { return textToValue (text) > 0.5f; };

    layout.add (std::make_unique<juce::AudioParameterBool> (
        juce::ParameterID { id, Q58Ids::parameterVersion }, juce::translate (name), mirror.load() > 0.5f,
        juce::AudioParameterBoolAttributes().withStringFromValueFunction (std::move (toText))
            .withValueFromStringFunction (std::move (fromText))));
}

//==================================================================================================
void PluginProcessor::parameterChanged (const juce::String& parameterID, float newValue)
{
    // The host's gain-reduction meter is no setting.
    if (parameterID != Q58Ids::gainReduction)
        markModified();
    applyParameterValue (parameterID, newValue);
}

void PluginProcessor::applyParameterValue (const juce::String& parameterID, float newValue)
{
    // Whatever reaches a mirror is finite and inside the parameter's range.
    if (auto* parameter = valueTreeState.getParameter (parameterID))
        newValue = clampToRange (*parameter, newValue);

    std::atomic<float>* const plainMirrors[] = { &mirrors.gain, &mirrors.composure, &mirrors.grip,
                                                 &mirrors.energy, &mirrors.foresight, &mirrors.ceiling,
                                                 &mirrors.trim, &mirrors.bypass };
    const juce::String* const plainIds[] = { &Q58Ids::gain, &Q58Ids::composure, &Q58Ids::grip,
                                             &Q58Ids::energy, &Q58Ids::foresight, &Q58Ids::ceiling,
                                             &Q58Ids::trim, &Q58Ids::bypass };
    for (size_t i = 0; i < std::size (plainIds); ++i)
    {
        if (parameterID == *plainIds[i])
        {
            plainMirrors[i]->exchange (newValue);
            return;
        }
    }

    if (parameterID != Q58Ids::match)
        return;

    if (newValue > 0.5f)
    {
        const bool valid = meteringEngine.updateMatchGains(); // raises matchFailed when not valid
        mirrors.matchActive.exchange (valid ? 1.0f : 0.0f);
    }
    else
    {
        meteringEngine.clearMatchGains();
        mirrors.matchActive.exchange (0.0f);
    }
}

//==================================================================================================
bool PluginProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto input = layouts.getMainInputChannelSet();
    const auto output = layouts.getMainOutputChannelSet();

    if (input.size() == 0 || output.size() == 0 || input != output)
        return false;

    for (const auto& layout : namedLayouts())
        if (sameChannelTypes (input, layout.set))
            return true;

    return isSixteenWithLfe (input);
}

juce::String PluginProcessor::getLayoutName() const
{
    const auto set = getBusCount (true) > 0 ? getChannelLayoutOfBus (true, 0) : juce::AudioChannelSet();
    if (set.size() == 0)
        return "-";

    for (const auto& layout : namedLayouts())
        if (sameChannelTypes (set, layout.set))
            return layout.name;

    if (isSixteenWithLfe (set))
        return "9.1.6";

    const int lfeCount = (int) channelPlan.lfeChannels.size();
    return juce::String (set.size() - lfeCount) + "." + juce::String (lfeCount) + " ("
         + juce::String (set.size()) + "ch)";
}

//==================================================================================================
const juce::String PluginProcessor::getName() const
{
    return Q58Ids::productName;
}

juce::AudioProcessorParameter* PluginProcessor::getBypassParameter() const
{
    return valueTreeState.getParameter (Q58Ids::bypass);
}

juce::AudioProcessorEditor* PluginProcessor::createEditor()
{
    return createPluginEditor (*this);
}

void PluginProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = valueTreeState.copyState();
    forceMatchOff (state);

    // Only the manager's slots are saved, however many slots trees a restored state brought along.
    for (auto existing = state.getChildWithName (AbSlotManager::abSlotsType); existing.isValid();
         existing = state.getChildWithName (AbSlotManager::abSlotsType))
        state.removeChild (existing, nullptr);

    auto slots = abSlotManager.saveState();
    for (auto slot : slots)
        forceMatchOff (slot);
    state.appendChild (slots, nullptr);

    destData.reset();
    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void PluginProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    auto tree = StateBlob::parseState (data, sizeInBytes);
    if (! tree.isValid())
        return;

    auto slots = tree.getChildWithName (AbSlotManager::abSlotsType);
    if (slots.isValid())
        abSlotManager.restoreState (slots);
    // The first slots tree is the one restored; none stays in the live state.
    for (; slots.isValid(); slots = tree.getChildWithName (AbSlotManager::abSlotsType))
        tree.removeChild (slots, nullptr);

    // A stored value that is no finite number would reach the parameter itself: use its default.
    StateBlob::replaceNonFiniteValues (tree, valueTreeState);

    valueTreeState.replaceState (tree);
    adoptMeterReferenceOfNewState();

    // The state is the stored one again: its marker stands as stored, and only a change from
    // here on raises it.
    modifiedSinceLoadOrSave.store (false);
    presetModifiedPending = (int)getExtraProperty (Q58Ids::Extra::redDotState, Q58Ids::extraType.toString());
    if (presetModifiedPending == 0 && !isTimerRunning (0))
        startTimer (0, 1000);
}

// Every road that replaces the state comes here. A state that records the fold-down choice brings
// it (and it applies again whenever the layout needs the fold-down); one that records none, such
// as a slot made at construction, keeps the current choice, written into it so the next save
// keeps it too. The entry is added without undo: the replacement has just cleared the history.
void PluginProcessor::adoptMeterReferenceOfNewState()
{
    auto& state = valueTreeState.state;
    bool recorded = false;
    for (const auto& child : state)
    {
        if (child.getType().toString().equalsIgnoreCase (Q58Ids::extraType.toString()) &&
            child.getProperty ("id").toString().equalsIgnoreCase (Q58Ids::Extra::meterReference51))
        {
            meterReference51Requested = isStoredSwitchOn (child.getProperty ("value"));
            recorded = true;
            break;
        }
    }

    if (!recorded && meterReference51Requested)
    {
        juce::ValueTree entry { Q58Ids::extraType };
        entry.setProperty ("id", Q58Ids::Extra::meterReference51, nullptr);
        entry.setProperty ("value", true, nullptr);
        state.appendChild (entry, nullptr);
    }

    measureOnFoldDown.store (meterReference51Requested && layoutNeedsFoldDown.load());
}

void PluginProcessor::forceMatchOff (juce::ValueTree tree)
{
    for (auto child : tree)
    {
        if (child.getProperty ("id").toString() == Q58Ids::match)
        {
            child.setProperty ("value", 0.0, nullptr);
            return;
        }
    }
}

bool PluginProcessor::hasExtraChild (juce::AudioProcessorValueTreeState& state)
{
    const auto copy = state.copyState();
    for (const auto& child : copy)
        if (child.getType() == Q58Ids::extraType)
            return true;
    return false;
}

void PluginProcessor::setExtraProperty (juce::var value, juce::String key, juce::String childType)
{
    auto& state = valueTreeState.state;
    bool found = false;
    for (auto child : state)
    {
        if (child.getType().toString().equalsIgnoreCase (childType)
            && child.getProperty ("id").toString().equalsIgnoreCase (key))
        {
            child.setProperty ("value", value, &undoManager);
            found = true;
        }
    }
    if (found)
        return;

    juce::ValueTree entry { juce::Identifier (childType) };
    entry.setProperty ("id", key, &undoManager);
    entry.setProperty ("value", value, &undoManager);
    state.appendChild (entry, &undoManager);
}

juce::var PluginProcessor::getExtraProperty (juce::String key, juce::String childType)
{
    const auto& state = valueTreeState.state;
    const juce::Identifier type (childType);
    if (! state.getChildWithName (type).isValid())
        return "-1";

    for (auto child : state)
    {
        if (child.getProperty ("id").toString().equalsIgnoreCase (key)
            && child.getType().toString().equalsIgnoreCase (childType))
            return child.getPropertyAsValue ("value", &undoManager).getValue();
    }
    return "-1";
}

void PluginProcessor::timerCallback (int timerID)
{
    if (timerID == 9)
    {
        publishGainReductionToHost();
        // Each tick closes the undo transaction, so JUCE's history limits apply to EXTRA writes
        // and parameter flushes.
        undoManager.beginNewTransaction();
    }
    else if (timerID == 0)
    {
        // Runs on until there is a change to mark.
        if (!modifiedSinceLoadOrSave.load())
            return;
        setExtraProperty (1, Q58Ids::Extra::redDotState, Q58Ids::extraType.toString());
        presetModifiedPending = 1;
        stopTimer (0);
    }
}

void PluginProcessor::publishGainReductionToHost()
{
    float gr = 0.0f;
    if (! (mirrors.bypass.load() > 0.5f))
    {
        const auto sum = sustainedPlusHeldGainReductionDb();
        gr = sum < 0.0f ? 0.0f : std::min (sum, 35.0f);
    }
    gainReductionForHost.store (gr, std::memory_order_relaxed);

    auto* parameter = gainReductionParameter;
    if (parameter == nullptr)
        return;

    float normalised;
    if (wrapperTypeName.equalsIgnoreCase ("VST3"))
        normalised = juce::jlimit (0.0f, 1.0f, 1.0f - std::pow (10.0f, -gr / 20.0f));
    else
        normalised = juce::NormalisableRange<float> (0.0f, 1.0f, 0.00001f, 0.43f).convertTo0to1 (gr / 35.0f);

    parameter->setValue (normalised);

    // A VST3 host takes a change announced on the message thread for a user edit (performEdit):
    // it marks the project modified, may record it, and without a run loop of its own it is called
    // from a thread it does not know. VST3 meters travel as output parameter changes of the audio
    // thread's process call instead, which is what JUCE's layer makes of a change announced there.
    if (wrapperTypeName.equalsIgnoreCase ("VST3"))
        gainReductionAnnouncement.store (normalised, std::memory_order_relaxed);
    else
        parameter->sendValueChangedMessageToListeners (normalised);
}

void PluginProcessor::announceGainReductionToHost() noexcept
{
    const float normalised = gainReductionAnnouncement.exchange (noAnnouncement, std::memory_order_relaxed);
    if (normalised < 0.0f) // nothing new since the last block
        return;

    if (gainReductionParameter != nullptr)
        gainReductionParameter->sendValueChangedMessageToListeners (normalised);
}

float PluginProcessor::sustainedPlusHeldGainReductionDb() const noexcept
{
    return meteringEngine.grSlowDb.load (std::memory_order_relaxed)
         + meteringEngine.grFastHeldDb.load (std::memory_order_relaxed);
}

bool PluginProcessor::setMeterReference51 (bool onFoldDown)
{
    meterReference51Requested = onFoldDown;
    const bool honoured = onFoldDown && layoutNeedsFoldDown.load();
    measureOnFoldDown.store (honoured);
    setExtraProperty (onFoldDown, Q58Ids::Extra::meterReference51, Q58Ids::extraType.toString());
    return honoured == onFoldDown;
}

std::pair<float, float> PluginProcessor::getGainReductionSample() noexcept
{
    const float slow = slowGainReductionNeg.load (std::memory_order_relaxed);
    const float fastPeak = fastGainReductionPeak.exchange (0.0f);
    return { slow, slow - fastPeak };
}

//==================================================================================================
float PluginProcessor::linearToDecibels (double amplitude) noexcept
{
    if (! (amplitude > 1.0e-12))
        return -140.0f;
    return static_cast<float> (std::max (20.0 * std::log10 (amplitude), -150.0));
}

float PluginProcessor::decibelsToGain (float decibels) noexcept
{
    if (! (decibels > -100.0f))
        return 0.0f;
    return std::pow (10.0f, decibels * 0.05f);
}

//==================================================================================================
void PluginProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    for (const auto& id : parameterIds)
        if (auto* value = valueTreeState.getRawParameterValue (id))
            applyParameterValue (id, value->load());

    currentSampleRate = sampleRate;
    preparedBlockSize = std::max (1, maximumExpectedSamplesPerBlock);
    const int samplesPerBlock = preparedBlockSize;

    const auto inputSet = getBusCount (true) > 0 ? getChannelLayoutOfBus (true, 0) : juce::AudioChannelSet();
    channelPlan = makeProcessingChannelPlan (inputSet, getTotalNumInputChannels());
    channelRoles = buildChannelRoleMap (inputSet);
    layoutNeedsFoldDown.store (hasChannelsBeyond51 (inputSet));
    measureOnFoldDown.store (meterReference51Requested && layoutNeedsFoldDown.load());

    oversampler.prepare (sampleRate, samplesPerBlock, getTotalNumInputChannels());
    grip.prepare (8.0 * sampleRate, channelPlan);
    composure.prepare (sampleRate, 1000.0);
    ceilingClipper.updateKnee();
    slopeDetector.prepare (8.0 * sampleRate);
    skyReference.prepare (sampleRate, channelPlan);
    energyDrift.reset();
    // Preparation clears the match gains; with the switch on, matchFailed tells the panel to turn it off.
    meteringEngine.prepare (sampleRate, channelPlan, samplesPerBlock, isMatchSwitchOn());
    mirrors.matchActive.exchange (0.0f);

    if (foldDownInput.getNumChannels() != 6 || foldDownInput.getNumSamples() != samplesPerBlock)
    {
        foldDownInput.setSize (6, samplesPerBlock);
        foldDownOutput.setSize (6, samplesPerBlock);
    }
    sidechain.assign ((size_t) samplesPerBlock * 8, 0.0);
    slowGains.assign ((size_t) samplesPerBlock * 8, 1.0);
    slopeEnvelopes.assign ((size_t) samplesPerBlock * 8, 0.0);
    peaks8x.assign ((size_t) std::max (1, oversampler.getNumChannels()), -1.0);
    slowReductions.assign ((size_t)samplesPerBlock * 8, 0.0f);

    inputLevelCoefficient = 1.0 - std::exp (-1.0 / (0.3 * sampleRate));
    inputLevelEnvelopes.assign ((size_t) std::max (1, channelPlan.numChannels), 0.0);
    inputLevelDb[0].store (-140.0f);
    inputLevelDb[1].store (-140.0f);

    energyDrift.setAmount (juce::jlimit (0.0f, 1.0f, mirrors.energy.load() / 100.0f));

    period8 = 8 * composure.getPeriod();
    controlCounter = 0;
    previousSlowGr = currentSlowGr = 0.0f;
    slowGainReductionNeg.store (0.0f);
    fastGainReductionPeak.store (0.0f);

    if (getLatencySamples() != oversampler.getLatencySamples())
        setLatencySamples (oversampler.getLatencySamples());

    const int bufferChannels = std::max ({ 1, getTotalNumInputChannels(), getTotalNumOutputChannels() });
    internalDoubleBuffer.setSize (bufferChannels, samplesPerBlock, false, false, true);

    gripHoldLength = (int) std::round (0.08 * sampleRate);
    gripHoldCounter = 0;
    gripRecentlyActive.store (false);

    startTimer (9, 50);
}

void PluginProcessor::releaseResources()
{
    oversampler.reset();
    grip.reset();
    composure.reset();
    slopeDetector.reset();
    skyReference.reset();
    energyDrift.reset();
    meteringEngine.reset (isMatchSwitchOn());
    controlCounter = 0;
    previousSlowGr = currentSlowGr = 0.0f;
    slowGainReductionNeg.store (0.0f);
    fastGainReductionPeak.store (0.0f);
    // The GAIN highlight must not stay on while the host is stopped.
    gripHoldCounter = 0;
    gripRecentlyActive.store (false);
}

bool PluginProcessor::isMatchSwitchOn() const noexcept
{
    const auto* value = valueTreeState.getRawParameterValue (Q58Ids::match);
    return value != nullptr && value->load() > 0.5f;
}

void PluginProcessor::setSkyTau (float seconds)
{
    skyReference.setTau (seconds);
}

//==================================================================================================
void PluginProcessor::processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi)
{
    if (buffer.getNumSamples() <= 0)
        return;

    announceGainReductionToHost();

    // Every stage reads as many channels as were prepared; a narrower host buffer goes through the
    // full-width internal buffer instead.
    if (buffer.getNumChannels() < internalDoubleBuffer.getNumChannels())
        processThroughInternalBuffer (buffer, midi);
    else
        processInChunks (buffer, midi);
}

void PluginProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    if (buffer.getNumSamples() <= 0)
        return;

    announceGainReductionToHost();
    processThroughInternalBuffer (buffer, midi);
}

// The internal buffer keeps the prepared channel count whatever the host sends: channels the host
// buffer lacks run as silence, and only the ones it has are written back.
template <typename Sample>
void PluginProcessor::processThroughInternalBuffer (juce::AudioBuffer<Sample>& buffer, juce::MidiBuffer& midi)
{
    const int numSamples = buffer.getNumSamples();
    const int preparedChannels = internalDoubleBuffer.getNumChannels();
    const int hostChannels = std::min (buffer.getNumChannels(), preparedChannels);
    if (preparedBlockSize <= 0 || hostChannels <= 0)
        return;

    for (int start = 0; start < numSamples; start += preparedBlockSize)
    {
        const int length = std::min (preparedBlockSize, numSamples - start);
        internalDoubleBuffer.setSize (preparedChannels, length, false, false, true);

        for (int ch = 0; ch < hostChannels; ++ch)
        {
            const Sample* source = buffer.getReadPointer (ch, start);
            double* dest = internalDoubleBuffer.getWritePointer (ch);
            for (int i = 0; i < length; ++i)
                dest[i] = static_cast<double> (source[i]);
        }
        for (int ch = hostChannels; ch < preparedChannels; ++ch)
            internalDoubleBuffer.clear (ch, 0, length);

        processCore (internalDoubleBuffer, midi);

        for (int ch = 0; ch < hostChannels; ++ch)
        {
            const double* source = internalDoubleBuffer.getReadPointer (ch);
            Sample* dest = buffer.getWritePointer (ch, start);
            for (int i = 0; i < length; ++i)
                dest[i] = static_cast<Sample> (source[i]);
        }
    }
}

// The stages are sized for the prepared block; a longer host block runs through them in pieces.
void PluginProcessor::processInChunks (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi)
{
    const int numSamples = buffer.getNumSamples();
    if (preparedBlockSize <= 0)
        return;

    if (numSamples <= preparedBlockSize)
    {
        processCore (buffer, midi);
        return;
    }

    const bool markedClear = buffer.hasBeenCleared();
    for (int start = 0; start < numSamples; start += preparedBlockSize)
    {
        const int length = std::min (preparedBlockSize, numSamples - start);
        // Refers to the host's memory; the channel pointers fit in the buffer's own small storage.
        juce::AudioBuffer<double> piece (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
        if (markedClear)
            piece.clear();
        processCore (piece, midi);
    }
}

void PluginProcessor::processCore (juce::AudioBuffer<double>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;

    const int n = buffer.getNumSamples();
    const int nIn = std::min (getTotalNumInputChannels(), buffer.getNumChannels());

    if (! buffer.hasBeenCleared())
        for (int ch = nIn; ch < std::min (getTotalNumOutputChannels(), buffer.getNumChannels()); ++ch)
            buffer.clear (ch, 0, n);
    if (n == 0)
        return;

    // Resets asked for by other threads happen here, so the audio thread never waits for them.
    meteringEngine.carryOutRequests();

    const bool plain = referenceForms.load (std::memory_order_relaxed);
    if (plain != oversamplersPlain)
    {
        const auto set =
            plain ? OversamplingStage2x::InstructionSet::avx2 : OversamplingStage2x::InstructionSet::automatic;
        oversampler.setInstructionSet (set);
        meteringEngine.setOversamplerInstructionSet (set);
        oversamplersPlain = plain;
    }

    // A single NaN or Inf would latch every recursive stage downstream.
    if (! buffer.hasBeenCleared())
    {
        for (int ch = 0; ch < nIn; ++ch)
        {
            double* samples = buffer.getWritePointer (ch);
            for (int i = 0; i < n; ++i)
                if (! std::isfinite (samples[i]))
                    samples[i] = 0.0;
        }
    }

    // Activity gate: the first active block after inactivity clears the time-integrated readouts.
    const bool active = isBlockActive (buffer, n);
    if (active && ! wasActive.load (std::memory_order_relaxed))
        meteringEngine.resetAllOnAudioThread (false);
    meteringEngine.active = active;
    wasActive.store (active, std::memory_order_relaxed);

    const bool matchOn = mirrors.matchActive.load() > 0.5f;
    const bool foldDown = measureOnFoldDown.load (std::memory_order_relaxed) && layoutNeedsFoldDown.load (std::memory_order_relaxed);
    meteringEngine.setFoldDownActive (foldDown ? 1 : 0);

    // Input measurement reads the signal before Gain.
    if (foldDown)
    {
        foldDownTo51 (buffer, foldDownInput, channelRoles, n);
        meteringEngine.processInput (foldDownInput, n);
    }
    else
    {
        meteringEngine.processInput (buffer, n);
    }
    meteringEngine.measureStereoPeaks (buffer, n);

    if (mirrors.bypass.load() > 0.5f)
    {
        updateInputLevels (buffer, n, nIn);
        if (matchOn)
            applyGain (buffer, nIn, n, decibelsToGain (meteringEngine.matchBypassGainDb.load (std::memory_order_relaxed)));
        return;
    }

    const float ceilingDb = mirrors.ceiling.load();

    if (! buffer.hasBeenCleared())
        applyGain (buffer, nIn, n, decibelsToGain (mirrors.gain.load()));

    updateInputLevels (buffer, n, nIn);

    // Sky reference at the host rate, on the slope the previous block left.
    const float skyForesight = juce::jlimit (0.0f, 1.0f, mirrors.foresight.load() / 100.0f);
    skyReference.adaptTau ((float) slopeDetector.getSlopeLong(), skyForesight);
    skyReference.process (buffer, n);
    skyLw.store (skyReference.getWeightedLoudness(), std::memory_order_relaxed);
    skyLp.store (skyReference.getUnweightedLevel(), std::memory_order_relaxed);

    const int n8 = oversampler.processUp (buffer, n);
    auto& buffer8x = oversampler.getBuffer8x();

    runGainControlLoop (n8, ceilingDb, juce::jlimit (0.0f, 1.0f, mirrors.foresight.load() / 100.0f));

    ceilingClipper.setThreshold (ceilingDb);
    const bool peaksKnown = (int) peaks8x.size() >= buffer8x.getNumChannels();
    const double peak8x = ceilingClipper.process (buffer8x, n8, peaksKnown ? peaks8x.data() : nullptr);

    if (buffer8x.getNumChannels() > 0)
        meteringEngine.measurePredictedTruePeak (peak8x);

    oversampler.processDown (buffer, n);

    meteringEngine.measureOutputPeaks (buffer, n);

    const float trimDb = mirrors.trim.load();
    meteringEngine.trimDb.store (trimDb, std::memory_order_relaxed);
    meteringEngine.ceilingDb.store (ceilingDb, std::memory_order_relaxed);
    if (! buffer.hasBeenCleared())
        applyGain (buffer, nIn, n, decibelsToGain (trimDb));

    meteringEngine.measurePostTrimPeak (buffer, n);

    if (foldDown)
    {
        foldDownTo51 (buffer, foldDownOutput, channelRoles, n);
        meteringEngine.processOutput (foldDownOutput, n);
        meteringEngine.measureFoldDownTruePeak (foldDownOutput, n);
    }
    else
    {
        meteringEngine.processOutput (buffer, n);
    }

    meteringEngine.measureCorrelation (buffer, n);

    // Every output meter has read the signal before the Match gain.
    if (matchOn)
        applyGain (buffer, nIn, n, decibelsToGain (meteringEngine.matchProcessedGainDb.load (std::memory_order_relaxed)));
}

void PluginProcessor::runGainControlLoop (int n8, float ceilingDb, float foresight) noexcept
{
    const bool plain = referenceForms.load (std::memory_order_relaxed);
    auto& buffer8x = oversampler.getBuffer8x();
    const int bufferChannels = buffer8x.getNumChannels();

    // Sidechain (the plain forms'): the largest magnitude over the linked channels, before Grip.
    if ((int) sidechain.size() < n8)
        sidechain.resize ((size_t) n8, 0.0); // only when a host breaks the prepared size
    if ((int) slowGains.size() < n8)
        slowGains.resize ((size_t) n8, 1.0);
    if ((int) slopeEnvelopes.size() < n8)
        slopeEnvelopes.resize ((size_t) n8, 0.0);
    if ((int)slowReductions.size() < n8)
        slowReductions.resize ((size_t)n8, 0.0f);
    // Grip measures the same peak when it sees every linked channel, so the fast path reads it there.
    const bool gripSeesSidechain = channelPlan.linkedChannels.size() <= (size_t) GripCompressor::maxLinkedChannels;
    double* side = sidechain.data();
    if (plain || ! gripSeesSidechain)
    {
        std::fill (side, side + n8, 0.0);
        for (int ch : channelPlan.linkedChannels)
        {
            if (ch >= bufferChannels)
                continue;
            const double* x = buffer8x.getReadPointer (ch);
            for (int i = 0; i < n8; ++i)
                side[i] = std::max (side[i], std::abs (x[i]));
        }
    }

    std::fill (peaks8x.begin(), peaks8x.end(), -1.0); // the fast slow-gain pass measures what it touches

    grip.setParameters (mirrors.grip.load() / 100.0f, ceilingDb);
    if (plain)
    {
        grip.processPlain (buffer8x, n8);
    }
    else
    {
        // The slope detector's envelope runs in Grip's loop: two serial recursions side by side.
        auto follower = slopeDetector.makeFollower();
        grip.process (buffer8x, n8, &follower, gripSeesSidechain ? nullptr : side, slopeEnvelopes.data());
    }
    const float fastGr = grip.getMaxGainReductionDb();

    composure.setAmount (juce::jlimit (0.0f, 1.0f, mirrors.composure.load() / 100.0f));
    energyDrift.setAmount (juce::jlimit (0.0f, 1.0f, mirrors.energy.load() / 100.0f));

    const ControlTick tick { fastGr, ceilingDb, foresight, period8 / (8.0 * currentSampleRate),
                            skyLp.load (std::memory_order_relaxed) >= -60.0f };
    if (plain)
        applySlowGainPlain (n8, tick);
    else
        applySlowGain (n8, tick);

    finishGainControlBlock (n8, fastGr);
}

void PluginProcessor::runControlTick (const ControlTick& tick) noexcept
{
    controlCounter = 0;
    float target = 0.0f;
    if (tick.gateOpen)
    {
        const float base = std::max (0.0f, skyLw.load (std::memory_order_relaxed) + 16.0f - tick.ceilingDb);
        float anticipation = tick.foresight <= 0.0f ? 0.0f : slopeDetector.getAnticipationDb (tick.foresight);
        anticipation = std::min (anticipation, 2.0f);
        target = std::max (0.0f, (float) energyDrift.process (base, tick.dt) + anticipation);
    }
    previousSlowGr = currentSlowGr;
    currentSlowGr = composure.process (tick.fastGr, target);
}

// From one control tick to the next: the slope detector takes the envelopes made beside Grip's
// loop, the slow gain is interpolated per sample and the targets move only at the tick; the gains
// are applied in one pass over each channel.
void PluginProcessor::applySlowGain (int n8, const ControlTick& tick) noexcept
{
    const double* envelopes = slopeEnvelopes.data();
    double* gains = slowGains.data();
    float* reductions = slowReductions.data();
    bool anySlowGain = false;
    for (int i = 0; i < n8;)
    {
        int detected = i;
        if (controlCounter >= period8)
        {
            slopeDetector.commit (envelopes + i, 1); // the tick reads the slopes with this sample in
            detected = i + 1;
            runControlTick (tick);
        }

        const int end = std::min (n8, i + (period8 - controlCounter));
        slopeDetector.commit (envelopes + detected, end - detected);

        // Locals and no early exit, so the loop runs several samples per instruction.
        const float step = currentSlowGr - previousSlowGr;
        const float previous = previousSlowGr;
        const float period = (float) period8;
        const int first = controlCounter;
        const int count = end - i;
        float* r = reductions + i;
        for (int k = 0; k < count; ++k)
            r[k] = ((float) (first + k) / period) * step + previous;
        float largest = 0.0f;
        for (int k = 0; k < count; ++k)
            largest = std::max (largest, r[k]);
        anySlowGain = anySlowGain || largest > 0.001f;
        i = end;
        controlCounter = first + count;
    }

    if (! anySlowGain)
        return;
    DecibelKernels::reductionsToGains (reductions, gains, n8); // 1 where nothing reduces: x * 1 is x
    auto& buffer8x = oversampler.getBuffer8x();
    for (int ch : channelPlan.linkedChannels)
    {
        if (ch >= buffer8x.getNumChannels())
            continue;
        // The clipper's scan comes with the multiply, while the channel is still in cache.
        const double peak = PeakKernels::multiplyAndPeak (buffer8x.getWritePointer (ch), gains, n8);
        if (ch < (int) peaks8x.size())
            peaks8x[(size_t) ch] = peak;
    }
}

// The per-sample form of the loop above: the reference for the tests.
void PluginProcessor::applySlowGainPlain (int n8, const ControlTick& tick) noexcept
{
    auto& buffer8x = oversampler.getBuffer8x();
    const double* side = sidechain.data();

    // Linked channels that exist in the 8x buffer receive the slow gain.
    std::array<double*, 16> linked {};
    int numLinked = 0;
    for (int ch : channelPlan.linkedChannels)
        if (ch < buffer8x.getNumChannels() && numLinked < (int) linked.size())
            linked[(size_t) numLinked++] = buffer8x.getWritePointer (ch);

    for (int i = 0; i < n8; ++i)
    {
        slopeDetector.process (side[i]);
        if (controlCounter >= period8)
            runControlTick (tick);

        const float slowGr = ((float) controlCounter / (float) period8) * (currentSlowGr - previousSlowGr) + previousSlowGr;
        if (slowGr > 0.001f)
        {
            const double g = (double) decibelsToGain (-slowGr);
            for (int c = 0; c < numLinked; ++c)
                linked[(size_t) c][i] *= g;
        }
        ++controlCounter;
    }
}

void PluginProcessor::finishGainControlBlock (int n8, float fastGr) noexcept
{
    slowGainReductionNeg.store (-currentSlowGr, std::memory_order_relaxed);
    MeteringEngine::raiseMaximum (fastGainReductionPeak, fastGr);

    if (meteringEngine.active)
        meteringEngine.updateGainReductionHold (currentSlowGr, fastGr, n8 / 8);

    if (fastGr > 1.5f)
        gripHoldCounter = gripHoldLength;
    else
        gripHoldCounter = std::max (0, gripHoldCounter - n8 / 8);
    gripRecentlyActive.store (gripHoldCounter > 0, std::memory_order_relaxed);

    grip.clearMaxGainReduction();
}

bool PluginProcessor::isBlockActive (const juce::AudioBuffer<double>& buffer, int numSamples) noexcept
{
    bool playing = true;
    double tempo = 0.0;

    if (auto* head = getPlayHead())
    {
        if (const auto position = head->getPosition())
        {
            playing = position->getIsPlaying();
            if (const auto bpm = position->getBpm())
                tempo = *bpm;
        }
    }
    hostTempoBpm.store (tempo, std::memory_order_relaxed);

    if (playing)
        return true;
    if (buffer.hasBeenCleared())
        return false;

    double peak = 0.0;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        const auto range = juce::FloatVectorOperations::findMinAndMax (buffer.getReadPointer (ch), numSamples);
        peak = std::max ({ peak, std::abs (range.getStart()), std::abs (range.getEnd()) });
    }
    return peak > 1.0e-5;
}

void PluginProcessor::updateInputLevels (const juce::AudioBuffer<double>& buffer, int numSamples, int numChannels) noexcept
{
    if (numSamples < 1 || numChannels < 1)
        return;

    if ((size_t) numChannels > inputLevelEnvelopes.size())
        inputLevelEnvelopes.resize ((size_t) numChannels, 0.0); // only when a host breaks the prepared layout

    // Four channels per loop: their recursions are independent, so they run side by side.
    const int channels = std::min (numChannels, (int) inputLevelEnvelopes.size());
    const double c = inputLevelCoefficient;
    double* envelopes = inputLevelEnvelopes.data();
    int ch = 0;
    for (; ch + 4 <= channels; ch += 4)
    {
        const double *x0 = buffer.getReadPointer (ch), *x1 = buffer.getReadPointer (ch + 1);
        const double *x2 = buffer.getReadPointer (ch + 2), *x3 = buffer.getReadPointer (ch + 3);
        double e0 = envelopes[ch], e1 = envelopes[ch + 1], e2 = envelopes[ch + 2], e3 = envelopes[ch + 3];
        for (int i = 0; i < numSamples; ++i)
        {
            e0 += (std::abs (x0[i]) - e0) * c;
            e1 += (std::abs (x1[i]) - e1) * c;
            e2 += (std::abs (x2[i]) - e2) * c;
            e3 += (std::abs (x3[i]) - e3) * c;
        }
        envelopes[ch] = e0;
        envelopes[ch + 1] = e1;
        envelopes[ch + 2] = e2;
        envelopes[ch + 3] = e3;
    }
    for (; ch < channels; ++ch)
    {
        const double* samples = buffer.getReadPointer (ch);
        double e = envelopes[ch];
        for (int i = 0; i < numSamples; ++i)
            e += (std::abs (samples[i]) - e) * c;
        envelopes[ch] = e;
    }

    inputLevelDb[0].store (linearToDecibels (inputLevelEnvelopes[0]), std::memory_order_relaxed);
    inputLevelDb[1].store (linearToDecibels (inputLevelEnvelopes[channels > 1 ? 1 : 0]), std::memory_order_relaxed);
}

void PluginProcessor::applyGain (juce::AudioBuffer<double>& buffer, int numChannels, int numSamples, float gain) noexcept
{
    if (std::abs (gain - 1.0f) <= 1.0e-6f)
        return;
    for (int ch = 0; ch < numChannels; ++ch)
        juce::FloatVectorOperations::multiply (buffer.getWritePointer (ch), static_cast<double> (gain), numSamples);
}

//==================================================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new PluginProcessor();
}
