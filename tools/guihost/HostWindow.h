#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The host's top-level window around a module's editor, as a DAW's plug-in window: a native window
// of its own whose size follows the editor. Resizing goes through the editor's constrainer (for a
// VST3 module that asks the module's view), as a drag on a window corner would.
class HostWindow final : public juce::Component, private juce::ComponentListener
{
public:
    HostWindow (std::unique_ptr<juce::AudioProcessorEditor> editorToShow, juce::Point<int> screenPosition);
    ~HostWindow() override;

    juce::AudioProcessorEditor& getEditor() { return *editor; }

    // Asks for a new editor size; the editor (and so the module) may adjust it.
    void requestEditorSize (int width, int height);

    // The native window's id (an X window).
    unsigned long nativeWindow() const;

    void paint (juce::Graphics& g) override;

private:
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;

    std::unique_ptr<juce::AudioProcessorEditor> editor;
};
