#include "editor/PluginEditor.h"

#include "editor/UserGuideMissingDialog.h"
#include "engine/EditorFactory.h"
#include "engine/ParameterIds.h"
#include "engine/StoredValues.h"
#include "platform/PlatformFiles.h"
#include "platform/PlatformFolders.h"
#include "platform/PlatformOpen.h"
#include "presets/PresetLibrary.h"

#include <algorithm>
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
        processor.loadDefaultPresetIntoState();
        presetManager.refreshPresetName();
    }

    // The amber typeface for everything that names no typeface, until the theme is restored.
    const auto typeface = theme.getTypeface();
    juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypeface (typeface);
    getLookAndFeel().setDefaultSansSerifTypeface (typeface);
    setLookAndFeel (&lookAndFeel);

    restorePreferences();

    addAndMakeVisible (headerBar);
    addAndMakeVisible (meteringRegion);
    addAndMakeVisible (controlsRow);
    addAndMakeVisible (utilityRow);
    addAndMakeVisible (tooltipStrip);
    addChildComponent (versionWindow);
    versionWindow.addComponentListener (this);
    // Last, so that the panel lies over the sections.
    addAndMakeVisible (presetManager);

    auto& panel = meteringRegion.loudnessPanel;
    wireHoverText();
    tabWrapsAround = true;
    for (auto* knob : controlsRow.knobs)
        registerTabTarget (&knob->valueLabel);
    registerTabTarget (&panel.trimValueLabel);

    utilityRow.onSkyTauChange = [this] (float seconds) { applySkyTau (seconds); };
    headerBar.onAbout = [this] { showAboutBox(); };
    headerBar.onOpenManual = [this] (int id) { openUserGuideByMenuId (id); };
    headerBar.onOpenPresetFolder = [this] { openPresetFolder(); };
    headerBar.onSetDefaultSize = [this] { setDefaultSize(); };
    buildUserGuidePaths();

    auto& inputMeter = meteringRegion.inputMeter;
    inputMeter.dataSource = [this] (InputMeter& meter) { readInputMeter (meter); };
    inputMeter.onPeakReset = [this] (bool right) { resetInputPeak (right); };

    auto& grStrip = meteringRegion.grStrip;
    grStrip.sampleSource = [this] { return readGainReduction(); };
    applyStoredGrStripRange();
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
    theme.addListener (this);
    startTimer (refreshTimer, 500);
}

PluginEditor::~PluginEditor()
{
    storeWindowSize();
    theme.removeListener (this);
    versionWindow.removeComponentListener (this);
    stopTimer (refreshTimer);
    setLookAndFeel (nullptr);

    // A notice left open would outlive the window it belongs to.
    for (auto& dialog : userGuideDialogs)
        delete dialog.getComponent();
}

//==================================================================================================
void PluginEditor::paint (juce::Graphics& g)
{
    if (!isAboutBoxUp())
    {
        fillBackgroundAroundOpaqueSections (g);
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

void PluginEditor::fillBackgroundAroundOpaqueSections (juce::Graphics& g)
{
    juce::Graphics::ScopedSaveState state (g);
    // A section that covers its bounds paints its own background: the window's fill leaves out the
    // whole pixels inside it (a meter tick would otherwise fill its area twice). Only at one device
    // pixel per unit, where those pixels are known.
    if (juce::approximatelyEqual (g.getInternalContext().getPhysicalPixelScaleFactor(), 1.0f))
        for (auto* section : mainSections())
            if (section->isVisible() && section->isOpaque())
            {
                const auto area = section->getBounds().toFloat().transformedBy (section->getTransform());
                g.excludeClipRegion (juce::Rectangle<int>::leftTopRightBottom (
                    (int)std::ceil (area.getX()), (int)std::ceil (area.getY()), (int)std::floor (area.getRight()),
                    (int)std::floor (area.getBottom())));
            }
    g.fillAll (theme.getBackgroundColour());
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

    place (headerBar, layout.headerBar);
    place (meteringRegion, layout.meteringRegion);
    place (controlsRow, layout.controlsRow);
    place (utilityRow, layout.utilityRow);
    place (tooltipStrip, layout.tooltipStrip);
    place (versionWindow, layout.versionWindow);

    presetManager.setBounds (EditorLayout::presetManagerBounds (getWidth(), getHeight()));
}

void PluginEditor::componentVisibilityChanged (juce::Component& component)
{
    if (&component != &versionWindow)
        return;
    // Only the about box is listened to. It clears its flag before hiding itself, so the sections
    // come back as it closes; the timer stays as the fallback.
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
    headerBar.onHoverText = hover;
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
    return { &headerBar, &meteringRegion, &controlsRow, &utilityRow, &tooltipStrip, &presetManager };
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
    versionWindow.shown = 1;
    versionWindow.setVisible (true);
    versionWindow.toFront (true);
    repaint();
}

void PluginEditor::applyThemeType (PhosphorThemeType type)
{
    if (type != theme.getThemeType())
        theme.setThemeType (type);
    EditorPreferences::setThemeType (*preferences, type);
    lookAndFeel.applyTheme();
    presetManager.setTheme (&theme);
}

void PluginEditor::themeChanged()
{
    // The sections repaint themselves; the margins and gaps between them are the window's own
    // paint, which would otherwise keep the old background until something covers them.
    repaint();
}

void PluginEditor::applyIntensityOffset (float offset)
{
    offset = PhosphorTheme::limitIntensityOffset (offset);
    if (!juce::exactlyEqual (offset, theme.getIntensityOffset()))
        theme.setIntensityOffset (offset);
    EditorPreferences::setIntensityOffset (*preferences, offset);
    lookAndFeel.applyTheme();
}

//==================================================================================================
void PluginEditor::restorePreferences()
{
    auto& file = *preferences;
    if (const auto stored = EditorPreferences::getThemeType (file); stored != theme.getThemeType())
        theme.setThemeType (stored);

    // The slider takes the offset as stored; its own range limits it.
    const auto storedOffset = EditorPreferences::getIntensityOffset (file);
    if (const auto offset = PhosphorTheme::limitIntensityOffset (storedOffset);
        !juce::exactlyEqual (offset, theme.getIntensityOffset()))
        theme.setIntensityOffset (offset);
    headerBar.getBrightnessSlider().setValue (storedOffset, juce::dontSendNotification);

    // The processor clamps the sky time itself.
    const auto skyTau = EditorPreferences::getSkyTau (file);
    utilityRow.setSkyTau (skyTau);
    utilityRow.repaint();
    processor.setSkyTau (skyTau);

    lookAndFeel.applyTheme();
    presetManager.setTheme (&theme);
}

void PluginEditor::applySkyTau (float seconds)
{
    EditorPreferences::setSkyTau (*preferences, seconds);
    processor.setSkyTau (seconds);
}

void PluginEditor::buildUserGuidePaths()
{
    static constexpr const char* endings[] = { "EN_D.pdf", "DE_D.pdf", "JA_D.pdf", "EN.pdf", "DE.pdf", "JA.pdf" };
    const auto folder = Q58Ids::makerName + "/" + Q58Ids::productName + "/User Guides/";
    const auto documents = Platform::documentsFolder();

    for (size_t i = 0; i < userGuidePaths.size(); ++i)
    {
        const auto relative = folder + Q58Ids::productName + " User Guide-" + endings[i];
        // Without a documents folder the path keeps an empty base; such a path is never found.
        userGuidePaths[i] = documents == juce::File() ? relative : documents.getChildFile (relative).getFullPathName();
    }
}

void PluginEditor::openUserGuideByMenuId (int id)
{
    // Menu ids come in dark / print pairs per language; the paths list the dark ones first.
    if (id < HeaderBar::enDarkItem || id > HeaderBar::jaPrintItem)
        return;
    const auto language = (size_t)(id - HeaderBar::enDarkItem) / 2;
    const bool print = (id - HeaderBar::enDarkItem) % 2 == 1;
    openUserGuide (userGuidePaths[language + (print ? 3 : 0)]);
}

void PluginEditor::openUserGuide (const juce::String& path)
{
    if (path.isEmpty() || !juce::File::isAbsolutePath (path))
    {
        showUserGuideMissing();
        return;
    }

    const juce::File file (path);
    if (!Platform::exists (file) || Platform::isDirectory (file))
    {
        showUserGuideMissing();
        return;
    }

    Platform::openInDefaultApplication (file.getFullPathName());
}

void PluginEditor::showUserGuideMissing()
{
    userGuideDialogs.erase (std::remove_if (userGuideDialogs.begin(), userGuideDialogs.end(),
                                            [] (const auto& dialog) { return dialog == nullptr; }),
                            userGuideDialogs.end());
    userGuideDialogs.emplace_back (UserGuideMissingDialog::launch (theme));
}

void PluginEditor::openPresetFolder()
{
    // The panel creates the root; a missing one is not made here.
    const auto root = processor.presetLibrary.presetsRoot;
    if (Platform::isDirectory (root))
        Platform::openInDefaultApplication (root.getFullPathName());
}

void PluginEditor::setDefaultSize()
{
    writeWindowSizeToDefaultPreset (processor, (float)getWidth(), (float)getHeight());
    storeWindowSize();
    processor.hostDisplayUpdatePending = 1;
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

void PluginEditor::applyStoredGrStripRange()
{
    // A missing entry reads as -1, which selects the strip's own first range.
    const int storedRange = processor.getExtraProperty (Q58Ids::Extra::grStripMaxRange, extraType());
    if (storedRange < 0)
        meteringRegion.grStrip.setRangeDb (storedRange);
}

void PluginEditor::showProcessorState()
{
    // Everything shown here comes from the state; the 5.1 reference switch follows the processor
    // on the loudness panel's own tick.
    presetManager.refreshPresetName();
    utilityRow.refreshAbLabels();
    applyStoredGrStripRange();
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
    headerBar.setLayoutName (name);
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
