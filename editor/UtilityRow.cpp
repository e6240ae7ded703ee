/*
 * Lays out and paints a row of buttons, and passes their clicks and hovers on. The A/B buttons
 * change the slot manager directly, then refreshAbLabels() copies its state back into the toggle,
 * the copy text and the dot. MATCH and BYPASS go through parameter attachments instead. The row
 * listens to the mouse on its buttons and reports help text through a hook that its owner may
 * leave unset.
 */
#include "editor/UtilityRow.h"

#include "engine/ParameterIds.h"

#include <cmath>

namespace
{
juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

// The literal is split because a hex escape takes in every hex digit that follows: joined, the B
// would become part of the last byte's escape. The same goes for the A below.
const juce::String copyAToBText = utf8 ("A\xe2\x86\x92"
                                        "B");
const juce::String copyBToAText = utf8 ("B\xe2\x86\x92"
                                        "A");

constexpr float buttonFontHeight = 10.0f;

// The drawing area of a button: one unit in from every edge.
juce::Rectangle<int> innerBounds (const juce::Component& button)
{
    // A 60 by 20 button gives a 58 by 18 area at (1, 1). The clamps stop a button under two units
    // from giving a negative size.
    return { 1, 1, std::max (0, button.getWidth() - 2), std::max (0, button.getHeight() - 2) };
}
} // namespace

//==============================================================================
UtilityRow::ABToggleButton::ABToggleButton (PhosphorTheme& themeToUse)
    : juce::Button ("AB")
    , theme (themeToUse)
{
    setClickingTogglesState (false);
}

void UtilityRow::ABToggleButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    const auto r = innerBounds (*this);
    // Both halves use the rounded-down width. An inner width of 54 gives 27 each, with the divider
    // at 28; an odd width leaves one column at the right outside both.
    const int half = r.getWidth() / 2;
    const int m = r.getX() + half;
    g.setFont (theme.getFont (buttonFontHeight));

    const auto drawSegment = [&] (const juce::String& letter, juce::Rectangle<int> segment, bool lit)
    {
        if (lit)
        {
            g.setColour (theme.getColour (0.85f));
            g.fillRect (segment);
            // The lit half is filled and its letter drawn in the background colour, so it looks
            // cut out.
            g.setColour (theme.getBackgroundColour());
        }
        else
        {
            g.setColour (theme.getColour (highlighted ? 0.7f : 0.3f));
        }
        g.drawText (letter, segment, juce::Justification::centred, false);
    };
    drawSegment ("A", { 1, 1, half, r.getHeight() }, showsA);
    drawSegment ("B", { m, 1, half, r.getHeight() }, !showsA);

    g.setColour (theme.getColour (highlighted ? 0.7f : 0.18f));
    g.drawRect (r, 1);
    g.drawLine ((float)m, 1.0f, (float)m, (float)(r.getHeight() + 1), 1.0f);
}

//==============================================================================
UtilityRow::PhosphorButton::PhosphorButton (PhosphorTheme& themeToUse, const juce::String& buttonText)
    : juce::TextButton (buttonText)
    , theme (themeToUse)
{
}

UtilityRow::PhosphorButton::~PhosphorButton()
{
    stopTimer();
}

juce::uint8 UtilityRow::PhosphorButton::flashAlphaAt (double milliseconds)
{
    // The sine runs through two cycles a second: at 125 ms it peaks, giving 255, and at 375 ms it
    // bottoms out at 0.4, giving 102.
    const double factor = 0.7 + 0.3 * std::sin (milliseconds * 0.001 * 4.0 * juce::MathConstants<double>::pi);
    return (juce::uint8)std::min (255, juce::roundToInt (255.0 * factor));
}

void UtilityRow::PhosphorButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto r = innerBounds (*this);
    // Clicks leave the copy button's toggle state alone, so it lights only while pressed. A switch
    // that is on goes dark while held.
    const bool lit = getToggleState() != down;
    const auto alpha = flashing ? flashAlphaAt (juce::Time::getMillisecondCounterHiRes()) : (juce::uint8)255;
    // withAlpha() replaces the theme colour's own alpha, so a button that is not flashing is drawn
    // opaque.
    const auto paintColour = [alpha] (juce::Colour c) { return c.withAlpha (alpha); };

    juce::Colour textColour;
    if (lit)
    {
        g.setColour (paintColour (theme.getColour (0.85f)));
        g.fillRect (r);
        g.drawRect (r, 1);
        textColour = theme.getBackgroundColour();
    }
    else
    {
        g.setColour (paintColour (theme.getColour (highlighted ? 0.7f : 0.18f)));
        g.drawRect (r, 1);
        textColour = theme.getColour (highlighted ? 0.7f : 0.3f);
    }

    g.setColour (paintColour (textColour));
    g.setFont (theme.getFont (buttonFontHeight));
    g.drawText (getButtonText(), r, juce::Justification::centred, false);
}

void UtilityRow::PhosphorButton::timerCallback()
{
    repaint();
}

//==============================================================================
UtilityRow::UtilityRow (PhosphorTheme& themeToUse, juce::AudioProcessorValueTreeState& stateToUse, AbSlotManager& slots)
    : theme (themeToUse)
    , state (stateToUse)
    , abSlots (slots)
    , skyTauSlider (theme, 1.0f)
    , abToggle (theme)
    , copyButton (theme, copyAToBText)
    , matchButton (theme, utf8 ("\xe2\x89\x88 MATCH"))
    , bypassButton (theme, "BYPASS")
{
    setOpaque (true);
    theme.addListener (this);

    skyTauSlider.onChange = [this] (float seconds)
    {
        // Tested at each call, not at construction, because the owner can only set the hook once
        // the row exists.
        if (onSkyTauChange)
            onSkyTauChange (seconds);
    };
    skyTauSlider.onHoverText = [this] (const juce::String& text)
    {
        if (onHoverText)
            onHoverText (text);
    };

    abToggle.onClick = [this] { toggleSlots(); };
    addAndMakeVisible (abToggle);

    copyButton.onClick = [this] { copyToOtherSlot(); };
    addAndMakeVisible (copyButton);
    // Sets the first labels from the manager, which may already be on slot B.
    refreshAbLabels();

    matchButton.setClickingTogglesState (true);
    addAndMakeVisible (matchButton);
    // The attachment sets the button from the parameter and writes clicks back. It relies on the
    // button toggling itself, which is switched on above.
    matchAttachment =
        std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (state, Q58Ids::match, matchButton);

    bypassButton.setClickingTogglesState (true);
    addAndMakeVisible (bypassButton);
    bypassAttachment =
        std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (state, Q58Ids::bypass, bypassButton);

    // The row gets the buttons' enter and exit events as well as its own; false leaves out events
    // from components nested inside them.
    for (auto* button : hoverSources())
        button->addMouseListener (this, false);
}

UtilityRow::~UtilityRow()
{
    for (auto* button : hoverSources())
        button->removeMouseListener (this);
    theme.removeListener (this);
}

// One list serves both constructor and destructor, so each added listener is also removed.
std::array<juce::Component*, 4> UtilityRow::hoverSources() noexcept
{
    return { &abToggle, &copyButton, &matchButton, &bypassButton };
}

void UtilityRow::toggleSlots()
{
    const bool wasA = abSlots.currentSlotIsA;
    // The order matters: the store must run while the flag still names the slot being left.
    // Leaving A, the settings go to A, the flag moves to B and slotB is loaded. Flipping first
    // would aim the store at the slot about to be loaded.
    abSlots.storeToActiveSlot();
    abSlots.currentSlotIsA = !wasA;
    abSlots.loadSlot (wasA ? abSlots.slotB : abSlots.slotA);
    refreshAbLabels();
}

void UtilityRow::copyToOtherSlot()
{
    abSlots.copyToInactiveSlot();
    // Also repaints the row, so the dot is checked again after the copy.
    refreshAbLabels();
}

void UtilityRow::refreshAbLabels()
{
    if (abToggle.showsA != abSlots.currentSlotIsA)
    {
        abToggle.showsA = abSlots.currentSlotIsA;
        abToggle.repaint();
    }
    copyButton.setButtonText (abSlots.currentSlotIsA ? copyAToBText : copyBToAText);
    // Runs even when the active slot is the same, because the dot depends on what the slots hold.
    repaint();
}

void UtilityRow::setSkyTau (float seconds)
{
    skyTauSlider.setValue (seconds);
}

juce::Rectangle<float> UtilityRow::getModifiedDotBounds() const
{
    const auto copy = copyButton.getBounds();
    // In the layout below, the copy button ends at x 115, so the dot spans 117 to 121 and fits
    // before the gap ends at 122.
    return { (float)(copy.getRight() + 2), (float)(copy.getCentreY() - 2), 4.0f, 4.0f };
}

void UtilityRow::paint (juce::Graphics& g)
{
    // The row is declared opaque, so it must cover its whole area itself.
    g.fillAll (theme.getBackgroundColour());

    // A missing snapshot differs from a present one; two missing ones are alike.
    if (abSlots.slotsDiffer())
    {
        g.setColour (theme.getColour (0.85f));
        g.fillEllipse (getModifiedDotBounds());
    }
}

void UtilityRow::resized()
{
    auto area = getLocalBounds();
    const auto place = [] (juce::Component& button, juce::Rectangle<int> piece)
    { button.setBounds (piece.reduced (1)); };

    // Each call cuts a piece off what is left, so the order sets the positions. In a row 400 wide
    // BYPASS gets 320 to 400 and MATCH 224 to 314, each then shrunk by one unit per side. BYPASS
    // is cut first, so in a narrow row MATCH loses width before it does.
    area.removeFromLeft (6);
    place (abToggle, area.removeFromLeft (58));
    area.removeFromLeft (2);
    place (copyButton, area.removeFromLeft (50));
    area.removeFromLeft (6);
    place (bypassButton, area.removeFromRight (80));
    area.removeFromRight (6);
    place (matchButton, area.removeFromRight (90));
}

void UtilityRow::mouseEnter (const juce::MouseEvent& e)
{
    if (!onHoverText)
        return;

    // The event names the component it came from. Entering the row's own background matches no
    // button and leaves the text as it is.
    const auto* source = e.eventComponent;
    if (source == &abToggle || source == &copyButton)
        onHoverText ("Compare two settings without losing either");
    else if (source == &matchButton)
        onHoverText (utf8 ("Equal-loudness BYPASS \xe2\x80\x94 flashes ~2 s while learning, then holds compensation"));
    else if (source == &bypassButton)
        onHoverText ("Toggle plugin processing on/off");
}

void UtilityRow::mouseExit (const juce::MouseEvent&)
{
    // An empty text ends the hint; TooltipStrip::setText() answers one with its default line.
    if (onHoverText)
        onHoverText ({});
}

void UtilityRow::themeChanged()
{
    // This covers the buttons too, which lie inside the row and read the theme as they paint.
    repaint();
}
