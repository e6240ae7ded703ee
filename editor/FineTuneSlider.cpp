#include "editor/FineTuneSlider.h"

void FineTuneSlider::mouseDown (const juce::MouseEvent& e)
{
    // The swap key is chosen per press: Ctrl for the left button, the right button itself for the
    // right one. Other buttons keep whatever the previous press set.
    constexpr double sensitivity = 0.01, offset = 0.1;
    constexpr int threshold = 0;

    if (e.mods.isLeftButtonDown())
        setVelocityModeParameters (sensitivity, threshold, offset, true, juce::ModifierKeys::ctrlModifier);
    else if (e.mods.isRightButtonDown())
        setVelocityModeParameters (sensitivity, threshold, offset, true, juce::ModifierKeys::rightButtonModifier);

    juce::Slider::mouseDown (e);
}
