#include "EditorTestUtils.h"
#include "Processing.h"
#include "presets/PresetFolder.h"

#include <functional>

namespace
{
namespace IDs = ParameterLayout::IDs;

class EditorUndo : public EditorTest
{
protected:
    EditSession& session() { return processor.session; }

    Knob& knob (const juce::String& id)
    {
        for (const auto& description : NorvaneEditor::knobTable())
            if (description.parameterId == id)
                return (*editor).*(description.slider);
        ADD_FAILURE() << "no knob for " << id;
        return editor->warmthSlider;
    }

    // A drag as the knob reports it: a start, many moves, an end.
    void drag (Knob& k, std::initializer_list<double> values)
    {
        k.onDragStart();
        for (auto value : values)
            k.setValue (value, juce::sendNotificationSync);
        k.onDragEnd();
    }

    // Wheel steps a few milliseconds apart, each of which the knob takes.
    void wheel (Knob& k, int steps)
    {
        juce::MouseWheelDetails details {};
        details.deltaY = 0.1f;
        const auto position = k.getLocalBounds().getCentre().toFloat();
        const auto start = juce::Time::getCurrentTime();

        for (int i = 0; i < steps; ++i)
        {
            const auto time = start + juce::RelativeTime::milliseconds (20 * i);
            k.mouseWheelMove (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, {},
                                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                                juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                                juce::MouseInputSource::defaultTiltY, &k, &k, time, position, time, 1, false),
                              details);
        }
    }

    void pressKey (const juce::KeyPress& key) { editor->keyPressed (key); }

    SettingSet settings() { return captureSettings (processor.apvts); }

    static juce::KeyPress undoKey() { return juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0); }
    static juce::KeyPress redoKey() { return juce::KeyPress ('z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0); }
};
} // namespace

// Each kind of user edit is one step: undo gives back every setting as it was before it, and
// redo the settings after it.
TEST_F (EditorUndo, EachGestureIsOneStepThatUndoAndRedoTakeBackAndRepeat)
{
    struct Gesture
    {
        const char* name;
        std::function<void()> perform;
    };

    const Gesture gestures[] {
        { "knob drag", [this] { drag (knob (IDs::warmth), { 10.0, 20.0, 30.0, 47.0 }); } },
        { "wheel burst", [this]
          {
              const auto start = plainValue (IDs::cohesion);
              wheel (knob (IDs::cohesion), 5);
              editor->wheelBurst.timerCallback();
              EXPECT_GE (std::abs (plainValue (IDs::cohesion) - start), 4.0f) << "five steps of the wheel";
          } },
        { "typed value", [this]
          {
              editor->knobMenuChosen (knob (IDs::presence), NorvaneEditor::typeValueItem);
              editor->valueEntry.setText ("-3,5 dB");
              editor->valueEntry.onReturnKey();
          } },
        { "menu reset", [this] { editor->knobMenuChosen (knob (IDs::mix), NorvaneEditor::resetToDefaultItem); } },
        { "double-click reset", [this]
          {
              auto& k = knob (IDs::mix);
              k.mouseDoubleClick (EditorTestInput::mouseEvent (k, k.getLocalBounds().getCentre().toFloat(), {}));
          } },
        { "preset load", [this] { editor->presetBar.choose (presetNamed ("Tape Console")); } },
        { "preset step", [this] { editor->presetBar.step (1); } },
        { "RESET", [this] { EditorTestInput::click (editor->resetButton); } },
        { "A/B switch", [this] { EditorTestInput::click (editor->compareBar.slotBButton); } },
        { "copy B to A", [this] { EditorTestInput::click (editor->compareBar.copyBToAButton); } },
    };

    for (const auto& gesture : gestures)
    {
        SCOPED_TRACE (gesture.name);
        // A setting every gesture moves away from, and a second slot that differs.
        setFromHost (IDs::mix, 40.0f);
        EditorTestInput::click (editor->compareBar.slotBButton);
        setFromHost (IDs::warmth, 5.0f);
        EditorTestInput::click (editor->compareBar.slotAButton);
        setFromHost (IDs::cohesion, 12.0f);
        session().restore (EditSession::Slot::a, session().inactiveSlot());

        const auto before = settings();
        const auto presetBefore = session().currentPreset.get();
        gesture.perform();
        const auto after = settings();
        const auto slotAfter = session().activeSlot();

        ASSERT_NE (after, before) << "the gesture changed something";
        ASSERT_TRUE (session().canUndo());

        pressKey (undoKey());
        EXPECT_EQ (settings(), before);
        EXPECT_EQ (session().currentPreset.get().name, presetBefore.name);
        EXPECT_EQ (session().currentPreset.get().modified, presetBefore.modified);
        EXPECT_EQ (session().activeSlot(), EditSession::Slot::a);
        EXPECT_FALSE (session().canUndo()) << "one gesture, one step";

        pressKey (redoKey());
        EXPECT_EQ (settings(), after);
        EXPECT_EQ (session().activeSlot(), slotAfter);
    }
}

// Undoing a preset load shows the name and the modified mark the bar showed before it.
TEST_F (EditorUndo, UndoingAPresetLoadGivesBackTheNameAndMarkShownBefore)
{
    editor->presetBar.choose (presetNamed ("Mix Glue"));
    drag (knob (IDs::warmth), { 61.0 });
    ASSERT_TRUE (session().currentPreset.get().modified);

    editor->presetBar.choose (presetNamed ("Pad Texture"));
    EXPECT_EQ (session().currentPreset.get().name, "Pad Texture");

    editor->keyPressed (juce::KeyPress ('y', juce::ModifierKeys::commandModifier, 0)); // nothing to redo yet
    EditorTestInput::click (editor->presetBar.undoButton);
    EXPECT_EQ (session().currentPreset.get().name, "Mix Glue");
    EXPECT_TRUE (session().currentPreset.get().modified);
    EXPECT_FLOAT_EQ (plainValue (IDs::warmth), 61.0f);

    EditorTestInput::click (editor->presetBar.undoButton);
    EXPECT_FALSE (session().currentPreset.get().modified);
    EXPECT_FLOAT_EQ (plainValue (IDs::warmth), 30.0f);

    EditorTestInput::click (editor->presetBar.redoButton);
    EditorTestInput::click (editor->presetBar.redoButton);
    EXPECT_EQ (session().currentPreset.get().name, "Pad Texture");
    EXPECT_FALSE (session().currentPreset.get().modified);
}

// The host's own changes and restored sessions are not the user's edits.
TEST_F (EditorUndo, AutomationAndRestoresAddNoStepAndARestoreStartsAnEmptyHistory)
{
    for (int i = 0; i < 20; ++i)
        setFromHost (IDs::warmth, (float) i);
    processor.setCurrentProgram (3);
    EXPECT_FALSE (session().canUndo()) << "automation and host programs";

    drag (knob (IDs::cohesion), { 80.0 });
    ASSERT_TRUE (session().canUndo());

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    processor.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_FALSE (session().canUndo());
    EXPECT_FALSE (session().canRedo());

    // A step begins where the host left the settings: undoing a drag keeps automation made before it.
    setFromHost (IDs::mix, 55.0f);
    drag (knob (IDs::warmth), { 90.0 });
    session().undo();
    EXPECT_FLOAT_EQ (plainValue (IDs::mix), 55.0f);
    EXPECT_FLOAT_EQ (plainValue (IDs::warmth), 30.0f) << "as the host's program left it";
}

TEST_F (EditorUndo, KeepsAtLeastAHundredSteps)
{
    for (int i = 1; i <= 150; ++i)
        drag (knob (IDs::mix), { (double) (i % 2 == 0 ? 10 : 90) + i % 7 });

    int undone = 0;
    while (session().canUndo())
    {
        session().undo();
        ++undone;
    }

    EXPECT_GE (undone, 100);
    EXPECT_LE (undone, (int) EditSession::maximumSteps);
}

// A/B: two complete settings; each switch brings the other one back whole, preset name included.
TEST_F (EditorUndo, SlotsHoldTwoCompleteSettingsAndCopyEitherWay)
{
    editor->presetBar.choose (presetNamed ("Broadcast"));
    const auto a = settings();

    EditorTestInput::click (editor->compareBar.slotBButton);
    EXPECT_EQ (settings(), a) << "B starts as a copy of A";
    editor->presetBar.choose (presetNamed ("Bass Foundation"));
    setFromHost (IDs::oversampling, 2.0f);
    const auto b = settings();

    EditorTestInput::click (editor->compareBar.slotAButton);
    EXPECT_EQ (settings(), a);
    EXPECT_EQ (session().currentPreset.get().name, "Broadcast");
    EXPECT_TRUE (editor->compareBar.slotAButton.getToggleState());

    EditorTestInput::click (editor->compareBar.copyAToBButton);
    EditorTestInput::click (editor->compareBar.slotBButton);
    EXPECT_EQ (settings(), a) << "A copied over B";

    session().undo(); // the switch
    session().undo(); // the copy
    EditorTestInput::click (editor->compareBar.slotBButton);
    EXPECT_EQ (settings(), b);
    EXPECT_EQ (session().currentPreset.get().name, "Bass Foundation");

    EditorTestInput::click (editor->compareBar.copyAToBButton); // B is active: copies A over it
    EXPECT_EQ (settings(), a);
}

// The inactive slot is part of the session: a reopened session switches to what was there.
TEST (CompareSlots, InactiveSlotAndActiveSlotSurviveSaveAndRestore)
{
    NorvaneProcessor processor;
    TestSupport::setParameter (processor, IDs::warmth, 70.0f);
    processor.session.switchSlot();
    TestSupport::setParameter (processor, IDs::warmth, 10.0f);
    TestSupport::setParameter (processor, IDs::oversampling, 1.0f);
    const auto b = captureSettings (processor.apvts);

    juce::MemoryBlock state;
    processor.getStateInformation (state);

    NorvaneProcessor reopened;
    reopened.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (captureSettings (reopened.apvts), b);
    EXPECT_EQ (reopened.session.activeSlot(), EditSession::Slot::b);

    reopened.session.switchSlot();
    EXPECT_FLOAT_EQ (reopened.apvts.getRawParameterValue (IDs::warmth)->load(), 70.0f);
    EXPECT_FLOAT_EQ (reopened.apvts.getRawParameterValue (IDs::oversampling)->load(), 0.0f);

    juce::MemoryBlock again;
    reopened.getStateInformation (again);
    NorvaneProcessor third;
    third.setStateInformation (again.getData(), (int) again.getSize());
    third.session.switchSlot();
    EXPECT_EQ (captureSettings (third.apvts), b) << "the slot saved a second time";
}

// A session from before the slots opens with both equal: switching changes nothing.
TEST (CompareSlots, ASessionOfTheFirstReleaseOpensWithBothSlotsEqual)
{
    juce::MemoryBlock session;
    ASSERT_TRUE (juce::File (NORVANE_STATE_FIXTURES).getChildFile ("session-1.0.0.state").loadFileAsData (session));

    NorvaneProcessor processor;
    TestSupport::setParameter (processor, IDs::warmth, 3.0f);
    processor.session.switchSlot(); // a slot that differs before the reopen
    TestSupport::setParameter (processor, IDs::warmth, 4.0f);
    processor.setStateInformation (session.getData(), (int) session.getSize());

    const auto restored = captureSettings (processor.apvts);
    EXPECT_EQ (processor.session.activeSlot(), EditSession::Slot::a);
    EXPECT_FALSE (processor.session.inactiveSlot().has_value());
    processor.session.switchSlot();
    EXPECT_EQ (captureSettings (processor.apvts), restored);

    juce::MemoryBlock resaved;
    NorvaneProcessor untouched;
    untouched.setStateInformation (session.getData(), (int) session.getSize());
    untouched.getStateInformation (resaved);
    EXPECT_EQ (juce::AudioProcessor::getXmlFromBinary (resaved.getData(), (int) resaved.getSize())->getChildByName ("InactiveSlot"), nullptr)
        << "slots never told apart are not written";
}
