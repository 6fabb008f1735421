#include "EditorTestUtils.h"
#include "Processing.h"
#include "presets/PresetFolder.h"

#include <algorithm>
#include <functional>
#include <thread>

namespace
{
namespace IDs = ParameterLayout::IDs;

class EditorUndo : public EditorTest
{
protected:
    EditSession& session() { return processor.session; }

    // A host's restore of the settings as they are, with the given slots: a history of its own.
    void restoreSession (SlotState slots = {})
    {
        auto restored = processor.sessionState.get();
        restored.slots = std::move (slots);
        processor.sessionState.restore (restored);

        juce::MemoryBlock state;
        processor.getStateInformation (state);
        processor.setStateInformation (state.getData(), (int) state.getSize());
    }

    Knob& knob (const juce::String& id) { return ui().knob (id); }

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
    bool gainMatch() { return processor.sessionState.switches().gainMatch; }

    void chooseOversamplingInTheOverlay (int mode)
    {
        ui().overlay().oversamplingBox.setSelectedItemIndex (mode, juce::sendNotificationSync);
    }

    // A program the user chose from the host's preset menu, handed over on the host's own thread
    // as an LV2 host does; its step joins the history on the message thread.
    void chooseProgramFromAHostThread (int index)
    {
        std::thread host ([&] { processor.setCurrentProgram (index); });
        host.join();
    }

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
              ui().knobs().finishWheelBurst();
              EXPECT_GE (std::abs (plainValue (IDs::cohesion) - start), 4.0f) << "five steps of the wheel";
          } },
        { "typed value", [this]
          {
              ui().chooseFromKnobMenu (knob (IDs::presence), KnobValueEntry::typeValueItem);
              ui().valueEntry().setText ("-3,5 dB");
              ui().valueEntry().onReturnKey();
          } },
        { "menu reset", [this] { ui().chooseFromKnobMenu (knob (IDs::mix), KnobValueEntry::resetToDefaultItem); } },
        { "double-click reset", [this]
          {
              auto& k = knob (IDs::mix);
              k.mouseDoubleClick (EditorTestInput::mouseEvent (k, k.getLocalBounds().getCentre().toFloat(), {}));
          } },
        { "preset load", [this] { ui().presetBar().choose (presetNamed ("Tape Console")); } },
        { "preset step", [this] { ui().presetBar().step (1); } },
        { "RESET", [this] { EditorTestInput::click (ui().reset()); } },
        { "A/B switch", [this] { EditorTestInput::click (ui().compareBar().slotBButton); } },
        { "copy B to A", [this] { EditorTestInput::click (ui().compareBar().copyBToAButton); } },
        { "oversampling choice", [this] { chooseOversamplingInTheOverlay (2); } },
        { "gain-match switch", [this] { EditorTestInput::click (ui().gainMatch()); } },
        { "host program on the message thread", [this] { processor.setCurrentProgram (3); } },
        { "host program from the host's thread", [this] { chooseProgramFromAHostThread (5); } },
    };

    for (const auto& gesture : gestures)
    {
        SCOPED_TRACE (gesture.name);
        // A setting every gesture moves away from, and a second slot that differs.
        setFromHost (IDs::mix, 40.0f);
        EditorTestInput::click (ui().compareBar().slotBButton);
        setFromHost (IDs::warmth, 5.0f);
        EditorTestInput::click (ui().compareBar().slotAButton);
        setFromHost (IDs::cohesion, 12.0f);
        restoreSession ({ false, session().inactiveSlot() });

        const auto before = settings();
        const auto gainMatchBefore = gainMatch();
        const auto presetBefore = processor.sessionState.preset();
        gesture.perform();
        const auto after = settings();
        const auto gainMatchAfter = gainMatch();
        const auto slotAfter = session().activeSlot();

        ASSERT_TRUE (after != before || gainMatchAfter != gainMatchBefore) << "the gesture changed something";
        ASSERT_TRUE (session().canUndo());

        pressKey (undoKey());
        EXPECT_EQ (settings(), before);
        EXPECT_EQ (gainMatch(), gainMatchBefore);
        EXPECT_EQ (processor.sessionState.preset().name, presetBefore.name);
        EXPECT_EQ (processor.sessionState.preset().modified, presetBefore.modified);
        EXPECT_EQ (session().activeSlot(), EditSession::Slot::a);
        EXPECT_FALSE (session().canUndo()) << "one gesture, one step";

        pressKey (redoKey());
        EXPECT_EQ (settings(), after);
        EXPECT_EQ (gainMatch(), gainMatchAfter);
        EXPECT_EQ (session().activeSlot(), slotAfter);
    }
}

// Undoing a preset load shows the name and the modified mark the bar showed before it.
TEST_F (EditorUndo, UndoingAPresetLoadGivesBackTheNameAndMarkShownBefore)
{
    ui().presetBar().choose (presetNamed ("Mix Glue"));
    drag (knob (IDs::warmth), { 61.0 });
    ASSERT_TRUE (processor.sessionState.preset().modified);

    ui().presetBar().choose (presetNamed ("Pad Texture"));
    EXPECT_EQ (processor.sessionState.preset().name, "Pad Texture");

    editor->keyPressed (juce::KeyPress ('y', juce::ModifierKeys::commandModifier, 0)); // nothing to redo yet
    EditorTestInput::click (ui().presetBar().undoButton);
    EXPECT_EQ (processor.sessionState.preset().name, "Mix Glue");
    EXPECT_TRUE (processor.sessionState.preset().modified);
    EXPECT_FLOAT_EQ (plainValue (IDs::warmth), 61.0f);

    EditorTestInput::click (ui().presetBar().undoButton);
    EXPECT_FALSE (processor.sessionState.preset().modified);
    EXPECT_FLOAT_EQ (plainValue (IDs::warmth), 30.0f);

    EditorTestInput::click (ui().presetBar().redoButton);
    EditorTestInput::click (ui().presetBar().redoButton);
    EXPECT_EQ (processor.sessionState.preset().name, "Pad Texture");
    EXPECT_FALSE (processor.sessionState.preset().modified);
}

// The host's own changes and restored sessions are not the user's edits.
TEST_F (EditorUndo, AutomationAndRestoresAddNoStepAndARestoreStartsAnEmptyHistory)
{
    processor.setCurrentProgram (3);
    for (int i = 0; i < 20; ++i)
        setFromHost (IDs::warmth, (float) i);
    restoreSession();
    setFromHost (IDs::warmth, 30.0f);
    EXPECT_FALSE (session().canUndo()) << "automation";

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
    EXPECT_FLOAT_EQ (plainValue (IDs::warmth), 30.0f) << "as the host left it";
}

// A step takes back what its own gesture changed, and nothing that changed since.
TEST_F (EditorUndo, UndoLeavesWhatChangedSinceTheStepAlone)
{
    struct Since
    {
        const char* name;
        std::function<void()> change;
        std::function<void()> expectKept;
    };

    const Since changes[] {
        { "automation", [this] { setFromHost (IDs::mix, 55.0f); }, [this] { EXPECT_FLOAT_EQ (plainValue (IDs::mix), 55.0f); } },
        { "the oversampling choice set by the host", [this] { setFromHost (IDs::oversampling, 1.0f); },
          [this] { EXPECT_FLOAT_EQ (plainValue (IDs::oversampling), 1.0f); } },
        { "the overlay's size", [this] { ui().overlay().sizeBox.setSelectedItemIndex (2, juce::sendNotificationSync); },
          [this] { EXPECT_EQ (ui().overlay().sizeBox.getSelectedItemIndex(), 2); } },
    };

    for (const auto& since : changes)
    {
        SCOPED_TRACE (since.name);
        restoreSession();
        setFromHost (IDs::character, 25.0f);
        drag (knob (IDs::character), { 30.0, 40.0 });
        since.change();

        while (plainValue (IDs::character) != 25.0f && session().canUndo())
            pressKey (undoKey());

        EXPECT_FLOAT_EQ (plainValue (IDs::character), 25.0f) << "the drag is undone";
        since.expectKept();
    }
}

// The producer's case: TYPE dragged, then 2x chosen in the overlay. Each is its own step.
TEST_F (EditorUndo, AnOversamplingChoiceIsAStepOfItsOwn)
{
    setFromHost (IDs::character, 25.0f);
    restoreSession();
    ui().overlay().setVisible (true);

    drag (knob (IDs::character), { 40.0 });
    chooseOversamplingInTheOverlay (1);
    chooseOversamplingInTheOverlay (2);

    pressKey (undoKey());
    EXPECT_FLOAT_EQ (plainValue (IDs::oversampling), 1.0f);
    EXPECT_EQ (ui().overlay().oversamplingBox.getSelectedItemIndex(), 1) << "the list follows";
    pressKey (undoKey());
    EXPECT_FLOAT_EQ (plainValue (IDs::oversampling), 0.0f);
    EXPECT_FLOAT_EQ (plainValue (IDs::character), 40.0f) << "undoing the choice leaves the drag alone";
    pressKey (undoKey());
    EXPECT_FLOAT_EQ (plainValue (IDs::character), 25.0f);

    for (int i = 0; i < 3; ++i)
        pressKey (redoKey());
    EXPECT_FLOAT_EQ (plainValue (IDs::character), 40.0f);
    EXPECT_FLOAT_EQ (plainValue (IDs::oversampling), 2.0f) << "the 4x choice comes back";
}

// The producer's case: Tape Console chosen from the host's menu on slot B. Undo takes back that
// program and nothing older; redo brings it back.
TEST_F (EditorUndo, AProgramChosenInTheHostIsAStepThatRedoBringsBack)
{
    EditorTestInput::click (ui().compareBar().slotBButton);
    const auto beforeTheProgram = settings();
    const auto tapeConsole = (int) (std::find_if (factoryPresets.begin(), factoryPresets.end(),
                                                  [] (const auto& preset) { return juce::String (preset.name) == "Tape Console"; })
                                    - factoryPresets.begin());

    chooseProgramFromAHostThread (tapeConsole);
    ASSERT_EQ (processor.sessionState.preset().name, "Tape Console");

    pressKey (undoKey());
    EXPECT_EQ (settings(), beforeTheProgram);
    EXPECT_EQ (session().activeSlot(), EditSession::Slot::b) << "the A/B switch before it stays";

    pressKey (redoKey());
    EXPECT_EQ (processor.sessionState.preset().name, "Tape Console");
    EXPECT_FALSE (processor.sessionState.preset().modified);
}

// Redo of a step whose preset file is gone: the settings come back, matching no saved preset.
TEST_F (EditorUndo, RedoOfADeletedPresetFileShowsItsSettingsUnderNoName)
{
    TestSupport::setParameter (processor, IDs::warmth, 66.0f);
    ASSERT_TRUE (savePreset (processor.apvts, processor.sessionState, presetFolder(), "Mix/Lead Vox").wasOk());
    ui().presetBar().choose (presetNamed ("Broadcast"));
    ui().presetBar().choose (presetNamed ("Mix/Lead Vox"));
    const auto leadVox = settings();

    pressKey (undoKey());
    ASSERT_TRUE (deletePreset (processor.sessionState, presetNamed ("Mix/Lead Vox")).wasOk());
    pressKey (redoKey());

    EXPECT_EQ (settings(), leadVox);
    EXPECT_EQ (processor.sessionState.preset().name, "") << "the bar shows \"No preset\", not a file that is gone";
}

// A new edit after an undo starts a new future: the old redo steps are gone.
TEST_F (EditorUndo, ANewEditAfterAnUndoClearsTheRedoHistory)
{
    drag (knob (IDs::warmth), { 20.0 });
    drag (knob (IDs::warmth), { 70.0 });
    pressKey (undoKey());
    ASSERT_TRUE (session().canRedo());

    drag (knob (IDs::cohesion), { 33.0 });
    EXPECT_FALSE (session().canRedo());
    pressKey (redoKey());
    EXPECT_FLOAT_EQ (plainValue (IDs::warmth), 20.0f) << "no old step replayed over the new edit";
    EXPECT_FLOAT_EQ (plainValue (IDs::cohesion), 33.0f);
}

// Ctrl+Z pressed before the wheel has rested takes back the turn that is still going on, and
// closing the editor mid-turn leaves no edit open that would swallow later undos.
TEST_F (EditorUndo, UndoRightAfterAWheelTurnTakesItBack)
{
    const auto start = plainValue (IDs::cohesion);
    wheel (knob (IDs::cohesion), 3);
    ASSERT_NE (plainValue (IDs::cohesion), start);

    pressKey (undoKey());
    EXPECT_FLOAT_EQ (plainValue (IDs::cohesion), start);

    wheel (knob (IDs::cohesion), 3);
    const auto turned = plainValue (IDs::cohesion);
    processor.editorBeingDeleted (editor.get());
    editor.reset();
    EXPECT_TRUE (session().canUndo()) << "the turn is a step once its editor is gone";
    session().undo();
    EXPECT_FLOAT_EQ (plainValue (IDs::cohesion), start) << "from " << turned;
}

// Undo or redo while a drag is still held, from the keys or the preset bar's buttons alike: the
// open drag is finished first, as a step of its own, so undo takes back just that drag and
// redo brings it back; the step before it stays, and the release adds nothing.
TEST_F (EditorUndo, UndoDuringAnOpenDragFinishesTheDragFirst)
{
    struct Way
    {
        const char* name;
        std::function<void()> undo, redo;
    };

    const auto clickInTheBar = [this] (juce::Button& button)
    {
        ui().presetBar().refresh();
        EditorTestInput::click (button);
    };
    const Way ways[] {
        { "keys", [this] { pressKey (undoKey()); }, [this] { pressKey (redoKey()); } },
        { "buttons", [&] { clickInTheBar (ui().presetBar().undoButton); }, [&] { clickInTheBar (ui().presetBar().redoButton); } },
    };

    for (const auto& way : ways)
    {
        SCOPED_TRACE (way.name);
        restoreSession();
        TestSupport::setParameter (processor, IDs::warmth, 10.0f);
        drag (knob (IDs::warmth), { 20.0 });
        auto& held = knob (IDs::cohesion);
        const auto start = plainValue (IDs::cohesion);
        held.onDragStart();
        held.setValue (start + 30.0, juce::sendNotificationSync);

        way.undo();
        EXPECT_FLOAT_EQ (plainValue (IDs::cohesion), start) << "the held drag is taken back";
        EXPECT_FLOAT_EQ (plainValue (IDs::warmth), 20.0f) << "the step before it stays";

        way.redo();
        EXPECT_FLOAT_EQ (plainValue (IDs::cohesion), start + 30.0f);
        held.onDragEnd();

        way.undo();
        EXPECT_FLOAT_EQ (plainValue (IDs::cohesion), start) << "the release made no step of its own";
        EXPECT_FLOAT_EQ (plainValue (IDs::warmth), 20.0f);
    }
}

// More steps than the history holds: exactly the limit comes back, the newest of them.
TEST_F (EditorUndo, TheHistoryKeepsTheNewestStepsUpToItsLimit)
{
    constexpr int extra = 5;
    const auto valueOfStep = [] (int step) { return (float) (step % 100); };
    std::vector<float> before;

    for (int step = 1; step <= (int) EditSession::maximumSteps + extra; ++step)
    {
        before.push_back (plainValue (IDs::mix));
        drag (knob (IDs::mix), { (double) valueOfStep (step) });
    }

    int undone = 0;
    while (session().canUndo())
    {
        session().undo();
        ++undone;
    }

    EXPECT_EQ (undone, (int) EditSession::maximumSteps);
    EXPECT_FLOAT_EQ (plainValue (IDs::mix), before[extra]) << "the oldest steps were dropped";
}

// Automation that lands while a preset loads is an edit the load did not make.
TEST_F (EditorUndo, AutomationDuringAPresetLoadMarksThePresetModified)
{
    struct AutomationDuringLoad : juce::AudioProcessorValueTreeState::Listener
    {
        juce::AudioProcessorValueTreeState& parameters;
        bool done = false;
        explicit AutomationDuringLoad (juce::AudioProcessorValueTreeState& p) : parameters (p) {}

        void parameterChanged (const juce::String&, float) override
        {
            if (std::exchange (done, true))
                return;

            auto* warmth = parameters.getParameter (IDs::warmth);
            warmth->setValueNotifyingHost (warmth->convertTo0to1 (77.0f));
        }
    };

    for (const auto automate : { false, true })
    {
        SCOPED_TRACE (automate ? "with automation" : "without");
        ui().presetBar().choose (presetNamed ("Default"));
        AutomationDuringLoad automation (processor.apvts);

        if (automate)
            processor.apvts.addParameterListener (IDs::cohesion, &automation);

        // WARMTH loads before COHESION: the automation lands on a value the load already set.
        ui().presetBar().choose (presetNamed ("Tape Console"));
        processor.apvts.removeParameterListener (IDs::cohesion, &automation);

        EXPECT_EQ (processor.sessionState.preset().name, "Tape Console");
        EXPECT_EQ (processor.sessionState.preset().modified, automate);
    }
}

// A/B: two complete settings; each switch brings the other one back whole, preset name included.
TEST_F (EditorUndo, SlotsHoldTwoCompleteSettingsAndCopyEitherWay)
{
    ui().presetBar().choose (presetNamed ("Broadcast"));
    const auto a = settings();

    EditorTestInput::click (ui().compareBar().slotBButton);
    EXPECT_EQ (settings(), a) << "B starts as a copy of A";
    ui().presetBar().choose (presetNamed ("Bass Foundation"));
    setFromHost (IDs::oversampling, 2.0f);
    const auto b = settings();

    EditorTestInput::click (ui().compareBar().slotAButton);
    EXPECT_EQ (settings(), a);
    EXPECT_EQ (processor.sessionState.preset().name, "Broadcast");
    EXPECT_TRUE (ui().compareBar().slotAButton.getToggleState());

    EditorTestInput::click (ui().compareBar().copyAToBButton);
    EditorTestInput::click (ui().compareBar().slotBButton);
    EXPECT_EQ (settings(), a) << "A copied over B";

    session().undo(); // the switch
    session().undo(); // the copy
    EditorTestInput::click (ui().compareBar().slotBButton);
    EXPECT_EQ (settings(), b);
    EXPECT_EQ (processor.sessionState.preset().name, "Bass Foundation");

    EditorTestInput::click (ui().compareBar().copyAToBButton); // B is active: copies A over it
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
