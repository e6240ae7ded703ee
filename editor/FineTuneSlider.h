#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A slider whose drags turn into slow velocity drags for fine adjustment: a left drag with Ctrl
// held, or any drag with the right button.
class FineTuneSlider : public juce::Slider
{
public:
    using juce::Slider::Slider;

    void mouseDown (const juce::MouseEvent& e) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FineTuneSlider)
};
