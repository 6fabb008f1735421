// A host's restore: what it brings back is read as the parameters hold it, and it wins over
// whatever the message thread had pending, starting a history of its own.

#include "Processing.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
namespace IDs = ParameterLayout::IDs;

juce::MemoryBlock stateBlock (const juce::String& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xml), block);
    return block;
}

void restore (NorvaneProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), (int) block.getSize());
}

float slotValue (const NorvaneProcessor& processor, const juce::String& id)
{
    return processor.session.inactiveSlot()->settings.values[(size_t) settingIndexOf (id)];
}
}

// Values out of range or between a choice's steps come back as the knobs show them, in the
// active settings and in what the other slot takes from them; switching to the slot sets its
// own values as the knobs show them, and marks nothing.
TEST (Restore, ValuesComeBackAsTheParametersHoldThem)
{
    NorvaneProcessor processor;
    restore (processor, stateBlock (R"(<Parameters presetName="Tape Console" presetModified="0">
                                         <PARAM id="warmth" value="150"/><PARAM id="oversampling" value="1.4"/>
                                         <InactiveSlot presetName="Broadcast" presetModified="0"><PARAM id="cohesion" value="-20"/></InactiveSlot>
                                       </Parameters>)"));

    ASSERT_TRUE (processor.session.inactiveSlot().has_value());
    EXPECT_FLOAT_EQ (slotValue (processor, IDs::warmth), 100.0f) << "taken from the active settings as held";
    EXPECT_FLOAT_EQ (slotValue (processor, IDs::oversampling), 1.0f);

    processor.session.switchSlot();
    EXPECT_FLOAT_EQ (captureSettings (processor.apvts).values[(size_t) settingIndexOf (IDs::cohesion)], 0.0f);
    EXPECT_EQ (processor.sessionState.preset(), (PresetStatus { "Broadcast", false }));
    processor.session.undo();
    EXPECT_EQ (processor.sessionState.preset(), (PresetStatus { "Tape Console", false }));
    EXPECT_FLOAT_EQ (captureSettings (processor.apvts).values[(size_t) settingIndexOf (IDs::warmth)], 100.0f);
}

// An other slot that names no parameter is no slot, as the state's reader takes it: the two
// slots were never told apart.
TEST (Restore, ASlotThatNamesNoParameterIsNone)
{
    NorvaneProcessor processor;
    processor.session.switchSlot();
    ASSERT_TRUE (processor.session.inactiveSlot().has_value());

    restore (processor, stateBlock (R"(<Parameters><PARAM id="warmth" value="40"/>
                                         <InactiveSlot presetName="Broadcast"><PARAM id="noSuchParameter" value="3"/></InactiveSlot>
                                       </Parameters>)"));
    EXPECT_FALSE (processor.session.inactiveSlot().has_value());
}

// A restore that comes in while the message thread switches slots wins: the switch does not
// write its slots over the restored ones. Here the host restores from inside the switch, at the
// moment the switch's settings reach the parameters.
TEST (Restore, ARestoreDuringASlotSwitchKeepsItsSlots)
{
    NorvaneProcessor processor;
    NorvaneProcessor saved;
    TestSupport::setParameter (saved, IDs::warmth, 70.0f);
    saved.session.switchSlot();
    TestSupport::setParameter (saved, IDs::warmth, 10.0f);
    juce::MemoryBlock restored;
    saved.getStateInformation (restored);

    struct RestoreOnce : juce::AudioProcessorValueTreeState::Listener
    {
        std::function<void()> restore;
        void parameterChanged (const juce::String&, float) override
        {
            if (auto once = std::exchange (restore, nullptr))
                once();
        }
    } host;
    TestSupport::setParameter (processor, IDs::cohesion, 50.0f);
    processor.session.switchSlot();
    TestSupport::setParameter (processor, IDs::cohesion, 25.0f);
    host.restore = [&] { restore (processor, restored); };
    processor.apvts.addParameterListener (IDs::cohesion, &host);

    processor.session.switchSlot();
    processor.apvts.removeParameterListener (IDs::cohesion, &host);

    EXPECT_EQ (processor.session.activeSlot(), EditSession::Slot::b) << "as restored";
    ASSERT_TRUE (processor.session.inactiveSlot().has_value());
    EXPECT_FLOAT_EQ (slotValue (processor, IDs::warmth), 70.0f) << "the restored slot, not the switch's";
    EXPECT_FALSE (processor.session.canUndo()) << "the restored session's history starts empty";
}

// A program the host chose on its own thread is a step that reaches the history later, on the
// message thread. A restore the host made after it wins: the step is dropped with the rest of
// the old history. A program chosen after the restore joins the new one.
TEST (Restore, ARestoreDropsTheHostStepsQueuedBeforeIt)
{
    struct Order
    {
        const char* name;
        bool programAfterRestore;
    };

    for (const auto order : { Order { "program, then restore", false }, Order { "restore, then program", true } })
    {
        SCOPED_TRACE (order.name);
        NorvaneProcessor processor;
        processor.session.perform ([&] { TestSupport::setParameter (processor, IDs::warmth, 33.0f); });
        juce::MemoryBlock state;
        processor.getStateInformation (state);

        std::thread host ([&]
        {
            if (! order.programAfterRestore)
                processor.setCurrentProgram (4);
            restore (processor, state);
            if (order.programAfterRestore)
                processor.setCurrentProgram (4);
        });
        host.join();

        ASSERT_EQ (processor.session.canUndo(), order.programAfterRestore);

        if (order.programAfterRestore)
        {
            processor.session.undo();
            EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue (IDs::warmth)->load(), 33.0f) << "undo goes back to the restored settings";
            EXPECT_FALSE (processor.session.canUndo());
        }
    }
}
