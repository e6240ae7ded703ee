#pragma once

#include "editor/LoudnessPanelModel.h"
#include "editor/PhosphorTheme.h"
#include "editor/TrimKnob.h"

#include <array>
#include <functional>
#include <limits>
#include <vector>

// The metering area's right-hand column: the output readouts, the TRIM control, and the 5.1
// reference switch for immersive layouts. It measures nothing itself: every 50 ms the data source
// copies the processor's readouts in. A click on a readout asks for its reset through `onReset`;
// the readout shows the result on a later tick.
class LoudnessPanel : public juce::Component, public juce::Timer, public PhosphorTheme::Listener
{
public:
    enum class ResetTarget : int
    {
        truePeak = 0,
        samplePeakOut = 1,
        lfePeak = 2,
        trimPeak = 3,
        grMax = 4,
        integrated = 5,
        loudnessRange = 6,
        truePeakHold = 7,
        all = 8
    };

    explicit LoudnessPanel (PhosphorTheme& theme);
    ~LoudnessPanel() override;

    std::function<void (bool)> onMeterReferenceChanged;
    std::function<void (const juce::String&)> onHoverText;
    std::function<void (ResetTarget)> onReset;

    void setLayout (const juce::String& name, bool stereo, bool lfe);
    void setReferenceState (bool switchShown, bool onFoldDown);
    void setCorrelation (float value);
    void setIntegrated (float value) { integratedLufs = value; }
    void setShortTerm (float value) { shortTermLufs = value; }
    void setMomentary (float value) { momentaryLufs = value; }
    void setLoudnessRange (float value) { loudnessRangeLu = value; }
    void setLoudnessAdded (float value) { loudnessAddedLu = value; }
    void setPeakOut (float value) { peakOutDb = value; }
    void setTruePeak (float value) { truePeakDb = value; }
    void setPlr (float value) { plrDb = value; }
    void setLfePeak (float value) { lfePeakDb = value; }
    void setFoldDownTruePeak (float value) { foldDownTruePeakDb = value; }
    void setTrimPeak (float value) { trimPeakDb = value; }
    void setGrSlow (float value) { grSlowDb = value; }
    void setGrFast (float value) { grFastDb = value; }
    void setGrMax (float value) { grMaxDb = value; }
    void setClipFree (bool value) { clipFree = value; }

    // Places the TRIM control on the TRIM row for the current layout.
    void updateLayout();

    // What the panel shows, for the current readouts and flags.
    LoudnessPanelModel::RowLayout getRowLayout() const noexcept;
    const juce::String& getLayoutName() const noexcept { return layoutName; }
    // The number drawn at the right of a row; empty for rows without one.
    juce::String getValueText (int row) const;
    // Theme intensity of a row's number at the time (milliseconds of the hi-res counter).
    float getValueIntensity (int row, double nowMs) const;
    int getCorrelationState() const noexcept { return correlationState; }
    bool isClipFree() const noexcept { return clipFree; }
    bool isFoldDownReference() const noexcept { return foldDownReference; }

    // The reset button as drawn at the time: filled while held, else an outline.
    struct ResetButtonLook
    {
        bool filled;
        float frameIntensity; // the fill while held, else the outline
        float textIntensity;
    };
    ResetButtonLook getResetButtonLook (double nowMs) const noexcept;

    // The REF switch's box and the reset button, in the panel's coordinates (empty when hidden).
    juce::Rectangle<int> getReferenceSwitchBounds() const noexcept;
    juce::Rectangle<float> getResetButtonBounds() const noexcept;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void timerCallback() override;
    void themeChanged() override;

private:
    // One part of the panel that a tick may change (a readout row, the correlation row, the reset
    // button): its area and everything its drawing depends on at the time.
    struct PartLook
    {
        juce::Rectangle<int> area;
        juce::String text;
        std::array<juce::uint32, 3> colours {};
        float position = 0.0f;

        bool operator== (const PartLook& other) const
        {
            return area == other.area && text == other.text && colours == other.colours &&
                   juce::exactlyEqual (position, other.position);
        }
    };
    std::vector<PartLook> lookOfParts (double nowMs) const;
    bool needsPainting (juce::Graphics& g, int row) const;
    void paintRow (juce::Graphics& g, int row, double nowMs);
    // Where a row's label starts and ends (for the theme's font), in the panel's units.
    static int labelX (int row) noexcept;
    void measureLabels();
    bool needsLabel (juce::Graphics& g, int row) const;
    void paintCorrelation (juce::Graphics& g, double nowMs);
    void paintGainReductionBar (juce::Graphics& g, int row, float gainReductionDb);
    void paintSeparator (juce::Graphics& g, int y, bool dashed);
    void paintClipDot (juce::Graphics& g, double nowMs);
    void paintReferenceSwitch (juce::Graphics& g);
    void paintResetButton (juce::Graphics& g, double nowMs);
    juce::Rectangle<int> rowBox (int row, int x) const;
    std::array<juce::Component*, 2> trimParts() noexcept;
    int hoverRowFor (const juce::MouseEvent& e) const;
    double flashDeadlineFor (int row) const noexcept;

    PhosphorTheme& theme;
    float integratedLufs = -140.0f;
    float shortTermLufs = -140.0f;
    float momentaryLufs = -140.0f;
    float loudnessRangeLu = 0.0f;
    float loudnessAddedLu = std::numeric_limits<float>::quiet_NaN();
    float peakOutDb = -140.0f;
    float truePeakDb = -140.0f;
    float plrDb = 0.0f;
    float correlation = 1.0f;
    juce::String layoutName { "STEREO" };
    bool isStereo = true;
    bool hasLfe = false;
    float lfePeakDb = -140.0f;
    float foldDownTruePeakDb = -140.0f;
    bool referenceSwitchShown = false;
    bool foldDownReference = false;
    int correlationState = 0;

public:
    // The TRIM knob and its number; the editor attaches the slider to the trim parameter and puts
    // the number in its Tab order.
    TrimKnob trimKnob;
    FineTuneSlider& trimSlider;
    EditableValueLabel& trimValueLabel;

private:
    float trimPeakDb = -140.0f;
    float grSlowDb = 0.0f;
    float grFastDb = 0.0f;
    float grMaxDb = 0.0f;
    bool clipFree = true;

public:
    // Fills the readouts on every tick.
    std::function<void (LoudnessPanel&)> dataSource;

private:
    double truePeakFlashUntilMs = 0.0;
    double trimPeakFlashUntilMs = 0.0;
    double grMaxFlashUntilMs = 0.0;
    double integratedFlashUntilMs = 0.0;
    double lraFlashUntilMs = 0.0;
    bool resetHover = false;
    bool resetPressed = false;
    double resetFlashUntilMs = 0.0;
    int hoverRow = -1;
    // What the last tick asked to be on screen; empty before the first tick.
    std::vector<PartLook> shownParts;
    std::array<int, LoudnessPanelModel::Row::count> labelEnds {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoudnessPanel)
};
