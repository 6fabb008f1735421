// The built plug-ins on the audio thread of a host: neither the plug-in nor its format wrapper
// allocates while it processes, in steady blocks, on a change of the oversampling choice or on
// the first blocks of a reopened session, and a change of mode locks no more than any change.
//
// This program replaces the allocation functions and the mutex entry points and exports them
// (the executable is linked with its symbols exported), so the loaded plug-in binds to them too.
// Only calls made on a thread while it is inside a counted block are counted.

#include "CountingAllocations.h"
#include "HostedPlugin.h"
#include "ReferenceRender.h"

using namespace AllocationCounting;

namespace
{
struct Counts
{
    int heapCalls = 0;
    int locks = 0;
};

// Processes blocks of program material and counts the heap calls (allocations and releases)
// and the locks they make.
Counts countedBlocks (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& material, int& position, int numBlocks)
{
    juce::AudioBuffer<float> block (material.getNumChannels(), 512);
    juce::MidiBuffer midi;
    Counts counts;

    for (int n = 0; n < numBlocks; ++n)
    {
        for (int c = 0; c < block.getNumChannels(); ++c)
            block.copyFrom (c, 0, material, c, position, 512);

        position = (position + 512) % (material.getNumSamples() - 512);

        const auto heapCallsBefore = allocations.load() + deallocations.load();
        const auto locksBefore = locks.load();
        countingThisThread = true;
        plugin.processBlock (block, midi);
        countingThisThread = false;
        counts.heapCalls += allocations.load() + deallocations.load() - heapCallsBefore;
        counts.locks += locks.load() - locksBefore;
    }

    return counts;
}

class HostRealtime : public HostTest
{
};
}

TEST_P (HostRealtime, NeitherThePlugInNorItsWrapperAllocatesWhileProcessing)
{
    const auto material = hostTestSignal (2, 48000, 48000.0);
    const auto restoredAt2x = renderReference (hostTestSignal (2, 4096, 48000.0), 48000.0,
                                               asRestoredBy (kind(), { "Tape Console", { "oversampling=2x" } }));
    ASSERT_TRUE (restoredAt2x.error.isEmpty()) << restoredAt2x.error;

    auto plugin = loadPlugin (kind());
    ASSERT_NE (plugin.instance, nullptr);
    const auto parameters = pluginParameters (kind(), *plugin.instance);
    ASSERT_EQ (parameters.size(), 12);

    plugin->setRateAndBufferSizeDetails (48000.0, 512);
    plugin->prepareToPlay (48000.0, 512);
    int position = 0;

    // The host's own side grows its buffers on a fresh instance's first blocks.
    countedBlocks (*plugin.instance, material, position, 4);

    // The wrappers take the processor's callback lock around every block, and a parameter
    // change from the host passes the framework's listener lock: uncontended, and no more on a
    // change of mode than on a change of any other setting.
    constexpr int blocks = 8;
    const auto steady = countedBlocks (*plugin.instance, material, position, blocks);
    EXPECT_EQ (steady.heapCalls, 0) << "steady blocks";

    parameters[3]->setValueNotifyingHost (0.5f);
    const auto otherChange = countedBlocks (*plugin.instance, material, position, blocks);
    EXPECT_EQ (otherChange.heapCalls, 0) << "change of warmth";

    for (const auto mode : { 1, 2, 0 })
    {
        parameters[11]->setValueNotifyingHost ((float) mode / 2.0f);
        const auto change = countedBlocks (*plugin.instance, material, position, blocks);
        EXPECT_EQ (change.heapCalls, 0) << "change to mode " << mode;
        EXPECT_EQ (change.locks, otherChange.locks) << "change to mode " << mode;
    }

    restoreProcessorState (kind(), *plugin.instance, restoredAt2x.state);
    const auto reload = countedBlocks (*plugin.instance, material, position, blocks);
    EXPECT_EQ (reload.heapCalls, 0) << "first blocks after a state reload at 2x";

    // A session of the other saturation, restored while playing: the output fades out, the
    // saturation changes and the output fades back in, over these blocks.
    for (const auto* saturation : { "classic", "clean" })
    {
        const auto other = renderReference (hostTestSignal (2, 4096, 48000.0), 48000.0,
                                            asRestoredBy (kind(), { "Tape Console", { "oversampling=2x" }, false, 512, false, {}, saturation }));
        ASSERT_TRUE (other.error.isEmpty()) << other.error;
        restoreProcessorState (kind(), *plugin.instance, other.state);
        const auto switched = countedBlocks (*plugin.instance, material, position, blocks);
        EXPECT_EQ (switched.heapCalls, 0) << "switch to the " << saturation << " saturation";
    }

    plugin->releaseResources();
}

// The counters see the plug-in's own calls: preparing it allocates.
TEST_P (HostRealtime, CountersSeeThePlugInsAllocations)
{
    auto plugin = loadPlugin (kind());
    ASSERT_NE (plugin.instance, nullptr);

    const auto before = allocations.load();
    countingThisThread = true;
    plugin->prepareToPlay (48000.0, 512);
    countingThisThread = false;

    EXPECT_GT (allocations.load(), before);
    plugin->releaseResources();
}

NORVANE_FOR_EACH_FORMAT (HostRealtime);
