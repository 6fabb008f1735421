#include "HostedPlugin.h"
#include "ReferenceRender.h"

// Playback off, render quality 4x, in a host that tells the plug-in it renders offline through the
// framework's flag (VST3's offline process mode, LV2's free-wheeling port): an offline render is
// the renderer's 4x render, and real time the playback held to the 4x latency, which the host
// is told throughout.
namespace
{
constexpr double sampleRate = 48000.0;
constexpr double nullLimitDb = -120.0;

const juce::StringArray busySettings { "warmth=60", "character=25", "transientSoftness=30", "cohesion=40", "mix=75" };

ReferenceSettings withRenderQuality (PluginKind kind, const juce::String& quality, const juce::String& playback = "Off")
{
    auto settings = asRestoredBy (kind, { {}, busySettings });
    settings.settings.add ("oversampling=" + playback);
    settings.renderOversampling = quality;
    return settings;
}

juce::AudioBuffer<float> delayedBy (const juce::AudioBuffer<float>& audio, int samples)
{
    juce::AudioBuffer<float> result (audio.getNumChannels(), audio.getNumSamples());
    result.clear();
    for (int c = 0; c < audio.getNumChannels(); ++c)
        result.copyFrom (c, samples, audio, c, 0, audio.getNumSamples() - samples);
    return result;
}

// Feeds the plug-in block by block without preparing it again, as a host that keeps playing.
juce::AudioBuffer<float> keepProcessing (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input, int blockSize)
{
    auto output = input;
    juce::MidiBuffer midi;

    for (int start = 0; start < output.getNumSamples(); start += blockSize)
    {
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), output.getNumChannels(), start,
                                        juce::jmin (blockSize, output.getNumSamples() - start));
        plugin.processBlock (block, midi);
    }

    return output;
}

class HostRenderQuality : public HostTest
{
protected:
    void SetUp() override
    {
        input = hostTestSignal (2, 48000, sampleRate);
        rendered = renderReference (input, sampleRate, withRenderQuality (kind(), "4x"));
        ASSERT_TRUE (rendered.error.isEmpty()) << rendered.error;
        playedAt4x = renderReference (input, sampleRate, withRenderQuality (kind(), "same", "4x"));
        ASSERT_TRUE (playedAt4x.error.isEmpty()) << playedAt4x.error;
        playedOff = renderReference (input, sampleRate, withRenderQuality (kind(), "same"));
        ASSERT_TRUE (playedOff.error.isEmpty()) << playedOff.error;

        plugin = loadPlugin (kind(), sampleRate, 512);
        ASSERT_NE (plugin.instance, nullptr);
        restoreProcessorState (kind(), *plugin.instance, rendered.state);
    }

    bool hostSeesLatency (int expected)
    {
        return runMessagesUntil ([&] { return plugin->getLatencySamples() == expected; });
    }

    juce::AudioBuffer<float> input;
    ReferenceRender rendered, playedAt4x, playedOff;
    HostedPlugin plugin;
};
}

TEST_P (HostRenderQuality, AnOfflineRenderIsTheRenderersAt4x)
{
    plugin->setNonRealtime (true);
    const auto hosted = renderThroughHost (*plugin.instance, input, sampleRate, 512);

    EXPECT_LT (nullDepthDecibels (hosted, rendered.audio), nullLimitDb);
    EXPECT_LT (nullDepthDecibels (hosted, playedAt4x.audio), nullLimitDb);
    EXPECT_EQ (rendered.latency, playedAt4x.latency);
    EXPECT_TRUE (hostSeesLatency (playedAt4x.latency)) << "the host sees " << plugin->getLatencySamples();
}

TEST_P (HostRenderQuality, RealTimeIsPlaybackOffHeldToThe4xLatency)
{
    plugin->setNonRealtime (false);
    const auto hosted = renderThroughHost (*plugin.instance, input, sampleRate, 512);
    const auto hold = playedAt4x.latency - playedOff.latency;
    ASSERT_GT (hold, 0);

    EXPECT_LT (nullDepthDecibels (hosted, delayedBy (playedOff.audio, hold)), nullLimitDb) << "held by " << hold;
    EXPECT_TRUE (hostSeesLatency (playedAt4x.latency)) << "the host sees " << plugin->getLatencySamples();
}

// A host that plays, then exports without preparing the plug-in again nor asking for its latency:
// the export starts from rest at the 4x sound, and playback afterwards is as before.
TEST_P (HostRenderQuality, AnExportAfterPlayingNeedsNoNewPreparation)
{
    plugin->setRateAndBufferSizeDetails (sampleRate, 512);
    plugin->prepareToPlay (sampleRate, 512);
    keepProcessing (*plugin.instance, hostTestSignal (2, 24000, sampleRate), 512);
    ASSERT_TRUE (hostSeesLatency (playedAt4x.latency)) << "the host sees " << plugin->getLatencySamples();

    plugin->setNonRealtime (true);
    const auto exported = keepProcessing (*plugin.instance, input, 512);
    plugin->setNonRealtime (false);
    const auto playedAgain = keepProcessing (*plugin.instance, input, 512);
    plugin->releaseResources();

    EXPECT_LT (nullDepthDecibels (exported, rendered.audio), nullLimitDb);
    EXPECT_LT (nullDepthDecibels (playedAgain, delayedBy (playedOff.audio, playedAt4x.latency - playedOff.latency)), nullLimitDb);
    EXPECT_EQ (plugin->getLatencySamples(), playedAt4x.latency);
}

// The host saves the session with the render quality in it, and a session reopened from that
// save renders at it again.
TEST_P (HostRenderQuality, AReopenedSessionKeepsTheRenderQuality)
{
    const auto saved = processorStateXmlOf (kind(), *plugin.instance);
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getIntAttribute ("renderOversampling"), 2);

    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary (*saved, state);
    auto reopened = loadPlugin (kind(), sampleRate, 512);
    ASSERT_NE (reopened.instance, nullptr);
    restoreProcessorState (kind(), *reopened.instance, state);
    reopened->setNonRealtime (true);

    EXPECT_LT (nullDepthDecibels (renderThroughHost (*reopened.instance, input, sampleRate, 512), rendered.audio), nullLimitDb);
}

NORVANE_FOR_EACH_FORMAT (HostRenderQuality);
