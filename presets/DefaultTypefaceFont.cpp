/*
 * Asks the default look-and-feel for the plain typeface and keeps the unresolved request when it
 * gives none.
 */
#include "presets/DefaultTypefaceFont.h"

juce::Font defaultTypefaceFont (float height)
{
    const juce::Font request { juce::FontOptions (height, juce::Font::plain) };
    const auto typeface = juce::LookAndFeel::getDefaultLookAndFeel().getTypefaceForFont (request);
    return typeface != nullptr ? juce::Font (juce::FontOptions (typeface).withHeight (height)) : request;
}
