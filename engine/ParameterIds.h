/*
 * Holds the names under which parameters and extra entries are registered, saved and found again.
 * Stored values are looked up by these strings, so changing one cuts existing sessions and host
 * automation off from its value.
 */
#pragma once

#include <juce_core/juce_core.h>

// Every parameter ID, EXTRA key and state name of the plug-in, spelled once.
namespace Q58Ids
{
inline const juce::String productName { "Q58 Dravo" };
inline const juce::String makerName { "Fennoq Trevane" };
inline const juce::String presetExtension { ".Q58Preset" };
// Root type of the state tree and so an XML element name when saved, which is why it has no space,
// unlike productName.
inline const juce::Identifier stateType { "Q58Dravo" };
inline const juce::Identifier paramType { "PARAM" };
inline const juce::Identifier extraType { "EXTRA" };

inline const juce::String gain { "fq_q58_gain_s" };
inline const juce::String composure { "fq_q58_composure_s" };
inline const juce::String grip { "fq_q58_grip_s" };
inline const juce::String energy { "fq_q58_energy_s" };
inline const juce::String foresight { "fq_q58_foresight_s" };
inline const juce::String ceiling { "fq_q58_ceiling_s" };
inline const juce::String trim { "fq_q58_trim_s" };
inline const juce::String bypass { "fq_q58_bypass_btn" };
inline const juce::String match { "fq_q58_match_btn" };
// Registered only for the plug-in formats that show a gain-reduction meter; looking it up
// elsewhere gives null.
inline const juce::String gainReduction { "fq_q58_gainreduction_val" };

constexpr int parameterVersion = 1;

namespace Extra
{
// These keys are the "id" of EXTRA children, beside a "value"; they are no host parameters.
inline const juce::String version { "fq_q58_version" };
inline const juce::String windowWidth { "fq_q58_wwidth" };
inline const juce::String windowHeight { "fq_q58_wheight" };
inline const juce::String presetName { "fq_q58_presetname" };
inline const juce::String redDotState { "fq_q58_reddotstate" };
inline const juce::String grStripMaxRange { "fq_q58_grstrip_maxrange" };
inline const juce::String meterReference51 { "fq_q58_meterref_5_1" };
} // namespace Extra
} // namespace Q58Ids
