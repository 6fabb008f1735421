#include "HostedPlugin.h"
#include "ReferenceRender.h"

// The bypass a VST3 host offers keeps a bypassed track in time: past the short fade in, the
// output is the input delayed by exactly the latency the host compensates.
namespace
{
class HostBypass : public ::testing::TestWithParam<int>
{
};
}

TEST_P (HostBypass, GivesTheInputShiftedByTheReportedLatency)
{
    const auto mode = GetParam();
    auto plugin = loadPlugin (PluginKind::vst3);
    ASSERT_NE (plugin.instance, nullptr);

    auto* bypass = plugin->getBypassParameter();
    ASSERT_NE (bypass, nullptr) << "the VST3 wrapper offers the host a bypass";

    pluginParameters (PluginKind::vst3, *plugin.instance)[11]->setValueNotifyingHost ((float) mode / 2.0f);
    pluginParameters (PluginKind::vst3, *plugin.instance)[3]->setValueNotifyingHost (0.6f);
    bypass->setValueNotifyingHost (1.0f);

    const auto input = hostTestSignal (2, 24000, 48000.0);
    const auto output = renderThroughHost (*plugin.instance, input, 48000.0, 512);
    const juce::String modeNames[] { "Off", "2x", "4x" };
    const auto reference = renderReference (hostTestSignal (2, 256, 48000.0), 48000.0, { {}, { "oversampling=" + modeNames[mode] } });
    const auto latency = reference.latency;
    EXPECT_TRUE (runMessagesUntil ([&] { return plugin->getLatencySamples() == latency; })) << "host sees " << plugin->getLatencySamples();

    // From the very first sample: a session that opens bypassed plays none of the processed
    // signal, not even through the fade a later toggle takes.
    float worst = 0.0f;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < input.getNumSamples(); ++i)
            worst = juce::jmax (worst, std::abs (output.getSample (c, i) - (i >= latency ? input.getSample (c, i - latency) : 0.0f)));

    EXPECT_EQ (worst, 0.0f) << "latency " << latency;
}

INSTANTIATE_TEST_SUITE_P (Hosted, HostBypass, ::testing::Values (0, 1, 2),
                          [] (const auto& testInfo) { return std::string (testInfo.param == 0 ? "Off" : (testInfo.param == 1 ? "2x" : "4x")); });
