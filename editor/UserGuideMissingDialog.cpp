/*
 * Builds a text label and the window options around it, then hands them to JUCE to open without
 * blocking. fillOptions() can be used without opening a window.
 */
#include "editor/UserGuideMissingDialog.h"

#include "engine/ParameterIds.h"

namespace UserGuideMissingDialog
{
juce::String message()
{
    // The folder is named in its short form, the same on every machine.
    return "User Guide PDF not found on this machine.\n\nRun the installer to stage the PDFs, or place the files at:\n"
           "Documents/" +
           Q58Ids::makerName + "/" + Q58Ids::productName + "/User Guides/";
}

juce::String title()
{
    return Q58Ids::productName + juce::String::fromUTF8 (" \xe2\x80\x94 User Guide");
}

void fillOptions (juce::DialogWindow::LaunchOptions& options, const PhosphorTheme& theme)
{
    auto label = std::make_unique<juce::Label>();
    // The dialog takes its size from its content, so the label needs one before launch.
    label->setSize (380, 180);
    label->setText (message(), juce::dontSendNotification);
    label->setJustificationType (juce::Justification::centred);
    // The colour is copied here, so a later theme change does not reach an open dialog.
    label->setColour (juce::Label::textColourId, theme.getColour (0.85f));

    // Ownership passes to the options, and from there to the window.
    options.content.setOwned (label.release());
    options.dialogTitle = title();
    options.dialogBackgroundColour = theme.getBackgroundColour();
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;
    options.componentToCentreAround = nullptr;
}

juce::DialogWindow* launch (const PhosphorTheme& theme)
{
    juce::DialogWindow::LaunchOptions options;
    fillOptions (options, theme);
    // The window deletes itself when dismissed, so the caller must not delete it or keep the
    // pointer beyond that.
    return options.launchAsync();
}
} // namespace UserGuideMissingDialog
