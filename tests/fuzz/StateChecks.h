#pragma once

#include "engine/PluginProcessor.h"

// The checks after a state blob from outside was restored, shared by the state fuzz targets.
namespace StateChecks
{
// Parameters in range and audio finite after the restore, after both A/B switches, and after a
// save and restore of the result, which must read back as the same bytes.
void checkRestoredState (PluginProcessor& processor, const char* target);
} // namespace StateChecks
