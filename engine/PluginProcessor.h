#pragma once

#include "engine/AbSlotManager.h"
#include "engine/ZAZGainReductionExtension.h"
#include "engine/dsp/CeilingSoftClipper.h"
#include "engine/dsp/ChannelPlan.h"
#include "engine/dsp/ComposureSpringDamper.h"
#include "engine/dsp/EnergyDrift.h"
#include "engine/dsp/GripCompressor.h"
#include "engine/dsp/Oversampler8x.h"
#include "engine/dsp/SkyReferenceTracker.h"
#include "engine/dsp/SlopeDetector.h"
#include "engine/measurement/MeteringEngine.h"
#include "presets/PresetLibrary.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <vector>

// The plug-in's processor: ten host parameters mirrored into atomics for the audio thread, the
// bus-layout rules, and the double-precision core that runs once per host block.
class PluginProcessor final : public juce::AudioProcessor,
                              public juce::AudioProcessorValueTreeState::Listener,
                              public juce::MultiTimer
{
public:
    PluginProcessor();
    ~PluginProcessor() override;

    //==============================================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi) override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    void processBlockBypassed (juce::AudioBuffer<double>&, juce::MidiBuffer&) override {}
    bool supportsDoublePrecisionProcessing() const override { return true; }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    juce::AudioProcessorParameter* getBypassParameter() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    juce::VST3ClientExtensions* getVST3ClientExtensions() override { return &gainReductionExtension; }

    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void timerCallback (int timerID) override;

    // Whether a parameter or the A/B slots changed since the state was last loaded or saved; the
    // modified marker is raised only then.
    bool isModifiedSinceLoadOrSave() const noexcept { return modifiedSinceLoadOrSave.load(); }
    void setModifiedSinceLoadOrSave (bool modified) noexcept { modifiedSinceLoadOrSave.store (modified); }

    // The Default preset step: binds the preset library to the state and loads "Default".
    void loadDefaultPresetIntoState();

    //==============================================================================================
    juce::String getLayoutName() const;

    // EXTRA entries of the state tree (message thread only).
    void setExtraProperty (juce::var value, juce::String key, juce::String childType);
    juce::var getExtraProperty (juce::String key, juce::String childType);
    static bool hasExtraChild (juce::AudioProcessorValueTreeState& state);
    static void forceMatchOff (juce::ValueTree tree);

    // Asks for loudness and true-peak measurement on the 5.1 fold-down; true when honoured. The
    // request itself is kept (and stored) so that it applies again once a layout needs it.
    bool setMeterReference51 (bool onFoldDown);
    bool isMeasuringOnFoldDown() const noexcept { return measureOnFoldDown.load (std::memory_order_relaxed); }
    bool doesLayoutNeedFoldDown() const noexcept { return layoutNeedsFoldDown.load (std::memory_order_relaxed); }

    // One sample for the editor's gain-reduction strip: {minus the slow reduction, minus slow and
    // the fast peak since the previous call}, both in dB.
    std::pair<float, float> getGainReductionSample() noexcept;

    float getGainReductionForHost() const noexcept { return gainReductionForHost.load (std::memory_order_relaxed); }
    const ChannelPlan& getChannelPlan() const noexcept { return channelPlan; }

    // -140 for no value (amplitudes at or below 1e-12, NaN included), else 20·log10, floored at -150.
    static float linearToDecibels (double amplitude) noexcept;

    // 10^(dB × 0.05) in single precision; 0 at or below -100 dB.
    static float decibelsToGain (float decibels) noexcept;

    // Sets the sky reference's time constant (seconds, clamped to 0.3 … 3); the next blocks glide from it.
    void setSkyTau (float seconds);

    // Readouts for the editor and the tests (written by the audio thread).
    float getInputLevelDb (int index) const noexcept { return inputLevelDb[index & 1].load (std::memory_order_relaxed); }
    double getHostTempoBpm() const noexcept { return hostTempoBpm.load (std::memory_order_relaxed); }
    bool wasLastBlockActive() const noexcept { return wasActive.load (std::memory_order_relaxed); }
    bool isMatchActive() const noexcept { return mirrors.matchActive.load() > 0.5f; }
    bool isMatchSwitchOn() const noexcept;
    float getSlowGainReductionNeg() const noexcept { return slowGainReductionNeg.load (std::memory_order_relaxed); }
    bool isGripRecentlyActive() const noexcept { return gripRecentlyActive.load (std::memory_order_relaxed); }
    float getSkyWeightedLoudness() const noexcept { return skyLw.load (std::memory_order_relaxed); }
    float getSkyPlainLevel() const noexcept { return skyLp.load (std::memory_order_relaxed); }

    // Runs the plain per-sample forms of the optimised stages instead, and oversamplers whose
    // kernels give the direct form's bits: the reference the tests compare the fast ones with.
    void useReferenceForms (bool plain) noexcept { referenceForms.store (plain, std::memory_order_relaxed); }

    static constexpr int latencySamples = 3; // the eight-times oversampler's delay at the host rate

    //==============================================================================================
    PresetLibrary presetLibrary;
    int presetModifiedPending = 0;
    juce::String wrapperTypeName;
    juce::String operatingSystemName;

private:
    struct ParameterMirrors
    {
        std::atomic<float> gain { 0.0f };
        std::atomic<float> composure { 50.0f };
        std::atomic<float> grip { 50.0f };
        std::atomic<float> energy { 50.0f };
        std::atomic<float> foresight { 50.0f };
        std::atomic<float> ceiling { -1.0f };
        std::atomic<float> trim { 0.0f };
        std::atomic<float> bypass { 0.0f };
        std::atomic<float> matchActive { 0.0f };
    };

    using ValueToText = std::function<juce::String (float, int)>;
    using TextToValue = std::function<float (const juce::String&)>;

    juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
    void addFloatParameter (juce::AudioProcessorValueTreeState::ParameterLayout& layout,
                            const juce::String& id, const juce::String& name, std::atomic<float>& mirror,
                            float min, float max, float step, float skew,
                            ValueToText valueToText, TextToValue textToValue);
    void addBoolParameter (juce::AudioProcessorValueTreeState::ParameterLayout& layout,
                           const juce::String& id, const juce::String& name, std::atomic<float>& mirror,
                           ValueToText valueToText, TextToValue textToValue);

    void adoptMeterReferenceOfNewState();
    void applyParameterValue (const juce::String& parameterID, float newValue);
    void markModified() noexcept { modifiedSinceLoadOrSave.store (true); }
    void publishGainReductionToHost();
    void announceGainReductionToHost() noexcept;
    float sustainedPlusHeldGainReductionDb() const noexcept;
    void processInChunks (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi);
    template <typename Sample>
    void processThroughInternalBuffer (juce::AudioBuffer<Sample>& buffer, juce::MidiBuffer& midi);
    void processCore (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi);
    struct ControlTick
    {
        float fastGr, ceilingDb, foresight;
        double dt;
        bool gateOpen;
    };

    void runGainControlLoop (int numSamples8x, float ceilingDb, float foresight) noexcept;
    void runControlTick (const ControlTick& tick) noexcept;
    void applySlowGain (int numSamples8x, const ControlTick& tick) noexcept;
    void applySlowGainPlain (int numSamples8x, const ControlTick& tick) noexcept;
    void finishGainControlBlock (int numSamples8x, float fastGr) noexcept;
    bool isBlockActive (const juce::AudioBuffer<double>& buffer, int numSamples) noexcept;
    void updateInputLevels (const juce::AudioBuffer<double>& buffer, int numSamples, int numChannels) noexcept;
    static void applyGain (juce::AudioBuffer<double>& buffer, int numChannels, int numSamples, float gain) noexcept;

    ParameterMirrors mirrors;

public:
    juce::StringArray parameterIds;
    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState valueTreeState;
    AbSlotManager abSlotManager;
    int hostDisplayUpdatePending = 0;

private:
    ZAZGainReductionExtension gainReductionExtension { gainReductionForHost };
    std::atomic<float> gainReductionForHost { 0.0f };
    // The meter's latest normalised value for the audio thread to announce (VST3), else the marker.
    static constexpr float noAnnouncement = -1.0f;
    std::atomic<float> gainReductionAnnouncement { noAnnouncement };
    juce::RangedAudioParameter* gainReductionParameter = nullptr; // null for formats without the meter
    std::atomic<bool> measureOnFoldDown { false };
    std::atomic<bool> layoutNeedsFoldDown { false };
    bool meterReference51Requested = false;
    // Set from whatever thread changes a parameter.
    std::atomic<bool> modifiedSinceLoadOrSave { false };

    ChannelPlan channelPlan;
    ChannelRoleMap channelRoles;

public:
    MeteringEngine meteringEngine;

private:
    Oversampler8x oversampler;
    GripCompressor grip;
    ComposureSpringDamper composure;
    CeilingSoftClipper ceilingClipper;
    SlopeDetector slopeDetector;
    SkyReferenceTracker skyReference;
    EnergyDrift energyDrift;

    juce::AudioBuffer<double> internalDoubleBuffer;
    int preparedBlockSize = 0;
    double currentSampleRate = 0.0;
    std::atomic<bool> wasActive { false };
    std::atomic<double> hostTempoBpm { 0.0 };

    std::vector<double> inputLevelEnvelopes;
    double inputLevelCoefficient = 0.0;
    std::atomic<float> inputLevelDb[2] { -140.0f, -140.0f };
    juce::AudioBuffer<double> foldDownInput, foldDownOutput;
    std::atomic<float> skyLw { -140.691f }, skyLp { -140.0f };

    // Gain control loop.
    std::vector<double> sidechain, slowGains;
    std::vector<double> slopeEnvelopes; // the slope detector's envelope per 8x sample, run beside Grip's
    std::vector<double> peaks8x;        // per 8x channel after the slow gain, -1 where not measured
    std::vector<float> slowReductions; // dB per 8x sample, before they become gains
    std::atomic<bool> referenceForms { false };
    bool oversamplersPlain = false; // the kernels last chosen for referenceForms
    int period8 = 8;
    int controlCounter = 0;
    float previousSlowGr = 0.0f, currentSlowGr = 0.0f;
    std::atomic<float> slowGainReductionNeg { 0.0f };
    std::atomic<float> fastGainReductionPeak { 0.0f };
    int gripHoldLength = 1, gripHoldCounter = 0;
    std::atomic<bool> gripRecentlyActive { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginProcessor)
};
