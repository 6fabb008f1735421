#include "EditorTestUtils.h"

namespace
{
namespace IDs = ParameterLayout::IDs;

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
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
    EditorTestInput::click (editor->resetButton);
    editor->presetBar.refresh();

    EXPECT_TRUE (samePixels (PixelTest::renderComponent (*editor, 1.0f, juce::Colours::magenta).image, fresh));
    EXPECT_EQ (processor.getCurrentProgram(), freshProcessor.getCurrentProgram());
    EXPECT_EQ (processor.currentPreset.get().name, "");

    freshProcessor.editorBeingDeleted (&freshEditor);
}
