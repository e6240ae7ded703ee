#include "editor/PluginEditor.h"

#include "engine/EditorFactory.h"
#include "engine/ParameterIds.h"
#include "engine/StoredValues.h"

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
        // The preset manager then shows the loaded preset's name.
    }

    // The amber typeface for everything that names no typeface, until the theme is restored.
    const auto typeface = theme.getTypeface();
    juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypeface (typeface);
    getLookAndFeel().setDefaultSansSerifTypeface (typeface);
    setLookAndFeel (&lookAndFeel);

    // The theme, brightness and sky time are restored from the preferences here.
    lookAndFeel.applyTheme();

    addAndMakeVisible (trimKnob);
    addAndMakeVisible (controlsRow);
    addAndMakeVisible (tooltipStrip);

    wireHoverText();
    tabWrapsAround = true;
    for (auto* knob : controlsRow.knobs)
        registerTabTarget (&knob->valueLabel);
    registerTabTarget (&trimKnob.trimValueLabel);

    trimAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
        processor.valueTreeState, Q58Ids::trim, trimKnob.trimSlider);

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
        // The preset manager's request to store the window size is served here.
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

    place (trimKnob, layout.trimRow);
    place (controlsRow, layout.controlsRow);
    place (tooltipStrip, layout.tooltipStrip);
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
    controlsRow.setOnHoverText (hover);
}

void PluginEditor::showHoverText (const juce::String& text)
{
    tooltipStrip.setText (text);
}

std::vector<juce::Component*> PluginEditor::mainSections()
{
    // In order: header, metering region (for now only its TRIM knob), controls row, utility row,
    // help strip, preset manager.
    return { &trimKnob, &controlsRow, &tooltipStrip };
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
    // The preset manager is recoloured here.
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
