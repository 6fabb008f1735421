#include "SineProbe.h"
#include "ProcessorProbe.h"

#include <functional>

// The render quality: offline, the processor runs the higher of the playback and render choices;
// in real time it runs the playback choice held back to the render mode's latency, which it
// reports all the time.
using namespace EngineTest;
using namespace SineProbe;

namespace
{
const char* const modeNames[] { "Off", "2x", "4x" };

struct QualityCase
{
    double rate;
    int blockSize;
    int playback;
    int render; // 0 same as playback, 1 2x, 2 4x
};

std::ostream& operator<< (std::ostream& stream, const QualityCase& c)
{
    return stream << c.rate << " Hz, blocks of " << c.blockSize << ", playback " << modeNames[c.playback] << ", render "
                  << (c.render == 0 ? "same" : modeNames[c.render]);
}

const QualityCase qualityCases[] {
    { 48000.0, 512, 0, 2 },
    { 44100.0, 300, 0, 1 },
    { 96000.0, 64, 1, 2 },
    { 48000.0, 1024, 0, 2 },
    { 44100.0, 441, 2, 1 }, // a render choice below playback changes nothing
};

struct Played
{
    juce::AudioBuffer<float> audio;
    int latency = -1;
};

// Warm, compressed, tilted and half dry, gain matched: every path a delay could miss is in use.
void useBusySettings (NorvaneProcessor& processor)
{
    for (const auto& [id, value] : { std::pair { "warmth", 65.0f }, { "character", 30.0f }, { "transientSoftness", 40.0f },
                                     { "spectralTilt", 20.0f }, { "cohesion", 50.0f }, { "stereoFocus", 25.0f }, { "mix", 70.0f } })
        setParameter (processor, id, value);

    processor.sessionState.setSwitch (&SessionSwitches::gainMatch, (bool) (true));
}

using Settings = std::function<void (NorvaneProcessor&)>;

Played play (const juce::AudioBuffer<float>& input, const QualityCase& c, int playback, int render, bool offline,
             const Settings& settings = useBusySettings)
{
    NorvaneProcessor processor;
    settings (processor);
    processor.sessionState.setSwitch (&SessionSwitches::renderOversampling, (int) (render));
    processor.setNonRealtime (offline);
    prepareInMode (processor, c.rate, c.blockSize, playback);
    auto audio = processInBlocks (processor, input, c.blockSize);
    return { std::move (audio), processor.getLatencySamples() };
}

int renderMode (const QualityCase& c) { return juce::jmax (c.playback, c.render); }

class RenderQuality : public ::testing::TestWithParam<QualityCase>
{
protected:
    juce::AudioBuffer<float> material() const { return songMaterial (2, (int) GetParam().rate, GetParam().rate); }
};
}

TEST_P (RenderQuality, AnOfflineRenderIsThePlaybackOfTheRenderMode)
{
    const auto& c = GetParam();
    const auto input = material();

    const auto rendered = play (input, c, c.playback, c.render, true);
    const auto reference = play (input, c, renderMode (c), 0, false);
    const auto playbackLatency = play (input, c, c.playback, 0, false).latency;
    // Held, where the playback mode's latency is the longer, to the latency the host was told.
    const auto hold = juce::jmax (0, playbackLatency - reference.latency);

    EXPECT_EQ (maxDifference (rendered.audio, delayed (reference.audio, hold)), 0.0f) << maxDifference (rendered.audio, delayed (reference.audio, hold));
    EXPECT_EQ (rendered.latency, reference.latency + hold);
}

// The whole output waits, dry path, gain matching and all, so the mix stays as it was. The
// render mode's latency is the longer one, but where the clean saturation adds more at 2x than
// at 4x: then the render at 4x waits for the playback's latency instead.
TEST_P (RenderQuality, RealTimeIsThePlaybackModeHeldToTheRenderModesLatency)
{
    const auto& c = GetParam();
    const auto input = material();

    const auto played = play (input, c, c.playback, c.render, false);
    const auto lighter = play (input, c, c.playback, 0, false);
    const auto heavier = play (input, c, renderMode (c), 0, false);
    const auto reported = juce::jmax (heavier.latency, lighter.latency);
    const auto hold = reported - lighter.latency;

    EXPECT_EQ (played.latency, reported);
    EXPECT_GE (hold, 0);
    EXPECT_EQ (maxDifference (played.audio, delayed (lighter.audio, hold)), 0.0f)
        << maxDifference (played.audio, delayed (lighter.audio, hold)) << " against a hold of " << hold;
}

// A host that bypasses keeps its track in time in either case: the input, delayed by exactly
// the latency it was told.
TEST_P (RenderQuality, TheHostsBypassGivesTheInputDelayedByTheReportedLatency)
{
    const auto& c = GetParam();
    const auto input = material();

    for (const auto offline : { false, true })
    {
        NorvaneProcessor processor;
        useBusySettings (processor);
        processor.sessionState.setSwitch (&SessionSwitches::renderOversampling, (int) (c.render));
        processor.setNonRealtime (offline);
        prepareInMode (processor, c.rate, c.blockSize, c.playback);

        auto output = input;
        juce::MidiBuffer midi;
        for (int start = 0; start < output.getNumSamples(); start += c.blockSize)
        {
            juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, start, juce::jmin (c.blockSize, output.getNumSamples() - start));
            processor.processBlockBypassed (block, midi);
        }

        EXPECT_EQ (maxDifference (output, delayed (input, processor.getLatencySamples())), 0.0f) << (offline ? "offline" : "real time");
    }
}

INSTANTIATE_TEST_SUITE_P (RatesBlocksAndChoices, RenderQuality, ::testing::ValuesIn (qualityCases));

// A host plays, renders offline without preparing again, then plays again. The render starts from
// rest in the render mode, as a fresh instance's would, and playback resumes as it would have
// started; the latency the host was told never changes.
TEST (RenderQualitySwitch, ARenderStartsFromRestAndPlaybackResumesAsBefore)
{
    const QualityCase c { 48000.0, 480, 0, 2 };
    const auto before = songMaterial (2, 24000, c.rate, 3);
    const auto during = songMaterial (2, 48000, c.rate, 5);
    const auto after = songMaterial (2, 24000, c.rate, 9);

    NorvaneProcessor processor;
    useBusySettings (processor);
    processor.sessionState.setSwitch (&SessionSwitches::renderOversampling, (int) (c.render));
    prepareInMode (processor, c.rate, c.blockSize, c.playback);
    const auto latency = processor.getLatencySamples();

    processInBlocks (processor, before, c.blockSize);
    processor.setNonRealtime (true);
    const auto rendered = processInBlocks (processor, during, c.blockSize);
    EXPECT_EQ (ProcessorProbe (processor).runningMode(), 2);
    processor.setNonRealtime (false);
    const auto resumed = processInBlocks (processor, after, c.blockSize);

    EXPECT_EQ (maxDifference (rendered, play (during, c, c.playback, c.render, true).audio), 0.0f);
    EXPECT_EQ (maxDifference (resumed, play (after, c, c.playback, c.render, false).audio), 0.0f);
    EXPECT_EQ (processor.getLatencySamples(), latency);
    EXPECT_EQ (::latencySamples (ProcessorProbe (processor).engine), latency);
}

// With render "same as playback", an offline render is the real-time playback, bit for bit.
TEST (RenderQualitySwitch, SameAsPlaybackChangesNothingOffline)
{
    const auto input = songMaterial (2, 24000, 48000.0);

    for (int mode = 0; mode < 3; ++mode)
    {
        const QualityCase c { 48000.0, 512, mode, 0 };
        const auto offline = play (input, c, mode, 0, true);
        const auto realTime = play (input, c, mode, 0, false);
        EXPECT_EQ (maxDifference (offline.audio, realTime.audio), 0.0f) << modeNames[mode];
        EXPECT_EQ (offline.latency, realTime.latency) << modeNames[mode];
    }
}

// Neutral stages: a partial mix sounds like the full mix at every frequency, whether the
// render mode runs or the held playback mode.
TEST (RenderQualitySwitch, APartialMixHasTheFullMixResponseUpTo20kHzEitherWay)
{
    for (const auto rate : { 44100.0, 96000.0 })
    {
        const QualityCase c { rate, 512, 0, 2 };
        const auto length = (int) rate / 5;

        for (const auto offline : { false, true })
            for (const auto hz : { 100.0, 5000.0, 15000.0, 20000.0 })
            {
                const auto input = sine (2, length + (int) rate / 10, hz, rate, 0.25f);
                const auto mixAt = [&] (float mix)
                { return play (input, c, c.playback, c.render, offline, [mix] (NorvaneProcessor& p) { setParameter (p, "mix", mix); }).audio; };
                const auto full = magnitudeAt (mixAt (100.0f), 0, hz, rate, length);

                for (const auto mix : { 25.0f, 50.0f, 75.0f })
                    EXPECT_NEAR (decibels (magnitudeAt (mixAt (mix), 0, hz, rate, length) / full), 0.0, 0.1)
                        << rate << " Hz rate, " << hz << " Hz at mix " << mix << (offline ? " offline" : " in real time");
            }
    }
}

// The output meter reads what leaves the plug-in: held or not, a steady tone reads the same.
TEST (RenderQualitySwitch, TheMetersReadTheSameWhileHeld)
{
    const QualityCase c { 48000.0, 512, 0, 2 };
    const auto input = sine (2, 48000, 1000.0, c.rate, 0.5f);
    float peaks[2] {}, rms[2] {};

    for (const auto render : { 0, 2 })
    {
        NorvaneProcessor processor;
        useBusySettings (processor);
        processor.sessionState.setSwitch (&SessionSwitches::renderOversampling, (int) (render));
        prepareInMode (processor, c.rate, c.blockSize, c.playback);
        processInBlocks (processor, input, c.blockSize);
        const auto snapshot = readMeters (processor.meters());
        peaks[render / 2] = snapshot.output.peak[0];
        rms[render / 2] = snapshot.output.rms[0];
    }

    EXPECT_NEAR (peaks[1], peaks[0], peaks[0] * 0.001f);
    EXPECT_NEAR (rms[1], rms[0], rms[0] * 0.001f);
}
