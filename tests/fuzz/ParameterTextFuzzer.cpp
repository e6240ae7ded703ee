// Text typed into a host's parameter field, for every parameter: the value it gives is finite and
// in range, its display text converts back to the same value, and the conversions never throw or
// read out of bounds.
#include "engine/ParameterText.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzSupport.h"

#include <cmath>

namespace
{
PluginProcessor& processor()
{
    static const auto instance = FuzzSupport::makeProcessor();
    return *instance;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::initialiseProcess();
    processor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using FuzzSupport::fail;
    const auto text = FuzzInput::textOf (data, size);

    const float number = ParameterText::number (text);
    if (! std::isfinite (number))
        fail ("parameter text", "ParameterText::number gave " + juce::String (number));
    const float on = ParameterText::switchFromText (text);
    if (! juce::exactlyEqual (on, 0.0f) && ! juce::exactlyEqual (on, 1.0f))
        fail ("parameter text", "ParameterText::switchFromText gave " + juce::String (on));
    if (ParameterText::decibels (number).isEmpty() || ParameterText::plainNumber (number).isEmpty()
        || ParameterText::switchState (number).isEmpty())
        fail ("parameter text", "an empty display text");

    for (auto* parameter : processor().getParameters())
    {
        auto& ranged = dynamic_cast<juce::RangedAudioParameter&> (*parameter);
        const auto id = ranged.getParameterID();
        const auto& range = ranged.getNormalisableRange();

        const float value = parameter->getValueForText (text);
        if (! std::isfinite (value) || value < 0.0f || value > 1.0f)
            fail ("parameter text", id + " gave normalised " + juce::String (value));
        const float plain = ranged.convertFrom0to1 (value);
        if (! std::isfinite (plain) || plain < range.start || plain > range.end)
            fail ("parameter text", id + " gave plain " + juce::String (plain));

        // What the host shows for that value is typed back to the same value, within one step.
        const auto shown = parameter->getText (value, 1024);
        const float back = parameter->getValueForText (shown);
        const float tolerance = std::max (range.interval, 1.0e-6f) / (range.end - range.start);
        if (! (std::abs (back - value) <= tolerance))
            fail ("parameter text", id + ": \"" + shown + "\" reads back as " + juce::String (back)
                                        + " instead of " + juce::String (value));

        parameter->setValueNotifyingHost (value);
    }
    FuzzSupport::checkParameters (processor(), "parameter text: set");
    return 0;
}
