/*
 * Draws a column of readouts from plain fields and turns clicks on its rows into reset requests.
 * The number setters only store: on each tick the timer lets `dataSource` fill the fields,
 * describes the parts a tick can change with `lookOfParts`, and repaints those that differ from
 * the previous tick's list. `paint` works from the same fields and helpers, so whatever it draws
 * from a readout must also enter `lookOfParts`, or its change stays off the screen. Row positions
 * are derived afresh from the layout flags and the height for painting, hit testing and placing
 * the knob.
 */
#include "editor/LoudnessPanel.h"

#include "editor/BatchedLines.h"
#include "editor/KnobIcons.h"

#include <cmath>

using namespace LoudnessPanelModel;

namespace
{
constexpr float labelFontHeight = 11.0f;
constexpr float labelIntensity = 0.3f;
// A flash has to outlast the 50 ms tick. The click paints the lit look at once, a tick then
// records it in `shownParts`, and a later tick sees it gone and repaints. After a 20 ms flash the
// next tick could find the same look as before the click and leave the lit number on screen.
constexpr double rowFlashMs = 100.0;
constexpr double resetFlashMs = 150.0;
} // namespace

// The two references bind to members of `trimKnob`, so the knob has to stay declared before them
// in the class. The theme is held by reference and must outlive the panel, whose destructor still
// calls it.
LoudnessPanel::LoudnessPanel (PhosphorTheme& themeToUse)
    : theme (themeToUse)
    , trimKnob (themeToUse)
    , trimSlider (trimKnob.trimSlider)
    , trimValueLabel (trimKnob.trimValueLabel)
{
    addAndMakeVisible (trimKnob);
    // The knob and its number cover the TRIM row's help as much as the row itself.
    for (auto* part : trimParts())
        part->addMouseListener (this, false);
    theme.addListener (this);
    measureLabels();
    startTimer (50);
}

LoudnessPanel::~LoudnessPanel()
{
    for (auto* part : trimParts())
        part->removeMouseListener (this);
    stopTimer();
    // The knob lets go of its look-and-feel in its own destructor.
    theme.removeListener (this);
}

void LoudnessPanel::setLayout (const juce::String& name, bool stereo, bool lfe)
{
    if (name == layoutName && stereo == isStereo && lfe == hasLfe)
        return;

    layoutName = name;
    isStereo = stereo;
    hasLfe = lfe;
    updateLayout();
    repaint();
}

void LoudnessPanel::setReferenceState (bool switchShown, bool onFoldDown)
{
    // The fold-down counts only while the switch is shown: a call with (false, true) stores false
    // for both. So `foldDownReference` never holds without `referenceSwitchShown`, and the TP OUT
    // row never appears without the switch that removes it.
    const auto foldDown = switchShown && onFoldDown;
    if (switchShown == referenceSwitchShown && foldDown == foldDownReference)
        return;

    referenceSwitchShown = switchShown;
    foldDownReference = foldDown;
    updateLayout();
    repaint();
}

void LoudnessPanel::setCorrelation (float value)
{
    correlation = value;
    // The new state depends on the old one as well as on the value, so every call is a step: going
    // from state 2 back to 0 takes two calls, through 1.
    correlationState = nextCorrelationState (correlationState, value);
}

void LoudnessPanel::updateLayout()
{
    // Only the knob is placed by bounds; the rest is painted at positions looked up at the time.
    // TRIM lies above LUFS-I, so a short panel does not shift it: only the stereo and LFE flags
    // do.
    trimKnob.setBounds (0, getRowLayout().rowY (Row::trim), getWidth(), TrimKnob::rowHeight);
}

RowLayout LoudnessPanel::getRowLayout() const noexcept
{
    // The values are matched by position, and four of them are bools, so a swapped pair would
    // still compile. The height goes along because the lower rows move up when the panel is too
    // short for them.
    return { isStereo, hasLfe, foldDownReference, referenceSwitchShown, getHeight() };
}

// The same text is painted and compared from tick to tick, so a change too small for the shown
// decimals causes no repaint through the text: -14.02 and -14.04 both read -14.0.
juce::String LoudnessPanel::getValueText (int row) const
{
    switch (row)
    {
        case Row::peakOut:
            return readoutText (peakOutDb);
        case Row::correlation:
            return correlationText (correlation);
        case Row::lfePeak:
            return readoutText (lfePeakDb);
        case Row::grSlow:
            return unsignedZeroText (grSlowDb);
        case Row::grFast:
            return unsignedZeroText (grFastDb);
        case Row::grMax:
            return unsignedZeroText (grMaxDb);
        case Row::trimPeak:
            return readoutText (trimPeakDb);
        case Row::truePeak:
            return readoutText (truePeakDb);
        case Row::integrated:
            return readoutText (integratedLufs);
        case Row::foldDownTruePeak:
            return readoutText (foldDownTruePeakDb);
        case Row::match:
            return matchText (loudnessAddedLu);
        case Row::shortTerm:
            return readoutText (shortTermLufs);
        case Row::momentary:
            return readoutText (momentaryLufs);
        case Row::loudnessRange:
            return readoutText (loudnessRangeLu);
        // True peak minus integrated loudness can fall a hair below zero on dense, bright material.
        case Row::plr:
            return unsignedZeroText (plrDb);
        default:
            return {};
    }
}

// Rows that never flash answer 0, a time already past on the counter, so the caller needs no
// special case. LFE PEAK and TP OUT are among them, although a click on them asks for a reset.
double LoudnessPanel::flashDeadlineFor (int row) const noexcept
{
    switch (row)
    {
        case Row::grMax:
            return grMaxFlashUntilMs;
        case Row::trimPeak:
            return trimPeakFlashUntilMs;
        case Row::truePeak:
            return truePeakFlashUntilMs;
        case Row::integrated:
            return integratedFlashUntilMs;
        case Row::loudnessRange:
            return lraFlashUntilMs;
        default:
            return 0.0;
    }
}

float LoudnessPanel::getValueIntensity (int row, double nowMs) const
{
    const auto flashing = flashDeadlineFor (row) > nowMs;
    switch (row)
    {
        case Row::correlation:
            return correlationIntensity (correlationState);
        case Row::lfePeak:
            return lfePeakIntensity (lfePeakDb);
        case Row::trimPeak:
            return trimPeakIntensity (trimPeakDb, flashing);
        case Row::integrated:
            return 0.85f;
        case Row::grMax:
        case Row::truePeak:
        case Row::loudnessRange:
            return flashing ? 0.85f : 0.7f;
        default:
            return 0.7f;
    }
}

// Holding wins over flashing, and flashing over hovering. The 150 ms flash starts with the press,
// so a release after 60 ms leaves about 90 ms of it, and one after 200 ms goes straight to the
// hover or idle look. While held, the text intensity is not used for drawing: the text takes the
// background colour.
LoudnessPanel::ResetButtonLook LoudnessPanel::getResetButtonLook (double nowMs) const noexcept
{
    if (resetPressed)
        return { true, 0.7f, 0.0f };

    const auto flashing = resetFlashUntilMs > nowMs;
    return { false, flashing ? 0.85f : (resetHover ? 0.7f : 0.3f), flashing ? 0.85f : 0.3f };
}

juce::Rectangle<int> LoudnessPanel::getReferenceSwitchBounds() const noexcept
{
    const auto y = getRowLayout().rowY (Row::reference);
    if (y == hidden)
        return {};
    return { getWidth() - 68, y + 2, 64, 18 };
}

juce::Rectangle<float> LoudnessPanel::getResetButtonBounds() const noexcept
{
    return resetButtonBounds (getRowLayout(), getWidth());
}

juce::Rectangle<int> LoudnessPanel::rowBox (int row, int x) const
{
    return { x, getRowLayout().rowY (row), getWidth() - x - 4, rowHeight };
}

bool LoudnessPanel::needsPainting (juce::Graphics& g, int row) const
{
    // What a row draws lies inside its 22-unit band: rows outside the repainted area are skipped.
    return g.clipRegionIntersects ({ 0, getRowLayout().rowY (row), getWidth(), rowHeight });
}

int LoudnessPanel::labelX (int row) noexcept
{
    switch (row)
    {
        case Row::grSlow:
        case Row::grFast:
        case Row::grMax:
            return 27;
        case Row::trim:
        case Row::trimPeak:
            return 52;
        default:
            return 4;
    }
}

// Has to run again whenever the theme's font may have changed. The width is rounded up and one
// unit added, so that the area a tick repaints starts clear of the text: a label at 4 that
// measures 41.3 ends at 47.
void LoudnessPanel::measureLabels()
{
    const auto font = theme.getFont (labelFontHeight);
    for (int row = 0; row < Row::count; ++row)
        labelEnds[(size_t)row] =
            labelX (row) + (int)std::ceil (juce::GlyphArrangement::getStringWidth (font, labelText (row))) + 1;
}

bool LoudnessPanel::needsLabel (juce::Graphics& g, int row) const
{
    // A tick repaints right of the label (lookOfParts): its text is not laid out for nothing.
    const auto x = labelX (row);
    return g.clipRegionIntersects ({ x, getRowLayout().rowY (row), labelEnds[(size_t)row] - x, rowHeight });
}

void LoudnessPanel::paintRow (juce::Graphics& g, int row, double nowMs)
{
    if (!needsPainting (g, row))
        return;
    const auto box = rowBox (row, labelX (row));
    if (needsLabel (g, row))
    {
        g.setColour (theme.getColour (labelIntensity));
        g.setFont (theme.getFont (labelFontHeight));
        g.drawText (labelText (row), box, juce::Justification::centredLeft, false);
    }

    g.setColour (theme.getColour (getValueIntensity (row, nowMs)));
    g.setFont (theme.getFont (row == Row::integrated ? 18.0f : 14.0f));
    g.drawText (getValueText (row), box, juce::Justification::centredRight, false);
}

// The heights below are fixed, not taken from `rowY`: the row is at 22 whenever it is shown, and
// line, ticks, bar and marker are all centred on 33, the middle of 22 to 44. Moving the row in the
// layout means moving these numbers too.
void LoudnessPanel::paintCorrelation (juce::Graphics& g, double nowMs)
{
    if (!needsPainting (g, Row::correlation))
        return;
    const auto w = (float)getWidth();
    const auto box = rowBox (Row::correlation, labelX (Row::correlation));
    if (needsLabel (g, Row::correlation))
    {
        g.setColour (theme.getColour (labelIntensity));
        g.setFont (theme.getFont (labelFontHeight));
        g.drawText (labelText (Row::correlation), box, juce::Justification::centredLeft, false);
    }

    const auto indicator = theme.getColour (correlationIntensity (correlationState));
    const auto brightness = correlationBrightness (correlationState, nowMs);

    // The scale from -1 to +1, 70 units wide, centred in the row.
    const auto cx = (w - 8.0f) / 2.0f + 4.0f;
    const auto faint = theme.getColour (0.3f);
    g.setColour (withAlphaFraction (faint, 0.5f));
    g.fillRect (juce::Rectangle<float> (cx - 35.0f, 32.5f, 70.0f, 1.0f));
    g.setColour (faint);
    g.fillRect (juce::Rectangle<float> (cx - 35.5f, 31.0f, 1.0f, 4.0f));
    g.fillRect (juce::Rectangle<float> (cx - 0.5f, 30.0f, 1.0f, 6.0f));
    g.fillRect (juce::Rectangle<float> (cx + 34.5f, 31.0f, 1.0f, 4.0f));

    // At a panel width of 200, `cx` is 100 and the scale runs from 65 to 135; a correlation of 0.5
    // puts the marker at 117.5 and fills from 100 to there. Within half a unit of the centre,
    // about 0.014 either way, only the marker is drawn.
    const auto xc = cx + 35.0f * juce::jlimit (-1.0f, 1.0f, correlation);
    if (std::abs (xc - cx) > 0.5f)
    {
        g.setColour (withAlphaFraction (indicator, brightness));
        g.fillRect (juce::Rectangle<float> (std::min (xc, cx), 29.0f, std::abs (xc - cx), 8.0f));
    }
    // The marker pulses with the bar but a fifth stronger, capped at full: a brightness of 0.7
    // gives 0.84, and 0.9 gives 1. `lookOfParts` repeats this formula and has to change with it.
    g.setColour (withAlphaFraction (indicator, std::min (1.2f * brightness, 1.0f)));
    g.fillRect (juce::Rectangle<float> (xc - 1.0f, 27.4f, 2.0f, 11.2f));

    g.setColour (withAlphaFraction (indicator, brightness));
    g.setFont (theme.getFont (14.0f));
    g.drawText (getValueText (Row::correlation), box, juce::Justification::centredRight, false);
}

void LoudnessPanel::paintGainReductionBar (juce::Graphics& g, int row, float gainReductionDb)
{
    // The bar ends 62 units from the right edge, which leaves room for the number. Its width of 60
    // is repeated in `lookOfParts`, where the filled length is compared between ticks.
    const juce::Rectangle<float> bar ((float)getWidth() - 122.0f, (float)getRowLayout().rowY (row) + 7.0f, 60.0f, 8.0f);
    g.setColour (theme.getColour (0.3f));
    g.drawRect (bar, 1.0f);
    g.setColour (theme.getColour (0.7f));
    g.fillRect (bar.withWidth (gainReductionBarWidth (gainReductionDb, bar.getWidth())));
}

void LoudnessPanel::paintSeparator (juce::Graphics& g, int y, bool dashed)
{
    const juce::Line<float> line (4.0f, (float)y, (float)getWidth() - 4.0f, (float)y);
    if (dashed)
    {
        const float dashes[] = { 4.0f, 3.0f };
        g.setColour (theme.getColour (0.3f));
        fillDashedLine (g, line, dashes, 2);
    }
    else
    {
        g.setColour (withAlphaFraction (theme.getColour (0.18f), 0.45f));
        g.drawLine (line, 1.0f);
    }
}

void LoudnessPanel::paintClipDot (juce::Graphics& g, double nowMs)
{
    if (!needsPainting (g, Row::truePeak))
        return;
    // The label starts at 4, so the dot begins 18 units after the text ends. That puts it right of
    // `labelEnds`, inside the area a tick repaints, which the blinking relies on.
    const auto labelWidth =
        juce::GlyphArrangement::getStringWidth (theme.getFont (labelFontHeight), labelText (Row::truePeak));
    g.setColour (theme.getColour (clipDotIntensity (clipFree, nowMs)));
    g.fillEllipse (labelWidth + 22.0f, (float)getRowLayout().rowY (Row::truePeak) + 7.0f, 8.0f, 8.0f);
}

void LoudnessPanel::paintReferenceSwitch (juce::Graphics& g)
{
    if (!needsPainting (g, Row::reference))
        return;
    const auto box = rowBox (Row::reference, labelX (Row::reference));
    g.setColour (theme.getColour (labelIntensity));
    g.setFont (theme.getFont (labelFontHeight));
    g.drawText (labelText (Row::reference), box, juce::Justification::centredLeft, false);

    // The switch has no entry in `lookOfParts`, so `setReferenceState` and `mouseDown` repaint the
    // panel themselves when it changes. The two segments of 32 units meet at the middle of the
    // box, the same point where `mouseDown` splits it.
    const auto s = getReferenceSwitchBounds().toFloat();
    g.setColour (theme.getColour (0.18f));
    g.drawRoundedRectangle (s.getX() + 0.5f, s.getY() + 0.5f, 63.0f, 17.0f, 3.0f, 1.0f);

    g.setFont (theme.getFont (10.0f));
    const auto segment = [&] (juce::Rectangle<float> area, const char* text, bool active)
    {
        if (active)
        {
            g.setColour (theme.getColour (0.85f));
            g.fillRoundedRectangle (area.reduced (1.0f), 3.0f);
            g.setColour (theme.getBackgroundColour());
        }
        else
        {
            g.setColour (theme.getColour (0.3f));
        }
        g.drawText (text, area.toNearestInt(), juce::Justification::centred, false);
    };
    segment (s.withWidth (32.0f), "LIVE", !foldDownReference);
    segment (s.withTrimmedLeft (32.0f), "5.1", foldDownReference);
}

void LoudnessPanel::paintResetButton (juce::Graphics& g, double nowMs)
{
    if (!needsPainting (g, Row::reset))
        return;
    const auto r = getResetButtonBounds();
    const auto look = getResetButtonLook (nowMs);
    if (look.filled)
    {
        g.setColour (theme.getColour (look.frameIntensity));
        g.fillRoundedRectangle (r, 7.7f);
        g.setColour (theme.getBackgroundColour());
    }
    else
    {
        g.setColour (theme.getColour (look.frameIntensity));
        g.drawRoundedRectangle (r, 7.7f, 1.0f);
        g.setColour (theme.getColour (look.textIntensity));
    }
    g.setFont (theme.getFont (11.0f));
    g.drawText (labelText (Row::reset),
                juce::Rectangle<int> (juce::roundToInt (r.getX()), juce::roundToInt (r.getY()), 56, 15),
                juce::Justification::centred, false);
}

void LoudnessPanel::paint (juce::Graphics& g)
{
    // No background: the metering region's shows through.
    const auto now = juce::Time::getMillisecondCounterHiRes();
    // One time and one layout serve the whole frame, so blinking and flashing parts agree with
    // each other. Separators, icons and bars are drawn without asking `needsPainting`; whatever
    // falls outside the repainted area is clipped away.
    const auto layout = getRowLayout();
    const auto w = getWidth();

    paintRow (g, Row::peakOut, now);

    if (hasLfe)
    {
        g.setColour (withAlphaFraction (theme.getColour (0.3f), 0.08f));
        g.fillRect (4, 22, w - 8, rowHeight);
        paintRow (g, Row::lfePeak, now);
    }

    if (isStereo)
        paintCorrelation (g, now);

    const auto ySlow = layout.rowY (Row::grSlow);
    paintSeparator (g, ySlow - 1, false);
    drawComposureIcon (g, { 4.0f, (float)ySlow + 5.5f, 16.0f, 11.0f }, theme);
    paintRow (g, Row::grSlow, now);
    paintGainReductionBar (g, Row::grSlow, grSlowDb);

    const auto yFast = layout.rowY (Row::grFast);
    drawGripIcon (g, { 4.0f, (float)yFast + 5.5f, 16.0f, 11.0f }, theme);
    paintRow (g, Row::grFast, now);
    paintGainReductionBar (g, Row::grFast, grFastDb);

    paintRow (g, Row::grMax, now);

    paintSeparator (g, layout.rowY (Row::trim) - 2, true);
    if (needsPainting (g, Row::trim))
    {
        g.setColour (theme.getColour (labelIntensity));
        g.setFont (theme.getFont (labelFontHeight));
        g.drawText (labelText (Row::trim), rowBox (Row::trim, labelX (Row::trim)), juce::Justification::centredLeft, false);
    }

    paintRow (g, Row::trimPeak, now);

    paintClipDot (g, now);
    paintRow (g, Row::truePeak, now);

    paintSeparator (g, layout.rowY (Row::integrated) - 1, false);
    paintRow (g, Row::integrated, now);

    if (foldDownReference)
        paintRow (g, Row::foldDownTruePeak, now);

    if (referenceSwitchShown && layout.rowY (Row::reference) >= 0)
        paintReferenceSwitch (g);

    for (const auto row : { Row::match, Row::shortTerm, Row::momentary, Row::loudnessRange, Row::plr })
        paintRow (g, row, now);

    paintSeparator (g, layout.rowY (Row::reset) - 2, true);
    paintResetButton (g, now);
}

void LoudnessPanel::resized()
{
    updateLayout();
}

std::array<juce::Component*, 2> LoudnessPanel::trimParts() noexcept
{
    return { &trimSlider, &trimValueLabel };
}

int LoudnessPanel::hoverRowFor (const juce::MouseEvent& e) const
{
    // The panel also listens to the knob's slider and number. Their events carry coordinates
    // relative to themselves, so `e.y` would name the wrong row; any event from them counts as
    // TRIM.
    if (e.eventComponent != this)
        return Row::trim;
    return getRowLayout().rowAt (e.y);
}

void LoudnessPanel::mouseMove (const juce::MouseEvent& e)
{
    const auto row = hoverRowFor (e);
    if (onHoverText)
        onHoverText (hoverText (row));

    if (row == hoverRow)
        return;

    hoverRow = row;
    setMouseCursor (isClickable (row) ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    const auto overReset = row == Row::reset;
    if (overReset != resetHover)
    {
        resetHover = overReset;
        repaint();
    }
}

// Moving from the panel onto the knob is an exit followed by an enter, so this restores a help
// text after the exit cleared it. `hoverRow` is left alone; the next move updates it and the
// cursor.
void LoudnessPanel::mouseEnter (const juce::MouseEvent& e)
{
    if (onHoverText)
        onHoverText (hoverText (hoverRowFor (e)));
}

void LoudnessPanel::mouseExit (const juce::MouseEvent&)
{
    if (onHoverText)
        onHoverText ({});

    if (!resetHover && hoverRow == Row::none)
        return;

    resetHover = false;
    hoverRow = Row::none;
    setMouseCursor (juce::MouseCursor::NormalCursor);
    repaint();
}

void LoudnessPanel::mouseDown (const juce::MouseEvent& e)
{
    // The TRIM knob and its number handle their own clicks.
    if (e.eventComponent != this)
        return;
    const auto row = getRowLayout().rowAt (e.y);
    const auto now = juce::Time::getMillisecondCounterHiRes();

    if (row == Row::reset)
    {
        // The whole row answers, not just the drawn button, and the reset goes out on the press.
        // JUCE sends the release to the component that took the press, so `mouseUp` ends the held
        // look even after a drag off the row.
        resetPressed = true;
        resetFlashUntilMs = now + resetFlashMs;
        repaint();
        if (onReset)
            onReset (ResetTarget::all);
        return;
    }

    if (!onReset)
        return;

    const auto flashUntil = now + rowFlashMs;
    const auto reset = [this] (ResetTarget target)
    {
        onReset (target);
        repaint();
    };

    switch (row)
    {
        case Row::grMax:
            grMaxFlashUntilMs = flashUntil;
            reset (ResetTarget::grMax);
            break;
        case Row::trimPeak:
            trimPeakFlashUntilMs = flashUntil;
            reset (ResetTarget::trimPeak);
            break;
        case Row::truePeak:
            truePeakFlashUntilMs = flashUntil;
            clipFree = true;
            reset (ResetTarget::truePeak);
            break;
        case Row::integrated:
            integratedFlashUntilMs = flashUntil;
            reset (ResetTarget::integrated);
            break;
        case Row::loudnessRange:
            lraFlashUntilMs = flashUntil;
            reset (ResetTarget::loudnessRange);
            break;
        case Row::lfePeak:
            reset (ResetTarget::lfePeak);
            break;
        case Row::foldDownTruePeak:
            reset (ResetTarget::truePeakHold);
            break;
        case Row::reference:
        {
            const auto box = getReferenceSwitchBounds();
            if (!box.contains (e.getPosition()) || !onMeterReferenceChanged)
                break;

            // At a panel width of 200 the box runs from 132 to 196 and splits at 164: a click at
            // 163 picks LIVE, one at 164 picks 5.1. Clicks on the label, outside the box, change
            // nothing.
            const auto on = e.x >= box.getX() + box.getWidth() / 2;
            if (on != foldDownReference)
            {
                // Shown at once; the next tick brings the state the processor honoured.
                foldDownReference = on;
                onMeterReferenceChanged (on);
            }
            // Switching adds or removes the TP OUT row and so moves the rows below it, the switch
            // included, which calls for a full repaint. The knob lies above them and needs no new
            // bounds.
            repaint();
            break;
        }
        default:
            break;
    }
}

void LoudnessPanel::mouseUp (const juce::MouseEvent&)
{
    if (!resetPressed)
        return;

    resetPressed = false;
    repaint();
}

std::vector<LoudnessPanel::PartLook> LoudnessPanel::lookOfParts (double nowMs) const
{
    const auto layout = getRowLayout();
    const auto colourOf = [this] (float intensity) { return theme.getColour (intensity).getARGB(); };
    // A part is repainted right of its row's label, out to the panel's right edge: what a tick
    // changes (a value, a bar, the clip dot, the correlation scale) lies there, rows meet where
    // nothing is drawn, and the software renderer narrows a shape's last anti-aliased column
    // where a repainted area's right edge cuts through it, which a left edge does not.
    const auto rowArea = [this, &layout] (int row)
    {
        const auto x = labelEnds[(size_t)row];
        return juce::Rectangle<int> (x, layout.rowY (row), getWidth() - x, rowHeight);
    };
    std::vector<PartLook> parts;

    for (const auto row : { Row::peakOut, Row::lfePeak, Row::grSlow, Row::grFast, Row::grMax, Row::trimPeak,
                            Row::truePeak, Row::integrated, Row::foldDownTruePeak, Row::match, Row::shortTerm,
                            Row::momentary, Row::loudnessRange, Row::plr })
    {
        if (!layout.isShown (row))
            continue;
        PartLook part { rowArea (row), getValueText (row), { colourOf (getValueIntensity (row, nowMs)) } };
        // The bar moves in finer steps than the text: -2.01 and -2.04 dB agree to one decimal but
        // fill 20.1 and 20.4 units, so the length is compared as well.
        if (row == Row::grSlow || row == Row::grFast)
            part.position = gainReductionBarWidth (row == Row::grSlow ? grSlowDb : grFastDb, 60.0f);
        if (row == Row::truePeak)
            part.colours[1] = colourOf (clipDotIntensity (clipFree, nowMs));
        parts.push_back (std::move (part));
    }

    if (isStereo)
    {
        const auto indicator = theme.getColour (correlationIntensity (correlationState));
        const auto brightness = correlationBrightness (correlationState, nowMs);
        parts.push_back ({ rowArea (Row::correlation),
                           getValueText (Row::correlation),
                           { withAlphaFraction (indicator, brightness).getARGB(),
                             withAlphaFraction (indicator, std::min (1.2f * brightness, 1.0f)).getARGB() },
                           juce::jlimit (-1.0f, 1.0f, correlation) });
    }

    const auto look = getResetButtonLook (nowMs);
    // The button's text is its label and changes with its look, so this part covers the full
    // width, unlike the rows above. The third value tells the held fill from an outline.
    parts.push_back ({ { 0, layout.rowY (Row::reset), getWidth(), rowHeight },
                       {},
                       { colourOf (look.frameIntensity), colourOf (look.textIntensity), look.filled ? 1u : 0u } });
    return parts;
}

void LoudnessPanel::timerCallback()
{
    if (dataSource)
        dataSource (*this);

    // Only the parts whose look changed since the last tick are repainted.
    auto parts = lookOfParts (juce::Time::getMillisecondCounterHiRes());
    // Entries are paired by index. Before the first tick `shownParts` is empty, so the sizes
    // differ and everything is repainted. A layout change that keeps the count, such as LFE in
    // place of correlation, pairs unlike parts, but that only repaints more than needed. The union
    // covers the old and the new place of a part that moved.
    if (parts.size() != shownParts.size())
        repaint();
    else
        for (size_t i = 0; i < parts.size(); ++i)
            if (!(parts[i] == shownParts[i]))
                repaint (parts[i].area.getUnion (shownParts[i].area));
    shownParts = std::move (parts);
}

void LoudnessPanel::themeChanged()
{
    // The TRIM knob restyles its own number.
    measureLabels();
    // Labels, separators and icons take theme colours too but are not in `lookOfParts`, so no tick
    // would refresh them.
    repaint();
}
