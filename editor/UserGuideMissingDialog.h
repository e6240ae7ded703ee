#pragma once

#include "editor/PhosphorTheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The notice shown when a user guide is not on the machine.
namespace UserGuideMissingDialog
{
juce::String message();
juce::String title();

// Fills the dialog's options, its label as owned content.
void fillOptions (juce::DialogWindow::LaunchOptions& options, const PhosphorTheme& theme);

// Opens the dialog without waiting; Escape closes it.
juce::DialogWindow* launch (const PhosphorTheme& theme);
} // namespace UserGuideMissingDialog
