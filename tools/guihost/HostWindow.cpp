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
    const juce::Rectangle<int> wanted (0, 0, width, height);
    if (auto* constrainer = editor->getConstrainer())
        constrainer->setBoundsForComponent (editor.get(), wanted, false, false, true, true);
    else
        editor->setBounds (wanted);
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

void HostWindow::componentMovedOrResized (juce::Component& component, bool, bool wasResized)
{
    if (wasResized && &component == editor.get())
        setSize (editor->getWidth(), editor->getHeight());
}
