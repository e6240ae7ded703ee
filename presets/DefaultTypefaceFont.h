#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A plain font of the default typeface, with that typeface already resolved. JUCE caches laid-out
// text by font, and a font that names no typeface stays equal to itself when the default typeface
// changes, so text drawn with one would keep the previous theme's typeface.
juce::Font defaultTypefaceFont (float height);
