#pragma once

#include "editor/PhosphorTheme.h"
#include "editor/SkyTauSlider.h"
#include "engine/AbSlotManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>

// The thin strip under the knobs: the A/B comparison (a two-segment toggle, the copy button and a
// dot while the slots differ) at the left, the MATCH and BYPASS switches at the right. The A/B
// controls act on the processor's slots directly; the switches are bound to their parameters.
class UtilityRow : public juce::Component, public PhosphorTheme::Listener
{
public:
    // Shows which slot is active; a click asks for the other slot and leaves the toggle state alone.
    class ABToggleButton : public juce::Button
    {
    public:
        explicit ABToggleButton (PhosphorTheme& theme);

        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

        bool showsA = true;

    private:
        PhosphorTheme& theme;

        JUCE_DECLARE_NON_COPYABLE (ABToggleButton)
    };

    // A framed text button that lights while its toggle state and the press disagree, so a held
    // switch shows what releasing it will do.
    class PhosphorButton : public juce::TextButton, private juce::Timer
    {
    public:
        PhosphorButton (PhosphorTheme& theme, const juce::String& buttonText);
        ~PhosphorButton() override;

        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

        // The opacity of a flashing button at a time on the millisecond counter: a 2 Hz pulse
        // between 0.4 and 1.0.
        static juce::uint8 flashAlphaAt (double milliseconds);

        // Pulses the whole drawing while set; nothing sets it yet.
        bool flashing = false;

    private:
        void timerCallback() override;

        PhosphorTheme& theme;

        JUCE_DECLARE_NON_COPYABLE (PhosphorButton)
    };

    UtilityRow (PhosphorTheme& theme, juce::AudioProcessorValueTreeState& state, AbSlotManager& abSlots);
    ~UtilityRow() override;

    // Brings the toggle and the copy button's text in step with the active slot.
    void refreshAbLabels();

    // The stored sky time, given once when the editor opens.
    void setSkyTau (float seconds);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void themeChanged() override;

    // Where the modified-slot dot sits, right of the copy button.
    juce::Rectangle<float> getModifiedDotBounds() const;

    std::function<void (const juce::String&)> onHoverText;
    std::function<void (float)> onSkyTauChange;

private:
    void toggleSlots();
    void copyToOtherSlot();
    std::array<juce::Component*, 4> hoverSources() noexcept;

    PhosphorTheme& theme;
    juce::AudioProcessorValueTreeState& state;
    AbSlotManager& abSlots;

public:
    // Built and wired, but never added to the row: it has no place on screen.
    SkyTauSlider skyTauSlider;
    ABToggleButton abToggle;
    PhosphorButton copyButton;
    PhosphorButton matchButton;
    PhosphorButton bypassButton;

private:
    // Declared after the buttons, so they let go of them first.
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> bypassAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> matchAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UtilityRow)
};
