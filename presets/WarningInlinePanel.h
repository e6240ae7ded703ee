#pragma once

#include "presets/ButtonLAF.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The preset browser's question (confirm and cancel) or notice (confirm only), floated over the
// browser. MPresetManager nests it as MPresetManager::WarningInlinePanel.
class WarningInlinePanel : public juce::Component
{
public:
    WarningInlinePanel();

    void setNoticeOnly (bool shouldBeNoticeOnly);
    bool isNoticeOnly() const noexcept { return noticeOnly; }

    // Shows the panel with this text.
    void setMessage (const juce::String& newMessage);
    const juce::String& getMessage() const noexcept { return message; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void visibilityChanged() override;

    LAFs::ButtonLAF confirmLookAndFeel { LAFs::ButtonLAF::textStyle };
    LAFs::ButtonLAF cancelLookAndFeel { LAFs::ButtonLAF::textStyle };
    juce::ToggleButton confirmButton;
    juce::ToggleButton cancelButton;
    std::function<void()> onConfirm;
    std::function<void()> onCancel;
    // Called whenever the panel is hidden, by its own buttons or by anything else: what it asked
    // about is then no longer asked.
    std::function<void()> onHidden;

private:
    juce::String message;
    bool noticeOnly = false;

    JUCE_DECLARE_NON_COPYABLE (WarningInlinePanel)
};
