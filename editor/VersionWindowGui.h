#pragma once

#include "editor/PhosphorTheme.h"
#include "engine/PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The about box: product logo, version, build date, the host format and system it runs on, and a
// link to the maker's page. A click anywhere but on the link closes it.
class VersionWindowGui : public juce::Component, public PhosphorTheme::Listener
{
public:
    VersionWindowGui (PluginProcessor& processor, PhosphorTheme& theme);
    ~VersionWindowGui() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void themeChanged() override;

    void drawLogo (juce::Graphics& g, juce::Rectangle<float> area);

    // Where the logo and the text go: beside each other in a window wider than tall, else stacked.
    struct Arrangement
    {
        juce::Rectangle<float> logo;
        juce::Rectangle<int> text;
    };
    Arrangement getArrangement() const;

    float getTextHeight() const noexcept { return (float)getHeight() * 12.0f / (float)designHeight; }
    juce::StringArray getTextLines() const;

    // JUCE's link would open its address through a shell command line; this one asks the platform.
    class LinkButton : public juce::HyperlinkButton
    {
    protected:
        void clicked() override;
        void clicked (const juce::ModifierKeys&) override { clicked(); }
    };

    LinkButton link;
    juce::String version { "1.0.4" };
    juce::String buildDate { __DATE__ };
    // 1 while the box is up: the editor sets it when it opens the box, the box clears it after
    // hiding itself.
    int shown = 0;
    int designHeight = 250;

private:
    void applyLinkStyle();

    PluginProcessor& processor;
    PhosphorTheme& theme;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VersionWindowGui)
};
