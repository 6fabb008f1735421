// The audio thread must neither allocate nor lock: counted on the thread while it is inside
// processBlock.

#include "CountingAllocations.h"
#include "ProcessorProbe.h"
#include "ReliabilityTestUtils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <dlfcn.h>
#include <functional>
#include <limits>
#include <mutex>
#include <new>
#include <pthread.h>

using namespace ReliabilityTest;
using namespace AllocationCounting;

namespace
{
struct Counts
{
    int allocations, deallocations, locks;
};

// Processes one block with counting switched on for this thread only.
Counts countedProcessBlock (NorvaneProcessor& processor, juce::AudioBuffer<float>& block)
{
    juce::MidiBuffer midi;
    const Counts before { allocations.load(), deallocations.load(), locks.load() };
    countingThisThread = true;
    processor.processBlock (block, midi);
    countingThisThread = false;
    return { allocations.load() - before.allocations, deallocations.load() - before.deallocations, locks.load() - before.locks };
}

struct Setting
{
    int numChannels;
    int mode;
};

std::ostream& operator<< (std::ostream& stream, const Setting& s)
{
    return stream << s.numChannels << " channel(s), mode " << s.mode;
}

class SteadyStateBlocks : public ::testing::TestWithParam<Setting>
{
};
}

// Blocks of every kind the audio thread meets in steady state: automated parameters, gain
// matching switched on and off, blocks longer than prepared, silence, a full-scale sample that
// lights the clip marks, and a non-finite burst that makes the engine clear its states.
TEST_P (SteadyStateBlocks, NeitherAllocateNorLock)
{
    const auto s = GetParam();
    constexpr double rate = 48000.0;
    constexpr int prepared = 256;

    NorvaneProcessor processor;
    if (s.numChannels == 1)
    {
        ASSERT_TRUE (useChannels (processor, 1));
    }

    processor.sessionState.setSwitch (&SessionSwitches::gainMatch, (bool) (true));
    prepareInMode (processor, rate, prepared, s.mode);

    SongMaterial material (rate, 3);
    juce::Random random (11);
    juce::AudioBuffer<float> block (s.numChannels, 4 * prepared);

    for (int n = 0; n < 200; ++n)
    {
        const auto length = n % 10 == 9 ? 4 * prepared : prepared - n % 3;
        juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), s.numChannels, length);
        material.fill (view);

        if (n % 50 == 25)
            view.setSample (0, length / 2, std::numeric_limits<float>::quiet_NaN());

        if (n % 50 == 40)
            view.setSample (0, length / 3, 10.0f); // above full scale at any input gain

        if (n % 7 == 0)
            processor.sessionState.setSwitch (&SessionSwitches::gainMatch, (bool) (! processor.sessionState.switches().gainMatch));

        automateEveryParameter (processor, random);

        const auto counts = countedProcessBlock (processor, view);
        ASSERT_EQ (counts.allocations, 0) << "block " << n;
        ASSERT_EQ (counts.deallocations, 0) << "block " << n;
        ASSERT_EQ (counts.locks, 0) << "block " << n;
    }

    // The meters were measured and published all along, the clip mark included.
    EXPECT_GT (processor.meters().output.rms[0].load(), 0.0f);
    EXPECT_TRUE (processor.meters().input.clipped.load());
}

INSTANTIATE_TEST_SUITE_P (ChannelsAndModes, SteadyStateBlocks,
                          ::testing::Values (Setting { 1, 0 }, Setting { 2, 0 }, Setting { 1, 1 }, Setting { 2, 1 },
                                             Setting { 1, 2 }, Setting { 2, 2 }));

// The counters see what they are there to see: an allocation, a release and a lock.
TEST (Counters, SeeAnAllocationAReleaseAndALock)
{
    std::mutex mutex;
    const Counts before { allocations.load(), deallocations.load(), locks.load() };
    countingThisThread = true;
    delete new int (1);
    mutex.lock();
    mutex.unlock();
    countingThisThread = false;

    EXPECT_GT (allocations.load(), before.allocations);
    EXPECT_GT (deallocations.load(), before.deallocations);
    EXPECT_GT (locks.load(), before.locks);
}

// Every mode is ready from preparation on: the block that follows a change of the
// oversampling choice, in any direction, only switches the engine.
TEST (OversamplingChange, NeitherAllocatesNorLocksInAnyDirection)
{
    NorvaneProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> block (2, 256);
    SongMaterial material (48000.0, 5);
    material.fill (block);
    countedProcessBlock (processor, block);

    for (const auto mode : { 1, 2, 0, 2, 1, 0 })
    {
        processor.apvts.getParameter (ParameterLayout::IDs::oversampling)->setValueNotifyingHost ((float) mode / 2.0f);
        material.fill (block);
        const auto counts = countedProcessBlock (processor, block);

        EXPECT_EQ (ProcessorProbe (processor).runningMode(), mode);
        EXPECT_EQ (counts.allocations, 0) << "to mode " << mode;
        EXPECT_EQ (counts.deallocations, 0) << "to mode " << mode;
        EXPECT_EQ (counts.locks, 0) << "to mode " << mode;
    }
}

// A reopened session: the host prepares a new instance, then restores a state at 2x. The
// first block switches to the restored mode.
TEST (OversamplingChange, FirstBlockAfterARestoreNeitherAllocatesNorLocks)
{
    NorvaneProcessor saved;
    chooseOversampling (saved, 1);
    juce::MemoryBlock state;
    saved.getStateInformation (state);

    NorvaneProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    processor.setStateInformation (state.getData(), (int) state.getSize());

    juce::AudioBuffer<float> block (2, 256);
    SongMaterial material (48000.0, 5);
    material.fill (block);
    const auto counts = countedProcessBlock (processor, block);

    EXPECT_EQ (ProcessorProbe (processor).runningMode(), 1);
    EXPECT_EQ (counts.allocations, 0);
    EXPECT_EQ (counts.deallocations, 0);
    EXPECT_EQ (counts.locks, 0);
}

// A change of the saturation fades the output out, switches the warmth stage's saturation and
// fades back in, over a few blocks: none of them allocates or locks.
TEST (SaturationChange, NeitherAllocatesNorLocksInEitherDirection)
{
    NorvaneProcessor processor;
    setParameter (processor, ParameterLayout::IDs::warmth, 80.0f);
    processor.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> block (2, 256);
    SongMaterial material (48000.0, 5);
    material.fill (block);
    countedProcessBlock (processor, block);

    for (const auto clean : { false, true, false })
    {
        processor.session.setSwitch (&SessionSwitches::cleanSaturation, clean);

        for (int b = 0; b < 4; ++b)
        {
            material.fill (block);
            const auto counts = countedProcessBlock (processor, block);
            EXPECT_EQ (counts.allocations, 0) << (clean ? "to clean" : "to classic") << ", block " << b;
            EXPECT_EQ (counts.deallocations, 0) << (clean ? "to clean" : "to classic") << ", block " << b;
            EXPECT_EQ (counts.locks, 0) << (clean ? "to clean" : "to classic") << ", block " << b;
        }

        EXPECT_EQ (ProcessorProbe (processor).warmthCompressor().clean, clean);
    }
}

// A host that starts and ends offline renders without preparing again, a render quality chosen
// while playing, and a reopened session whose quality differs: each first block only switches.
TEST (RenderQualityChange, NeitherAllocatesNorLocksEnteringOrLeavingARender)
{
    NorvaneProcessor saved;
    saved.sessionState.setSwitch (&SessionSwitches::renderOversampling, (int) (2));
    juce::MemoryBlock state;
    saved.getStateInformation (state);

    struct Step
    {
        const char* name;
        std::function<void (NorvaneProcessor&)> change;
        int runningMode;
    };

    const Step steps[] {
        { "render starts", [] (NorvaneProcessor& p) { p.setNonRealtime (true); }, 1 },
        { "render ends", [] (NorvaneProcessor& p) { p.setNonRealtime (false); }, 0 },
        { "quality chosen while playing", [] (NorvaneProcessor& p) { p.sessionState.setSwitch (&SessionSwitches::renderOversampling, (int) (2)); }, 0 },
        { "render at the new quality", [] (NorvaneProcessor& p) { p.setNonRealtime (true); }, 2 },
        { "session reopened mid-render", [&] (NorvaneProcessor& p) { p.setStateInformation (state.getData(), (int) state.getSize()); }, 2 },
        { "back to real time", [] (NorvaneProcessor& p) { p.setNonRealtime (false); }, 0 },
    };

    NorvaneProcessor processor;
    processor.sessionState.setSwitch (&SessionSwitches::renderOversampling, (int) (1));
    processor.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> block (2, 256);
    SongMaterial material (48000.0, 5);
    material.fill (block);
    countedProcessBlock (processor, block);

    for (const auto& step : steps)
    {
        step.change (processor);
        material.fill (block);
        const auto counts = countedProcessBlock (processor, block);

        EXPECT_EQ (ProcessorProbe (processor).runningMode(), step.runningMode) << step.name;
        EXPECT_EQ (counts.allocations, 0) << step.name;
        EXPECT_EQ (counts.deallocations, 0) << step.name;
        EXPECT_EQ (counts.locks, 0) << step.name;
    }
}
