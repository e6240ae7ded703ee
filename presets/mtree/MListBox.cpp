#include "presets/mtree/MListBox.h"

#include "editor/PhosphorTheme.h"

MListBox::MListBox (const juce::String& name, juce::ListBoxModel* listModel)
    : juce::ListBox (name, listModel)
{
}

void MListBox::paint (juce::Graphics&)
{
    // See-through: the panel's backdrop shows between the rows.
}

void MListBox::paintOverChildren (juce::Graphics& g)
{
    const auto frame = theme != nullptr ? theme->getColour (0.7f) : juce::Colours::lightgrey;
    g.setColour (frame.withAlpha ((juce::uint8)128));
    // Wider than the list, so that the right edge is clipped and the frame joins the tree's.
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, (float)getWidth() * 1.1f, (float)getHeight()), 1.0f);
}

bool MListBox::keyPressed (const juce::KeyPress& key)
{
    if (keyHook)
        keyHook (key);
    return true;
}
