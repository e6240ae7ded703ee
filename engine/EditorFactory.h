#pragma once

namespace juce
{
class AudioProcessorEditor;
}
class PluginProcessor;

// The plug-in window for a processor. The editor library, which sits on top of the engine,
// defines it, so the engine itself never sees an editor type.
juce::AudioProcessorEditor* createPluginEditor (PluginProcessor& processor);
