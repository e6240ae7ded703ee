#pragma once

#include <juce_core/juce_core.h>

// The maker's web addresses the editor links to.
namespace MakerLinks
{
inline const juce::String homePage { "https://www.fennoqtrevane.com/" };
inline const juce::String quickGuide { "https://www.fennoqtrevane.com/q58_dravo_quick_guide/" };
} // namespace MakerLinks
