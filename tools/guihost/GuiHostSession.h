#pragma once

#include "GestureLog.h"
#include "HostWindow.h"
#include "RealTimeAudio.h"
#include "XDisplayConnection.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <optional>

// The host's side of a GUI test: the module instance loaded from the built bundle, its editor in a
// top-level window, the host's record of edit gestures, saved states and the optional audio thread.
// Every member function runs on the message thread.
class GuiHostSession
{
public:
    struct Settings
    {
        juce::String bundlePath;
        double sampleRate = 48000.0;
        int blockSize = 512;
        bool audio = false;
        RealTimeAudio::Signal signal;
        juce::AudioChannelSet layout = juce::AudioChannelSet::stereo();
        juce::Point<int> windowPosition { 20, 20 };
    };

    // "mono", "stereo", "5.1" or "7.1.4"; an empty set for any other name.
    static juce::AudioChannelSet layoutNamed (const juce::String& name);

    GuiHostSession (const XDisplayConnection& display, Settings settings);
    ~GuiHostSession();

    // Each returns an error text, empty on success.
    juce::String load();
    juce::String openEditor();
    juce::String closeEditor();
    juce::String requestEditorSize (int width, int height);
    juce::String saveState (const juce::String& name);
    juce::String loadState (const juce::String& name);
    // The module's own state blob (what its getStateInformation gives), taken out of the VST3
    // component state the host reads from it.
    juce::String moduleState (juce::MemoryBlock& blob) const;
    // Closes the editor, replaces the instance by a fresh one (given a saved state when `stateName`
    // is not empty) and opens its editor.
    juce::String replaceInstance (const juce::String& stateName);

    bool editorIsOpen() const { return window != nullptr; }
    double sampleRate() const { return settings.sampleRate; }
    // The editor's area on the screen, as the host lays it out.
    juce::Rectangle<int> editorScreenBounds() const;
    // The screen bounds of the module's own view window while it is mapped.
    std::optional<juce::Rectangle<int>> moduleViewBounds() const;
    // Whether the module's view window holds the X input focus.
    bool moduleViewHasFocus() const;
    // Whether a top-level window other than the host's (a menu or dialog of the module) holds it.
    bool moduleWindowHasFocus() const;
    // The titles of the viewable top-level windows: the host's, and any the module opened itself.
    juce::StringArray topLevelWindowTitles() const;

    // Makes the module read what its X connection has buffered (XDisplayConnection).
    void nudgeModuleView() const;
    void exposeModuleView() const;
    // X events the host has received and not yet handled (XDisplayConnection::pendingHostEvents).
    int pendingHostEvents() const;

    // As a host changes its track's channel layout: the audio stops, the module is released, given
    // the layout and prepared again, and the audio goes on; the editor stays open.
    juce::String changeLayout (const juce::AudioChannelSet& layout);
    // Plays another signal from its start (starting the audio thread if it was not playing).
    juce::String play (RealTimeAudio::Signal signal);
    // The output's highest sample magnitude over the last `seconds`, in dBFS (nothing without audio).
    std::optional<double> recentOutputPeakDb (double seconds) const;

    juce::AudioProcessorParameter* parameter (const juce::String& id) const;
    GestureLog* gestures() { return gestureLog.get(); }
    const RealTimeAudio* audio() const { return player.get(); }

    void shutdown();

private:
    juce::String prepareInstance();
    void startAudio();
    void releaseInstance();

    const XDisplayConnection& display;
    Settings settings;
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::unique_ptr<GestureLog> gestureLog;
    std::unique_ptr<RealTimeAudio> player;
    std::unique_ptr<HostWindow> window;
    std::map<juce::String, juce::MemoryBlock> states;
};
