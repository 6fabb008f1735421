#include "HostedPlugin.h"
#include "ReferenceRender.h"

namespace
{
// Same processor, same blocks, same machine code: only the float rounding of a different
// call path may differ, far below anything audible (-120 dBFS).
constexpr float tolerance = 1.0e-6f;

struct AudioCase
{
    const char* name;
    int numChannels;
    ReferenceSettings settings;
    double sampleRate = 48000.0;
};

const AudioCase audioCases[] = {
    { "Defaults", 2, {} },
    { "VocalSilk", 2, { "Vocal Silk", {} } },
    { "StereoTightenerGainMatchedHalfMix", 2, { "Stereo Tightener", { "inputGain=4.5", "mix=70" }, true } },
    { "DrumCohesionAt2x", 2, { "Drum Cohesion", { "oversampling=2x" } } },
    { "TapeConsoleAt4xGainMatched", 2, { "Tape Console", { "oversampling=4x", "outputGain=-3" }, true } },
    { "BroadcastInOddBlocks", 2, { "Broadcast", { "stereoFocus=-60" }, false, 300 } },
    { "GuitarToneAt44k1And2x", 2, { "Guitar Tone", { "oversampling=2x", "mix=40" }, false, 441 }, 44100.0 },
    { "MonoDefaultPreset", 1, { "Default", { "warmth=80" } } },
    { "MonoAt4xGainMatched", 1, { "Bass Foundation", { "oversampling=4x" }, true, 256 } },
};

void PrintTo (const AudioCase& c, std::ostream* stream) { *stream << c.name; }

// LV2 hosts connect the two stereo ports the bundle declares, so the mono cases are VST3's.
std::vector<std::pair<PluginKind, AudioCase>> casesForEachFormat()
{
    std::vector<std::pair<PluginKind, AudioCase>> cases;

    for (const auto& c : audioCases)
    {
        cases.emplace_back (PluginKind::vst3, c);
        if (c.numChannels == 2)
            cases.emplace_back (PluginKind::lv2, c);
    }

    return cases;
}

class HostAudio : public ::testing::TestWithParam<std::pair<PluginKind, AudioCase>>
{
protected:
    PluginKind kind() const { return GetParam().first; }
    const AudioCase& audioCase() const { return GetParam().second; }
};

std::string caseName (const ::testing::TestParamInfo<std::pair<PluginKind, AudioCase>>& test)
{
    return nameOf (test.param.first) + "_" + test.param.second.name;
}

class HostReopenedSession : public HostTest
{
};
}

// The settings reach the plug-in as a host reopening a session delivers them: as the state
// block the in-process processor saved for them, at the point of the wrapper's lifecycle
// where a restored session arrives.
TEST_P (HostAudio, RenderEqualsTheInProcessRender)
{
    const auto& c = audioCase();
    const auto input = hostTestSignal (c.numChannels, 48000, c.sampleRate);

    const auto reference = renderReference (input, c.sampleRate, asRestoredBy (kind(), c.settings));
    ASSERT_TRUE (reference.error.isEmpty()) << reference.error;
    ASSERT_EQ (reference.audio.getNumSamples(), input.getNumSamples());

    auto plugin = loadPlugin (kind());
    ASSERT_NE (plugin.instance, nullptr);

    ASSERT_TRUE (useChannels (*plugin.instance, c.numChannels));

    restoreProcessorState (kind(), *plugin.instance, reference.state);
    const auto hosted = renderThroughHost (*plugin.instance, input, c.sampleRate, c.settings.blockSize);

    EXPECT_LE (maxDifference (hosted, reference.audio), tolerance);
    EXPECT_TRUE (runMessagesUntil ([&] { return plugin->getLatencySamples() == reference.latency; }))
        << "the host sees a latency of " << plugin->getLatencySamples() << ", the processor reported " << reference.latency;
}

INSTANTIATE_TEST_SUITE_P (Hosted, HostAudio, ::testing::ValuesIn (casesForEachFormat()), caseName);

// A session reopened at 2x with every setting away from its default, after a second of silence
// as an exported song starts: whatever order the wrapper prepares the plug-in and restores the
// session in, the audio equals the renderer's with the settings given before preparation.
TEST_P (HostReopenedSession, EqualsTheRendererWhateverTheRestoreOrder)
{
    constexpr double sampleRate = 48000.0;
    const ReferenceSettings settings { {}, { "inputGain=1.5", "outputGain=-2", "mix=80", "warmth=55", "character=-30",
                                             "transientSoftness=25", "attackSmooth=40", "spectralTilt=15", "presence=-3.2",
                                             "cohesion=45", "stereoFocus=-20", "oversampling=2x" } };
    auto input = hostTestSignal (2, 3 * (int) sampleRate, sampleRate);
    input.clear (0, (int) sampleRate);

    const auto reference = renderReference (input, sampleRate, settings);
    ASSERT_TRUE (reference.error.isEmpty()) << reference.error;

    auto plugin = loadPlugin (kind(), sampleRate, settings.blockSize);
    ASSERT_NE (plugin.instance, nullptr);
    restoreProcessorState (kind(), *plugin.instance, reference.state);
    const auto hosted = renderThroughHost (*plugin.instance, input, sampleRate, settings.blockSize);

    EXPECT_LT (nullDepthDecibels (hosted, reference.audio), -120.0);
}

NORVANE_FOR_EACH_FORMAT (HostReopenedSession);
