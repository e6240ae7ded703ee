#include "editor/PluginEditor.h"

#include "engine/EditorFactory.h"
#include "engine/ParameterIds.h"
#include "engine/StoredValues.h"

#include <cmath>
#include <optional>

juce::AudioProcessorEditor* createPluginEditor (PluginProcessor& processor)
{
    return new PluginEditor (processor);
}

namespace
{
juce::String extraType()
{
    return Q58Ids::extraType.toString();
}
} // namespace

PluginEditor::PluginEditor (PluginProcessor& processorToEdit)
    : juce::AudioProcessorEditor (processorToEdit)
    , processor (processorToEdit)
{
    // Under AAX the processor leaves loading the Default preset to the first editor of a fresh
    // instance (a state without EXTRA entries); a restored project keeps its own state.
    if (processor.wrapperTypeName.equalsIgnoreCase ("AAX") &&
        !PluginProcessor::hasExtraChild (processor.valueTreeState))
    {
        processor.presetLibrary.setValueTreeState (&processor.valueTreeState);
        processor.presetLibrary.setUndoManager (&processor.undoManager);
        processor.presetLibrary.loadDefaultPreset (processor);
        presetManager.refreshPresetName();
    }

    // The amber typeface for everything that names no typeface, until the theme is restored.
    const auto typeface = theme.getTypeface();
    juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypeface (typeface);
    getLookAndFeel().setDefaultSansSerifTypeface (typeface);
    setLookAndFeel (&lookAndFeel);

    // The theme, brightness and sky time are restored from the preferences here.
    lookAndFeel.applyTheme();
    presetManager.setTheme (&theme);

    addAndMakeVisible (meteringRegion);
    addAndMakeVisible (controlsRow);
    addAndMakeVisible (utilityRow);
    addAndMakeVisible (tooltipStrip);
    // Last, so that the panel lies over the sections.
    addAndMakeVisible (presetManager);

    auto& panel = meteringRegion.loudnessPanel;
    wireHoverText();
    tabWrapsAround = true;
    for (auto* knob : controlsRow.knobs)
        registerTabTarget (&knob->valueLabel);
    registerTabTarget (&panel.trimValueLabel);

    // The sky time goes to the processor; keeping it in the preferences comes with them.
    utilityRow.onSkyTauChange = [this] (float seconds) { processor.setSkyTau (seconds); };

    auto& inputMeter = meteringRegion.inputMeter;
    inputMeter.dataSource = [this] (InputMeter& meter) { readInputMeter (meter); };
    inputMeter.onPeakReset = [this] (bool right) { resetInputPeak (right); };

    auto& grStrip = meteringRegion.grStrip;
    grStrip.sampleSource = [this] { return readGainReduction(); };
    // A missing entry reads as -1, which selects the strip's own first range.
    const int storedRange = processor.getExtraProperty (Q58Ids::Extra::grStripMaxRange, extraType());
    if (storedRange < 0)
        grStrip.setRangeDb (storedRange);
    grStrip.onRangeChanged = [this] (int rangeDb) { storeGrStripRange (rangeDb); };

    panel.dataSource = [this] (LoudnessPanel& p) { refreshLoudnessPanel (p); };
    trimAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
        processor.valueTreeState, Q58Ids::trim, panel.trimSlider);
    panel.onReset = [this] (LoudnessPanel::ResetTarget target) { resetLoudnessReadout (target); };
    panel.onMeterReferenceChanged = [this] (bool onFoldDown) { applyMeterReference (onFoldDown); };

    // A project or preset load leaves the stored switch as the text "1": read it the way the
    // processor does, or every opening of the window would switch a restored choice off.
    processor.setMeterReference51 (
        isStoredSwitchOn (processor.getExtraProperty (Q58Ids::Extra::meterReference51, extraType())));

    setResizable (true, true);
    getConstrainer()->setFixedAspectRatio (EditorLayout::aspectRatio);
    setResizeLimits (EditorLayout::minimumWidth, EditorLayout::minimumHeight, EditorLayout::maximumWidth,
                     EditorLayout::maximumHeight);

    // Only the width is read back; the height follows from the aspect. No clamping here.
    const int storedWidth = processor.getExtraProperty (Q58Ids::Extra::windowWidth, extraType());
    if (storedWidth > 0)
        setSize (storedWidth, EditorLayout::heightForWidth (storedWidth));
    else
        setSize (EditorLayout::designWidth, EditorLayout::designHeight);

    setOpaque (true);
    startTimer (refreshTimer, 500);
}

PluginEditor::~PluginEditor()
{
    storeWindowSize();
    // The editor stops listening to the about box here.
    stopTimer (refreshTimer);
    setLookAndFeel (nullptr);
}

//==================================================================================================
void PluginEditor::paint (juce::Graphics& g)
{
    if (!isAboutBoxUp())
    {
        g.fillAll (theme.getBackgroundColour());
        // A preset just became current: it keeps the size of the window it was loaded into, and
        // the marker is cleared after the size has been written.
        if (presetManager.storeWindowSizePending != 0)
        {
            presetManager.storeWindowSizePending = 0;
            storeWindowSize();
            presetManager.clearModifiedDot();
        }
        return;
    }

    if (overlayBackdrop.isValid())
    {
        g.drawImage (overlayBackdrop, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
        g.fillAll (juce::Colour (0xFF232323).withAlpha (0.2f));
    }
    else
    {
        g.fillAll (theme.getBackgroundColour());
    }
}

void PluginEditor::resized()
{
    const auto layout = EditorLayout::forBaseHeight (baseHeight);
    const auto scale = juce::AffineTransform::scale (EditorLayout::scaleForWidth (getWidth()));

    // Every section is laid out once in design units; resizing changes only the shared scale.
    const auto place = [&scale] (juce::Component& section, juce::Rectangle<int> bounds)
    {
        section.setBounds (bounds);
        section.setTransform (scale);
    };

    place (meteringRegion, layout.meteringRegion);
    place (controlsRow, layout.controlsRow);
    place (utilityRow, layout.utilityRow);
    place (tooltipStrip, layout.tooltipStrip);

    presetManager.setBounds (EditorLayout::presetManagerBounds (getWidth(), getHeight()));
}

void PluginEditor::componentVisibilityChanged (juce::Component&)
{
    // Only the about box is listened to. It clears its flag after hiding itself, so this call
    // usually finds the overlay still up and the timer brings the sections back.
    showMainSectionsWhenOverlayClosed();
}

void PluginEditor::timerCallback (int timerID)
{
    if (timerID != refreshTimer)
        return;

    showMainSectionsWhenOverlayClosed();

    // "Set Default Size" asks the host to refresh what it shows of the plug-in.
    auto& pending = processor.hostDisplayUpdatePending;
    if (pending == 0)
        return;
    if (pending == 1)
        pending = 0;
    processor.updateHostDisplay (juce::AudioProcessorListener::ChangeDetails {}
                                     .withLatencyChanged (true)
                                     .withParameterInfoChanged (true)
                                     .withProgramChanged (true));
}

//==================================================================================================
void PluginEditor::registerTabTarget (EditableValueLabel* label)
{
    const auto index = (int)tabTargets.size();
    tabTargets.push_back (label);
    label->onTab = [this, index] { openTabTarget (index + 1); };
    label->onShiftTab = [this, index] { openTabTarget (index - 1); };
}

void PluginEditor::openTabTarget (int index)
{
    const auto count = (int)tabTargets.size();
    if (index >= count || index < 0)
    {
        if (!tabWrapsAround || count == 0)
            return;
        index = index < 0 ? count - 1 : 0;
    }
    tabTargets[(size_t)index]->showEditor();
}

void PluginEditor::wireHoverText()
{
    // One hook for every widget: the header, the three meters, the six knobs and the utility row.
    const std::function<void (const juce::String&)> hover = [this] (const juce::String& text) { showHoverText (text); };
    meteringRegion.setHoverTextHandler (hover);
    controlsRow.setOnHoverText (hover);
    utilityRow.onHoverText = hover;
}

void PluginEditor::showHoverText (const juce::String& text)
{
    tooltipStrip.setText (text);
}

std::vector<juce::Component*> PluginEditor::mainSections()
{
    // In order: header, metering region, controls row, utility row, help strip, preset manager.
    return { &meteringRegion, &controlsRow, &utilityRow, &tooltipStrip, &presetManager };
}

void PluginEditor::setMainSectionsVisible (bool shouldBeVisible)
{
    for (auto* section : mainSections())
        section->setVisible (shouldBeVisible);
}

void PluginEditor::showMainSectionsWhenOverlayClosed()
{
    if (!isAboutBoxUp() && !mainSections().front()->isVisible())
    {
        setMainSectionsVisible (true);
        repaint();
    }
}

void PluginEditor::captureBlurredBackdrop()
{
    const auto snapshot = createComponentSnapshot (getLocalBounds(), true, 1.0f);
    overlayBackdrop = snapshot.createCopy();

    juce::ImageConvolutionKernel blur (7);
    blur.createGaussianBlur (3.0f);
    blur.applyToImage (overlayBackdrop, snapshot, { 0, 0, getWidth(), getHeight() });
}

void PluginEditor::showAboutBox()
{
    captureBlurredBackdrop();
    setMainSectionsVisible (false);
    aboutBoxShown = 1;
    // The about box is shown and brought to the front here.
    repaint();
}

void PluginEditor::applyThemeType (PhosphorThemeType type)
{
    if (type != theme.getThemeType())
        theme.setThemeType (type);
    // Stored in the preferences as "theme".
    lookAndFeel.applyTheme();
    presetManager.setTheme (&theme);
}

void PluginEditor::applyIntensityOffset (float offset)
{
    offset = juce::jlimit (-1.0f, 1.0f, offset);
    if (!juce::exactlyEqual (offset, theme.getIntensityOffset()))
        theme.setIntensityOffset (offset);
    // Stored in the preferences as "intensityOffset".
    lookAndFeel.applyTheme();
}

void PluginEditor::storeWindowSize()
{
    processor.setExtraProperty (getWidth(), Q58Ids::Extra::windowWidth, extraType());
    processor.setExtraProperty (getHeight(), Q58Ids::Extra::windowHeight, extraType());
}

//==================================================================================================
void PluginEditor::readInputMeter (InputMeter& meter)
{
    const auto& engine = processor.meteringEngine;
    meter.setLevels (processor.getInputLevelDb (0), processor.getInputLevelDb (1));
    meter.setPeaks (engine.inputPeakDb[0].load (std::memory_order_relaxed),
                    engine.inputPeakDb[1].load (std::memory_order_relaxed));
}

void PluginEditor::resetInputPeak (bool right)
{
    if (right)
        processor.meteringEngine.resetInputPeakRight();
    else
        processor.meteringEngine.resetInputPeakLeft();
}

GRStrip::GRSample PluginEditor::readGainReduction()
{
    // The fast peak is taken in one exchange, so every peak shows in exactly one sample.
    const auto [slowDb, totalDb] = processor.getGainReductionSample();
    return { slowDb, totalDb };
}

void PluginEditor::storeGrStripRange (int rangeDb)
{
    processor.setExtraProperty (rangeDb, Q58Ids::Extra::grStripMaxRange, extraType());
}

void PluginEditor::refreshLoudnessPanel (LoudnessPanel& panel)
{
    auto& engine = processor.meteringEngine;
    const auto read = [] (const std::atomic<float>& value) { return value.load (std::memory_order_relaxed); };

    const auto name = processor.getLayoutName();
    const bool lfe = !engine.lfeChannels.empty();
    // The header shows the layout name here once it exists.
    panel.setLayout (name, name == "STEREO", lfe);
    if (lfe)
        panel.setLfePeak (read (engine.lfePeakDb));

    panel.setIntegrated (read (engine.integratedLufs));
    panel.setShortTerm (read (engine.shortTermLufs));
    panel.setMomentary (read (engine.momentaryLufs));
    panel.setLoudnessRange (read (engine.loudnessRangeLu));

    const bool needsFoldDown = processor.doesLayoutNeedFoldDown();
    const bool onFoldDown = processor.isMeasuringOnFoldDown();
    panel.setReferenceState (needsFoldDown, onFoldDown);
    if (needsFoldDown && onFoldDown)
        panel.setFoldDownTruePeak (read (engine.foldDownTruePeakDb));

    panel.setPeakOut (read (engine.samplePeakOutDb));
    panel.setTruePeak (read (engine.truePeakDb));
    panel.setPlr (engine.getPeakToLoudnessRatio());
    panel.setCorrelation (read (engine.correlation));

    panel.setTrimPeak (read (engine.trimPeakDb));
    panel.setGrSlow (-read (engine.grSlowDb));
    panel.setGrFast (-read (engine.grFastHeldDb));
    panel.setGrMax (-read (engine.grMaxDb));
    panel.setClipFree (engine.isClipFree());

    panel.setLoudnessAdded (engine.getLoudnessDifference());

    switchMatchOffAfterFailure();

    const auto tempo = processor.getHostTempoBpm();
    controlsRow.foresightKnob.setHostTempo (tempo > 0.0 && std::isfinite (tempo) ? std::optional<double> (tempo)
                                                                                 : std::nullopt);
    controlsRow.gainKnob.setGripActive (processor.isGripRecentlyActive());
}

void PluginEditor::switchMatchOffAfterFailure()
{
    // Only a raised flag switches Match off: a reset of the integrated loudness while Match is on,
    // or Match switched on with no loudness to match. Match that is working stays on.
    if (!processor.meteringEngine.matchFailed.exchange (false))
        return;
    if (auto* match = processor.valueTreeState.getParameter (Q58Ids::match); match != nullptr && match->getValue() > 0.5f)
        match->setValueNotifyingHost (0.0f);
}

void PluginEditor::resetLoudnessReadout (LoudnessPanel::ResetTarget target)
{
    auto& engine = processor.meteringEngine;
    using Target = LoudnessPanel::ResetTarget;
    switch (target)
    {
        case Target::truePeak:
            engine.resetTruePeak();
            engine.clearClipFlag();
            break;
        case Target::samplePeakOut: engine.resetSamplePeakOut(); break;
        case Target::lfePeak: engine.resetLfePeak(); break;
        case Target::trimPeak: engine.resetTrimPeak(); break;
        case Target::grMax: engine.resetGrMax(); break;
        case Target::integrated: engine.resetIntegrated (true); break;
        case Target::loudnessRange: engine.resetLoudnessRange(); break;
        case Target::truePeakHold: engine.resetFoldDownTruePeak(); break;
        case Target::all: engine.resetAll (true); break;
    }
}

void PluginEditor::applyMeterReference (bool onFoldDown)
{
    // The panel learns the honoured state from its next tick.
    processor.setMeterReference51 (onFoldDown);
}
