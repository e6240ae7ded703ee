#include "editor/PluginEditor.h"
#include "tests/editor/PluginEditorProbe.h"

#include <benchmark/benchmark.h>

#include <memory>

// The editor's full paint, every section included, into a software image as the Linux window's
// peer paints it: what one repaint of the whole window costs at the default and the largest size.
namespace
{
void editorFullPaint (benchmark::State& state)
{
    const int width = (int)state.range (0);
    const auto mode = state.range (1) != 0 ? PhosphorThemeType::green : PhosphorThemeType::amber;

    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
    auto processor = std::make_unique<PluginProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

    std::unique_ptr<PluginEditor> editor (dynamic_cast<PluginEditor*> (processor->createEditorIfNeeded()));
    PluginEditorProbe (*editor).applyThemeType (mode);
    editor->setSize (width, EditorLayout::heightForWidth (width));

    juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        editor->paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelAt (width / 2, 10));
    }

    // Paints per second, and the share of one core that 30 full repaints a second would take.
    state.counters["paints_per_s"] = benchmark::Counter ((double)state.iterations(), benchmark::Counter::kIsRate);
    state.counters["core_pct_at_30fps"] = benchmark::Counter (
        (double)state.iterations() / 3000.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetLabel ((juce::String (width) + " x " + juce::String (editor->getHeight()) +
                     (mode == PhosphorThemeType::green ? ", green" : ", amber"))
                        .toStdString());

    processor->editorBeingDeleted (editor.get());
    editor.reset();
}
} // namespace

BENCHMARK (editorFullPaint)->ArgsProduct ({ { 780, 1560 }, { 0, 1 } })->Unit (benchmark::kMillisecond);
