#include "HostWindow.h"

HostWindow::HostWindow (std::unique_ptr<juce::AudioProcessorEditor> editorToShow, juce::Point<int> screenPosition)
    : editor (std::move (editorToShow))
{
    setName ("q58_gui_host");
    setOpaque (true);
    addAndMakeVisible (*editor);
    editor->setTopLeftPosition (0, 0);
    editor->addComponentListener (this);
    setBounds (juce::Rectangle<int> (screenPosition.x, screenPosition.y, editor->getWidth(), editor->getHeight()));
    addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    setVisible (true);
    toFront (true);
}

HostWindow::~HostWindow()
{
    editor->removeComponentListener (this);
    removeChildComponent (editor.get());
    editor.reset();
    removeFromDesktop();
}

void HostWindow::requestEditorSize (int width, int height)
{
    // Only the size is the constrainer's to correct, as a drag on the window's bottom-right corner
    // leaves the top-left where it is. (JUCE's VST3 window converts a corrected size into a
    // rectangle at the screen's origin, which setBoundsForComponent would apply as a position.)
    juce::Rectangle<int> wanted (0, 0, width, height);
    if (auto* constrainer = editor->getConstrainer())
    {
        constexpr int unlimited = 1 << 20;
        constrainer->checkBounds (wanted, editor->getBounds(), { unlimited, unlimited }, false, false, true, true);
    }
    editor->setBounds (0, 0, wanted.getWidth(), wanted.getHeight());
}

unsigned long HostWindow::nativeWindow() const
{
    if (auto* peer = getPeer())
        return (unsigned long)(juce::pointer_sized_uint)peer->getNativeHandle();
    return 0;
}

void HostWindow::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}

void HostWindow::componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized)
{
    if (&component != editor.get())
        return;
    // The editor fills the window from its top-left corner, whoever moved it.
    if (wasMoved && editor->getPosition() != juce::Point<int>())
        editor->setTopLeftPosition (0, 0);
    if (wasResized)
        setSize (editor->getWidth(), editor->getHeight());
}
