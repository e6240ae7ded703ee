/*
 * Types into readout labels through their real text editors and checks what a Tab press does
 * before and after the message loop runs. Two tests build a ControlsRow on a processor, so
 * committed text can be read back as a parameter value; the one about a deleted label uses a bare
 * label. A reference from openEditor is good only while that editor stays open, and dispatching
 * messages or deleting the label ends it.
 */
#include "KnobTestSupport.h"

#include "editor/ControlsRow.h"
#include "engine/ParameterIds.h"
#include "unit/ProcessorFixture.h"

#include <gtest/gtest.h>

using KnobTestSupport::dispatchPendingMessages;

namespace
{
const juce::KeyPress tab (juce::KeyPress::tabKey);
const juce::KeyPress shiftTab (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0);

// Throws when no editor opens, because GoogleTest's ASSERT macros work only in functions returning
// void; the exception still fails the test.
juce::TextEditor& openEditor (juce::Label& label)
{
    label.showEditor();
    auto* editor = label.getCurrentTextEditor();
    if (editor == nullptr)
        throw std::runtime_error ("no editor");
    return *editor;
}

// The parameter holds a normalised 0 to 1 value, so it is mapped back to its own units: gain reads
// 4.0, not its place in the range. The id must exist, as the pointer is used unchecked.
float plainValue (PluginProcessor& processor, const juce::String& id)
{
    auto& p = *processor.valueTreeState.getParameter (id);
    return p.convertFrom0to1 (p.getValue());
}

// Notes whether the watched editor's look-and-feel still existed when the editor was deleted.
struct EditorDeletionWatch final : juce::ComponentListener
{
    explicit EditorDeletionWatch (juce::TextEditor& e)
        : lookAndFeel (&e.getLookAndFeel())
    {
        // The listener is not removed again, so the watch has to outlive the editor.
        e.addComponentListener (this);
    }

    void componentBeingDeleted (juce::Component&) override
    {
        deleted = true;
        lookAndFeelAliveAtDeletion = lookAndFeel != nullptr;
    }

    // Turns null by itself when the look-and-feel is destroyed, so the check at deletion never
    // touches a dead object.
    juce::WeakReference<juce::LookAndFeel> lookAndFeel;
    bool deleted = false, lookAndFeelAliveAtDeletion = false;
};
} // namespace

TEST (EditableValueLabel, TabCommitsAfterTheKeyAndMovesToTheNextReadout)
{
    auto processor = ProcessorFixture::makeProcessor();
    PhosphorTheme theme;
    ControlsRow row (theme, processor->valueTreeState);
    auto& gain = row.gainKnob.valueLabel;
    auto& composure = row.composureKnob.valueLabel;
    gain.onTab = [&] { composure.showEditor(); };
    int shiftTabs = 0;
    composure.onShiftTab = [&] { ++shiftTabs; };

    auto& editor = openEditor (gain);
    editor.setText ("4", false);
    EXPECT_TRUE (editor.keyPressed (tab));

    // The key is consumed now; closing the editor waits for the message loop.
    EXPECT_TRUE (gain.isBeingEdited());
    EXPECT_FLOAT_EQ (plainValue (*processor, Q58Ids::gain), 0.0f);

    dispatchPendingMessages();
    EXPECT_FALSE (gain.isBeingEdited());
    EXPECT_FLOAT_EQ (plainValue (*processor, Q58Ids::gain), 4.0f);
    EXPECT_EQ (gain.getText(), "+4.0 dB");
    // An open composure editor shows that the onTab handler ran as well as the commit.
    ASSERT_TRUE (composure.isBeingEdited());
    EXPECT_EQ (composure.getCurrentTextEditor()->getText(), "50");

    composure.getCurrentTextEditor()->setText ("75", false);
    EXPECT_TRUE (composure.getCurrentTextEditor()->keyPressed (shiftTab));
    dispatchPendingMessages();
    EXPECT_EQ (shiftTabs, 1);
    EXPECT_FALSE (composure.isBeingEdited());
    EXPECT_FLOAT_EQ (plainValue (*processor, Q58Ids::composure), 75.0f);

    // Other keys are the text editor's own.
    auto& again = openEditor (gain);
    again.setText ({}, false);
    EXPECT_TRUE (again.keyPressed (juce::KeyPress ('7', {}, '7')));
    EXPECT_EQ (again.getText(), "7");
    // Passing true discards the typed 7, so gain is not changed.
    gain.hideEditor (true);
}

TEST (EditableValueLabel, TabInALabelDeletedBeforeTheMessageLoopRunsDoesNothing)
{
    auto label = std::make_unique<EditableValueLabel>();
    // The last false makes a loss of focus keep the text instead of discarding it.
    label->setEditable (true, false, false);
    int changes = 0;
    label->onTextChange = [&] { ++changes; };

    auto& editor = openEditor (*label);
    editor.setText ("3", false);
    EXPECT_TRUE (editor.keyPressed (tab));
    // The Tab action is still queued here, and the editor reference dangles from now on.
    label.reset();

    dispatchPendingMessages();
    EXPECT_EQ (changes, 0);
}

// Closing the window while a readout is being typed into: the editor must go while the look-and-
// feel it draws with still exists, and the unfinished text is dropped.
TEST (EditableValueLabel, ClosingWhileEditingRemovesTheEditorBeforeItsLookAndFeel)
{
    auto processor = ProcessorFixture::makeProcessor();
    PhosphorTheme theme;
    auto row = std::make_unique<ControlsRow> (theme, processor->valueTreeState);

    auto& editor = openEditor (row->ceilingKnob.valueLabel);
    editor.setText ("-12", false);
    EditorDeletionWatch watch (editor);
    ASSERT_NE (watch.lookAndFeel.get(), nullptr);

    row.reset();

    EXPECT_TRUE (watch.deleted);
    EXPECT_TRUE (watch.lookAndFeelAliveAtDeletion);
    // The ceiling still has its earlier -1, not the typed -12.
    EXPECT_FLOAT_EQ (plainValue (*processor, Q58Ids::ceiling), -1.0f);
}
