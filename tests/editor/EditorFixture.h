#pragma once

#include "editor/PluginEditor.h"
#include "engine/ParameterIds.h"
#include "unit/ProcessorFixture.h"
#include "unit/TemporaryHome.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// A processor as a VST3 host makes it, and its editor opened and closed the way the host's
// wrapper does (the processor is told before the editor goes). Each fixture has a home of its own:
// the editor keeps its preferences there, and one test's theme must not open the next one's window.
class EditorFixture
{
public:
    explicit EditorFixture (juce::AudioProcessor::WrapperType wrapper = juce::AudioProcessor::wrapperType_VST3)
        : processor (ProcessorFixture::makeProcessor (wrapper))
    {
    }

    ~EditorFixture() { close(); }

    PluginEditor& open()
    {
        close();
        editor.reset (dynamic_cast<PluginEditor*> (processor->createEditorIfNeeded()));
        return *editor;
    }

    void close()
    {
        if (editor == nullptr)
            return;
        processor->editorBeingDeleted (editor.get());
        editor.reset();
    }

    void setExtra (const juce::var& value, const juce::String& key)
    {
        processor->setExtraProperty (value, key, Q58Ids::extraType.toString());
    }

    juce::var getExtra (const juce::String& key)
    {
        return processor->getExtraProperty (key, Q58Ids::extraType.toString());
    }

    void removeExtra (const juce::String& key)
    {
        auto& state = processor->valueTreeState.state;
        for (int i = state.getNumChildren(); --i >= 0;)
            if (state.getChild (i).getProperty ("id").toString().equalsIgnoreCase (key))
                state.removeChild (i, nullptr);
    }

    // The state a host saves, loaded into a new instance: every stored value comes back as text.
    void reloadFromSavedState()
    {
        close();
        juce::MemoryBlock blob;
        processor->getStateInformation (blob);
        processor = ProcessorFixture::makeProcessor();
        processor->setStateInformation (blob.getData(), (int)blob.getSize());
    }

    // Paints the whole editor, children included, as the host's window would.
    juce::Image paint()
    {
        juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
        juce::Graphics g (image);
        editor->paintEntireComponent (g, true);
        return image;
    }

    TemporaryHome home;
    std::unique_ptr<PluginProcessor> processor;
    std::unique_ptr<PluginEditor> editor;
};
