/*
 * Tests how the editor binds its controls to the processor's parameters and session switches,
 * through the EditorTest fixture and its ui() accessors. A recorder installed as the editor's
 * cached image captures repaint requests, so a host-side change can be checked for the areas it
 * invalidates. The tests check knob ranges and writes, the gain-match toggle, both reset buttons
 * (parameterised by which one is clicked), the oversampling box across overlay visibility, and the
 * value texts drawn under the knobs.
 */
#include <algorithm>
#include <tuple>
#include "EditorTestUtils.h"

namespace
{
namespace IDs = ParameterLayout::IDs;

// Records what the editor asks to have repainted, without a window to paint into: the areas
// its children ask for, and all of it when it asks for itself.
struct RepaintRecorder : juce::CachedComponentImage
{
    explicit RepaintRecorder (juce::Rectangle<int> editorBounds) : whole (editorBounds) {}

    const juce::Rectangle<int> whole;
    juce::RectangleList<int> areas;

    void paint (juce::Graphics&) override {}
    // A request for the whole editor is recorded as its full local bounds.
    bool invalidateAll() override
    {
        areas.add (whole);
        return false;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.add (area);
        return false;
    }
    void releaseResources() override {}
};

struct KnobBinding
{
    // Holds a reference, so the id string must outlive the table.
    const juce::String& parameterId;
    // Value in the parameter's plain units, as the knob shows it.
    float changedValue;
};

// Eleven knob-bound parameters; oversampling is driven separately through the overlay's combo box.
const KnobBinding bindings[] = {
    { IDs::inputGain, -6.5f },
    { IDs::outputGain, 3.2f },
    { IDs::mix, 40.0f },
    { IDs::warmth, 65.0f },
    { IDs::character, -30.0f },
    { IDs::transientSoftness, 55.0f },
    { IDs::attackSmooth, 20.0f },
    { IDs::spectralTilt, -45.0f },
    { IDs::presence, 2.3f },
    { IDs::cohesion, 80.0f },
    { IDs::stereoFocus, 25.0f },
};

using EditorBindings = EditorTest;

TEST_F (EditorBindings, HostChangeMovesItsKnobAndRepaintsTheWholeEditor)
{
    // The editor takes ownership of the cached image, so the raw pointer is only kept for reading
    // the recorded areas.
    auto* recorder = new RepaintRecorder (editor->getLocalBounds());
    editor->setCachedComponentImage (recorder);

    for (const auto& binding : bindings)
    {
        auto& knob = ui().knob (binding.parameterId);
        // Cleared per binding, so each check sees only the requests caused by that one change.
        recorder->areas.clear();

        setFromHost (binding.parameterId, binding.changedValue);

        EXPECT_NEAR (knob.getValue(), binding.changedValue, 1e-4) << binding.parameterId;
        // Both the whole editor and the knob's own area must have been invalidated.
        EXPECT_TRUE (recorder->areas.containsRectangle (editor->getLocalBounds())) << binding.parameterId;
        EXPECT_TRUE (recorder->areas.containsRectangle (knob.getBounds())) << binding.parameterId;
    }
}

TEST_F (EditorBindings, KnobsTakeTheirParametersRangeAndSetTheParameter)
{
    for (const auto& binding : bindings)
    {
        auto& knob = ui().knob (binding.parameterId);
        const auto& range = parameter (binding.parameterId).getNormalisableRange();
        EXPECT_DOUBLE_EQ (knob.getMinimum(), range.start) << binding.parameterId;
        EXPECT_DOUBLE_EQ (knob.getMaximum(), range.end) << binding.parameterId;
        EXPECT_DOUBLE_EQ (knob.getInterval(), range.interval) << binding.parameterId;

        // A synchronous notification makes the parameter update before the check reads it.
        knob.setValue (binding.changedValue, juce::sendNotificationSync);
        EXPECT_NEAR (plainValue (binding.parameterId), binding.changedValue, 1e-4) << binding.parameterId;
    }
}

TEST_F (EditorBindings, GainMatchClicksTurnTheProcessorFlagOnAndOff)
{
    EXPECT_FALSE (ui().gainMatch().getToggleState());

    EditorTestInput::click (ui().gainMatch());
    EXPECT_TRUE (ui().gainMatch().getToggleState());
    EXPECT_TRUE (processor.sessionState.switches().gainMatch);

    EditorTestInput::click (ui().gainMatch());
    EXPECT_FALSE (ui().gainMatch().getToggleState());
    EXPECT_FALSE (processor.sessionState.switches().gainMatch);
}

TEST_F (EditorBindings, GainMatchShowsTheFlagTheEditorOpensWith)
{
    // The processor is told before the editor is destroyed, and the switch is set while no editor
    // exists, so the new editor must read it when it is constructed.
    processor.editorBeingDeleted (editor.get());
    editor.reset();
    processor.sessionState.setSwitch (&SessionSwitches::gainMatch, (bool) (true));

    editor = std::make_unique<NorvaneEditor> (processor);
    EXPECT_TRUE (ui().gainMatch().getToggleState());
    EXPECT_TRUE (processor.sessionState.switches().gainMatch);
}

class EditorReset : public EditorTest, public ::testing::WithParamInterface<bool>
{
protected:
    juce::Button& resetButtonUnderTest()
    {
        // true selects the overlay's reset-all button; false selects the header's reset button.
        return GetParam() ? static_cast<juce::Button&> (ui().overlay().resetAllButton) : ui().reset();
    }
};

TEST_P (EditorReset, ReturnsAllTwelveParametersToDefaultAndLeavesGainMatchAlone)
{
    for (const auto& binding : bindings)
        setFromHost (binding.parameterId, binding.changedValue);
    // Oversampling is set to 2, which the overlay box shows as "4x", so the reset has one more
    // non-default value to clear.
    setFromHost (IDs::oversampling, 2.0f);
    EditorTestInput::click (ui().gainMatch());

    const auto fromOverlay = GetParam();
    if (fromOverlay)
        ui().overlay().setVisible (true);

    EditorTestInput::click (resetButtonUnderTest());

    for (auto* p : processor.getParameters())
    {
        auto& ranged = *dynamic_cast<juce::RangedAudioParameter*> (p);
        EXPECT_FLOAT_EQ (ranged.getValue(), ranged.getDefaultValue()) << ranged.getParameterID();
    }
    for (const auto& binding : bindings)
        EXPECT_DOUBLE_EQ ((ui().knob (binding.parameterId)).getValue(), parameter (binding.parameterId).convertFrom0to1 (parameter (binding.parameterId).getDefaultValue()))
            << binding.parameterId;

    EXPECT_EQ (ui().overlay().oversamplingBox.getText(), "Off");
    EXPECT_TRUE (ui().gainMatch().getToggleState());
    EXPECT_TRUE (processor.sessionState.switches().gainMatch);
    // The overlay stays open only if the reset came from it.
    EXPECT_EQ (ui().overlay().isVisible(), fromOverlay) << "resetting from the overlay keeps it open";
}

INSTANTIATE_TEST_SUITE_P (EditorBindings, EditorReset, ::testing::Bool(),
                          [] (const auto& test) { return test.param ? "FromOverlay" : "FromHeader"; });

TEST_F (EditorBindings, OversamplingBoxShowsAndSetsTheChoice)
{
    auto& overlay = ui().overlay();
    auto& box = overlay.oversamplingBox;
    EXPECT_EQ (box.getText(), "Off");

    overlay.setVisible (true);
    // Item id 3 corresponds to the plain value 2.
    box.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (plainValue (IDs::oversampling), 2.0f);
    EXPECT_EQ (parameter (IDs::oversampling).getCurrentValueAsText(), "4x");

    // Hiding and reopening the overlay must keep the box in step with the parameter.
    overlay.setVisible (false);
    overlay.setVisible (true);
    EXPECT_EQ (box.getText(), "4x");

    EditorTestInput::click (ui().reset());
    EXPECT_EQ (box.getText(), "Off");
    EXPECT_FLOAT_EQ (plainValue (IDs::oversampling), 0.0f);

    overlay.setVisible (false);
    // A host change made while the overlay is hidden must appear once it is shown again.
    setFromHost (IDs::oversampling, 1.0f);
    overlay.setVisible (true);
    EXPECT_EQ (box.getText(), "2x");
}

// Every knob shows its value at rest, with the unit it is set in, and a true minus sign;
// the controls without a unit keep a signed number.
TEST_F (EditorBindings, ValueUnderEachKnobCarriesItsUnit)
{
    const auto minus = juce::String::fromUTF8 ("\xe2\x88\x92");
    const std::tuple<const juce::String&, float, juce::String> cases[] = {
        { IDs::inputGain, -3.5f, minus + "3.5 dB" }, { IDs::outputGain, 2.0f, "+2.0 dB" }, { IDs::presence, 2.0f, "+2.0 dB" },
        { IDs::presence, 0.0f, "0.0 dB" },           { IDs::warmth, 40.0f, "40 %" },       { IDs::mix, 100.0f, "100 %" },
        { IDs::character, -10.0f, minus + "10" },    { IDs::stereoFocus, 25.0f, "+25" },   { IDs::spectralTilt, 0.0f, "0" },
        { IDs::attackSmooth, 7.0f, "7 %" },          { IDs::cohesion, 100.0f, "100 %" },   { IDs::transientSoftness, -100.0f, minus + "100" },
    };

    for (const auto& [id, value, text] : cases)
    {
        setFromHost (id, value);
        const auto drawn = ui().knobs().drawnTexts();
        const auto& expected = text;
        // The text only needs to appear somewhere among all the knobs' drawn texts.
        EXPECT_TRUE (std::any_of (drawn.begin(), drawn.end(), [&expected] (const auto& box) { return box.text == expected; }))
            << id << " at " << value << " shows " << text;
    }
}
} // namespace
