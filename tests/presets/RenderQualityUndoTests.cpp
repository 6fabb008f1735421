/*
 * Checks that the render oversampling switch, set through the edit session, moves as its own undo
 * step. Choosing the same value again adds no step. Undoing any gesture made after the choice
 * leaves the switch in place. Undoing the choice leaves both later automation and earlier gestures
 * in place. A restored state brings its own value and an empty history. Each gesture in the table
 * runs on a fresh processor, and its predicate shows whether its change is present before and
 * after undo and redo.
 */
#include "processor/PluginProcessor.h"
#include "Processing.h"
#include "settings/ParameterLayout.h"
#include "presets/FactoryPresets.h"

#include <gtest/gtest.h>

#include <functional>

// The render quality is chosen as one undo step; undoing other steps leaves it alone.
namespace
{
namespace IDs = ParameterLayout::IDs;
using TestSupport::setParameter;

// Reads the parameter's current value from the tree state's atomic in the parameter's own range,
// so it compares directly with the values set here, such as 61.
float valueOf (NorvaneProcessor& processor, const juce::String& id) { return processor.apvts.getRawParameterValue (id)->load(); }

struct Gesture
{
    const char* name;
    std::function<void (NorvaneProcessor&)> perform;
    std::function<bool (NorvaneProcessor&)> took; // whether the gesture's change is in place
};

// Three gestures go through session.perform, while the A/B switch and the host program are made
// without it; the undo checks need every predicate to turn false once its gesture is taken back.
const Gesture gestures[] {
    { "knob drag", [] (NorvaneProcessor& p) { p.session.perform ([&] { setParameter (p, IDs::warmth, 61.0f); }); },
      [] (NorvaneProcessor& p) { return valueOf (p, IDs::warmth) == 61.0f; } },
    { "oversampling choice", [] (NorvaneProcessor& p) { p.session.perform ([&] { chooseOversampling (p, 1); }); },
      [] (NorvaneProcessor& p) { return valueOf (p, IDs::oversampling) == 1.0f; } },
    { "gain-match switch", [] (NorvaneProcessor& p) { p.session.perform ([&] { p.sessionState.setSwitch (&SessionSwitches::gainMatch, (bool) (true)); }); },
      [] (NorvaneProcessor& p) { return p.sessionState.switches().gainMatch; } },
    { "A/B switch", [] (NorvaneProcessor& p) { p.session.switchSlot(); },
      [] (NorvaneProcessor& p) { return p.session.activeSlot() == EditSession::Slot::b; } },
    { "host program", [] (NorvaneProcessor& p) { p.setCurrentProgram (factoryIndexOf (*findFactoryPreset ("Tape Console"))); },
      [] (NorvaneProcessor& p) { return p.sessionState.preset().name == "Tape Console"; } },
};
}

TEST (RenderQualityUndo, ChoosingIsOneStepThatUndoAndRedoMove)
{
    NorvaneProcessor processor;
    auto& session = processor.session;

    // The second choice of 1 must add nothing, so the history holds exactly two steps, 0 to 1 and
    // 1 to 2, which the two undos below walk back.
    processor.session.setSwitch (&SessionSwitches::renderOversampling, 1);
    processor.session.setSwitch (&SessionSwitches::renderOversampling, 1);
    processor.session.setSwitch (&SessionSwitches::renderOversampling, 2);
    EXPECT_EQ (processor.sessionState.switches().renderOversampling, 2);

    session.undo();
    EXPECT_EQ (processor.sessionState.switches().renderOversampling, 1);
    session.undo();
    EXPECT_EQ (processor.sessionState.switches().renderOversampling, 0);
    EXPECT_FALSE (session.canUndo()) << "choosing the same quality again made a step";

    // The redos replay both steps in their original order back to 2, after which nothing is left
    // to redo.
    session.redo();
    session.redo();
    EXPECT_EQ (processor.sessionState.switches().renderOversampling, 2);
    EXPECT_FALSE (session.canRedo());
}

// Each other gesture after the choice: its undo takes back only itself, the next undo the choice.
TEST (RenderQualityUndo, UndoingAnotherGestureLeavesTheQualityAlone)
{
    for (const auto& gesture : gestures)
    {
        SCOPED_TRACE (gesture.name);
        NorvaneProcessor processor;
        // The choice comes first so that the gesture is the newest step and the first undo reaches
        // it alone.
        processor.session.setSwitch (&SessionSwitches::renderOversampling, 2);
        gesture.perform (processor);
        ASSERT_TRUE (gesture.took (processor));

        processor.session.undo();
        EXPECT_FALSE (gesture.took (processor));
        EXPECT_EQ (processor.sessionState.switches().renderOversampling, 2);

        // The second undo reaches the choice, which was the only step before the gesture.
        processor.session.undo();
        EXPECT_EQ (processor.sessionState.switches().renderOversampling, 0);
        EXPECT_FALSE (processor.session.canUndo());

        // Redo replays the choice first and then the gesture, so both must be back in place.
        processor.session.redo();
        processor.session.redo();
        EXPECT_TRUE (gesture.took (processor));
        EXPECT_EQ (processor.sessionState.switches().renderOversampling, 2);
    }
}

// Undoing the choice leaves what the host changed since, and what the other gestures did before.
TEST (RenderQualityUndo, UndoingTheChoiceLeavesEverythingElse)
{
    for (const auto& gesture : gestures)
    {
        SCOPED_TRACE (gesture.name);
        NorvaneProcessor processor;
        gesture.perform (processor);
        processor.session.setSwitch (&SessionSwitches::renderOversampling, 1);
        setParameter (processor, IDs::cohesion, 33.0f); // automation: no step

        // Only the newest step, the choice, is undone; cohesion was set outside any step, so undo
        // has nothing to restore for it.
        processor.session.undo();
        EXPECT_EQ (processor.sessionState.switches().renderOversampling, 0);
        EXPECT_TRUE (gesture.took (processor));
        EXPECT_EQ (valueOf (processor, IDs::cohesion), 33.0f);
    }
}

TEST (RenderQualityUndo, ARestoredSessionStartsANewHistoryWithItsQuality)
{
    NorvaneProcessor saved;
    saved.sessionState.setSwitch (&SessionSwitches::renderOversampling, (int) (2));
    juce::MemoryBlock state;
    saved.getStateInformation (state);

    NorvaneProcessor processor;
    // This step is made before the restore, and the restore must discard it, leaving canUndo
    // false.
    processor.session.setSwitch (&SessionSwitches::renderOversampling, 1);
    processor.setStateInformation (state.getData(), (int) state.getSize());

    EXPECT_EQ (processor.sessionState.switches().renderOversampling, 2);
    EXPECT_FALSE (processor.session.canUndo());
}
