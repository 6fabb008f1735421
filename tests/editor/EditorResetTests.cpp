#include "EditorTestUtils.h"

namespace
{
namespace IDs = ParameterLayout::IDs;

// The same pixels outside one area: the undo button, which a fresh instance shows dimmed and
// a reset leaves lit, since the reset can be undone.
bool samePixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> except)
{
    if (a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (! except.contains (x, y) && a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

using EditorReset = EditorTest;
} // namespace

// RESET leaves what a fresh instance has: every setting at its default, no preset named in the
// bar, and the host's program the one a fresh instance reports.
TEST_F (EditorReset, LeavesTheEditorAndTheHostProgramAsAFreshInstanceHasThem)
{
    NorvaneProcessor freshProcessor;
    NorvaneEditor freshEditor (freshProcessor);
    freshEditor.setVisible (true);
    const auto fresh = PixelTest::renderComponent (freshEditor, 1.0f, juce::Colours::magenta).image;

    processor.setCurrentProgram (14);
    setFromHost (IDs::warmth, 12.0f);
    EditorTestInput::click (ui().reset());
    ui().presetBar().refresh();

    const auto undo = editor->getLocalArea (&ui().presetBar().undoButton, ui().presetBar().undoButton.getLocalBounds());
    EXPECT_TRUE (samePixels (PixelTest::renderComponent (*editor, 1.0f, juce::Colours::magenta).image, fresh, undo));
    EXPECT_TRUE (processor.session.canUndo()) << "the reset is one step";
    EXPECT_EQ (processor.getCurrentProgram(), freshProcessor.getCurrentProgram());
    EXPECT_EQ (processor.sessionState.preset().name, "");

    freshProcessor.editorBeingDeleted (&freshEditor);
}
