#include "HostedPlugin.h"
#include "ReferenceRender.h"

#include <algorithm>
#include <atomic>

namespace
{
const juce::StringArray modes { "Off", "2x", "4x" };

// The latency the in-process processor reports for each oversampling choice.
std::array<int, 3> inProcessLatencies()
{
    std::array<int, 3> latencies {};
    const auto signal = hostTestSignal (2, 256, 48000.0);

    for (int mode = 0; mode < 3; ++mode)
    {
        const auto reference = renderReference (signal, 48000.0, { {}, { "oversampling=" + modes[mode] } });
        EXPECT_TRUE (reference.error.isEmpty()) << reference.error;
        latencies[(size_t) mode] = reference.latency;
    }

    return latencies;
}

struct LatencyWatcher : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.latencyChanged)
            ++latencyChanges;
    }

    std::atomic<int> latencyChanges { 0 };
};

class HostLatency : public HostTest
{
protected:
    static void SetUpTestSuite() { latencies = inProcessLatencies(); }

    void SetUp() override
    {
        plugin = loadPlugin (kind());
        ASSERT_NE (plugin.instance, nullptr);
        oversampling = pluginParameters (kind(), *plugin.instance)[11];
    }

    // The host learns the latency from the plug-in at its own pace: VST3 through a restart
    // request handled on the message thread, LV2 from the latency port after a processed block.
    bool hostSeesLatency (int expected)
    {
        return runMessagesUntil ([&] { return plugin->getLatencySamples() == expected; });
    }

    // A change made on the audio thread reaches the host from the plug-in's message thread,
    // so the host learns it while it goes on processing, as a playing host does.
    bool hostSeesLatencyWhilePlaying (int expected)
    {
        return runMessagesUntil ([&] {
            processSilence (*plugin.instance, 512);
            return plugin->getLatencySamples() == expected;
        });
    }

    static inline std::array<int, 3> latencies {};
    HostedPlugin plugin;
    juce::AudioProcessorParameter* oversampling = nullptr;
};
}

TEST_P (HostLatency, HostSeesTheInProcessLatencyOfEachMode)
{
    for (int mode = 0; mode < 3; ++mode)
    {
        SCOPED_TRACE (modes[mode]);
        ASSERT_GE (latencies[(size_t) mode], 0);

        oversampling->setValueNotifyingHost ((float) mode / 2.0f);
        plugin->prepareToPlay (48000.0, 512);
        processSilence (*plugin.instance, 512);

        EXPECT_TRUE (hostSeesLatencyWhilePlaying (latencies[(size_t) mode])) << "host sees " << plugin->getLatencySamples();
        plugin->releaseResources();
    }

    // Off is the shortest; with the clean saturation 2x can need a sample more than 4x, where the
    // saturation runs at the stages' own rate.
    EXPECT_LT (latencies[0], latencies[1]);
    EXPECT_LT (latencies[0], latencies[2]);
}

TEST_P (HostLatency, OversamplingChangeWhileProcessingIsReportedToTheHost)
{
    LatencyWatcher watcher;
    plugin->addListener (&watcher);
    plugin->prepareToPlay (48000.0, 512);

    for (int block = 0; block < 4; ++block)
        processSilence (*plugin.instance, 512);

    EXPECT_TRUE (hostSeesLatency (latencies[0])) << "host sees " << plugin->getLatencySamples();
    const auto changesBefore = watcher.latencyChanges.load();

    oversampling->setValueNotifyingHost (1.0f);
    processSilence (*plugin.instance, 512);

    EXPECT_TRUE (hostSeesLatencyWhilePlaying (latencies[2])) << "host sees " << plugin->getLatencySamples();
    EXPECT_TRUE (runMessagesUntil ([&] { return watcher.latencyChanges.load() > changesBefore; }))
        << "the host was not told that the latency changed";

    plugin->removeListener (&watcher);
    plugin->releaseResources();
}

// Oversampling is the instance's, not a preset's: a program chosen from the host's menu at 4x
// plays on at 4x, with 4x's latency, and sets every other parameter.
TEST_P (HostLatency, AProgramKeepsTheOversamplingChoice)
{
    plugin->prepareToPlay (48000.0, 512);
    oversampling->setValueNotifyingHost (1.0f);
    ASSERT_TRUE (hostSeesLatencyWhilePlaying (latencies[2])) << "host sees " << plugin->getLatencySamples();

    std::vector<juce::String> programs;
    for (int i = 0; i < plugin->getNumPrograms(); ++i)
        programs.push_back (plugin->getProgramName (i));
    const auto tapeConsole = (int) (std::find (programs.begin(), programs.end(), "Tape Console") - programs.begin());
    ASSERT_LT (tapeConsole, (int) programs.size());

    // Blocks and messages enough for a change of mode to reach the host, were there one.
    plugin->setCurrentProgram (tapeConsole);
    int rounds = 0;
    runMessagesUntil ([&] {
        processSilence (*plugin.instance, 512);
        return ++rounds == 20;
    });

    EXPECT_EQ (plugin->getLatencySamples(), latencies[2]);
    EXPECT_FLOAT_EQ (oversampling->getValue(), 1.0f);
    plugin->releaseResources();
}

NORVANE_FOR_EACH_FORMAT (HostLatency);
