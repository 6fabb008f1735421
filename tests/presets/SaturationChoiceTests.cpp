/*
 * Checks that the clean-saturation switch behaves as its own undo step, as the render quality
 * does. A repeated choice adds no step. The slot switch and the host program each add a step of
 * their own that leaves the switch unchanged, so only the third undo reaches the choice.
 */
#include "processor/PluginProcessor.h"
#include "Processing.h"
#include "presets/FactoryPresets.h"

#include <gtest/gtest.h>

// The saturation is the instance's, like the render quality: choosing is one undo step, and a
// preset, a host program or an A/B switch leaves it as it is.
TEST (SaturationChoice, IsOneStepThatPresetsAndSlotsLeaveAlone)
{
    NorvaneProcessor processor;
    auto& session = processor.session;
    const auto clean = [&] { return processor.sessionState.switches().cleanSaturation; };

    // The switch starts clean, as the final undo shows, so the first call is one step and the
    // second, with the same value, must add none.
    processor.session.setSwitch (&SessionSwitches::cleanSaturation, false);
    processor.session.setSwitch (&SessionSwitches::cleanSaturation, false);
    EXPECT_FALSE (clean());

    session.switchSlot();
    EXPECT_FALSE (clean()) << "the A/B slots carry sounds, not how the instance saturates";
    processor.setCurrentProgram (factoryIndexOf (*findFactoryPreset ("Tape Console")));
    EXPECT_FALSE (clean()) << "a host program is a preset";

    // These undos take back the program and then the slot switch, newest first.
    session.undo();
    session.undo();
    EXPECT_FALSE (clean()) << "undoing the program and the switch took the saturation with them";
    session.undo();
    EXPECT_TRUE (clean());
    EXPECT_FALSE (session.canUndo()) << "choosing the same saturation again made a step";

    // One redo brings back only the oldest step, the saturation choice.
    session.redo();
    EXPECT_FALSE (clean());
}

TEST (SaturationChoice, ARestoredSessionStartsANewHistoryWithItsSaturation)
{
    NorvaneProcessor saved;
    saved.sessionState.setSwitch (&SessionSwitches::cleanSaturation, (bool) (false));
    juce::MemoryBlock state;
    saved.getStateInformation (state);

    NorvaneProcessor processor;
    // This step is made before the restore, and the restore must drop it.
    processor.session.setSwitch (&SessionSwitches::cleanSaturation, true);
    processor.setStateInformation (state.getData(), (int) state.getSize());

    EXPECT_FALSE (processor.sessionState.switches().cleanSaturation);
    EXPECT_FALSE (processor.session.canUndo());
}
