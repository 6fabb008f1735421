#include "EngineTestUtils.h"
#include "settings/ParameterLayout.h"
#include "ProcessorProbe.h"
#include "SineProbe.h"

#include <limits>
#include <vector>

using namespace EngineTest;
using SineProbe::decibels;

namespace
{
namespace IDs = ParameterLayout::IDs;

constexpr double toneHz = 997.0;
const auto minusSixDb = (float) std::pow (10.0, -6.0 / 20.0);

double readDb (const std::atomic<float>& value)
{
    return decibels (value.load());
}

// A processor that passes its input through unchanged in level (all dry), so that the output
// meter reads the same signal as the input meter.
void prepareDry (NorvaneProcessor& processor, int numChannels, double rate, int blockSize)
{
    ASSERT_TRUE (useChannels (processor, numChannels));
    setParameter (processor, IDs::mix, 0.0f);
    processor.prepareToPlay (rate, blockSize);
}

void processTone (NorvaneProcessor& processor, int numChannels, double rate, int blockSize, float amplitude, double seconds)
{
    processInBlocks (processor, SineProbe::sine (numChannels, (int) (seconds * rate), toneHz, rate, amplitude), blockSize);
}

void processSilence (NorvaneProcessor& processor, int numChannels, double rate, int blockSize, double seconds)
{
    juce::AudioBuffer<float> silence (numChannels, (int) (seconds * rate));
    silence.clear();
    processInBlocks (processor, silence, blockSize);
}

struct LevelCase
{
    double rate;
    int blockSize;
    int numChannels;
};

std::ostream& operator<< (std::ostream& stream, const LevelCase& c)
{
    return stream << c.rate << " Hz, blocks of " << c.blockSize << ", " << c.numChannels << " channel(s)";
}

class MeterLevels : public ::testing::TestWithParam<LevelCase>
{
};

// Every level meter empty, and neither the warmth stage nor the cohesion engine taking gain.
void expectMetersReadSilence (const MeterSnapshot& snapshot)
{
    for (const auto& levels : { snapshot.input, snapshot.output })
        for (size_t ch = 0; ch < 2; ++ch)
        {
            EXPECT_EQ (levels.peak[ch], 0.0f);
            EXPECT_EQ (levels.heldPeak[ch], 0.0f);
            EXPECT_EQ (levels.rms[ch], 0.0f);
        }
    EXPECT_EQ (snapshot.warmthGain, 1.0f);
    EXPECT_EQ (snapshot.cohesionGain, 1.0f);
}
} // namespace

// A sine at -6 dBFS peaks at -6 dB and has an RMS 3.01 dB lower, in and out.
TEST_P (MeterLevels, SineReadsItsPeakAndRms)
{
    const auto c = GetParam();
    NorvaneProcessor processor;
    prepareDry (processor, c.numChannels, c.rate, c.blockSize);
    processTone (processor, c.numChannels, c.rate, c.blockSize, minusSixDb, 2.0);

    for (const auto* readings : { &processor.meters().input, &processor.meters().output })
    {
        EXPECT_EQ (readings->numChannels.load(), c.numChannels);
        for (size_t ch = 0; ch < (size_t) c.numChannels; ++ch)
        {
            EXPECT_NEAR (readDb (readings->peak[ch]), -6.0, 0.1) << "channel " << ch;
            EXPECT_NEAR (readDb (readings->heldPeak[ch]), -6.0, 0.1) << "channel " << ch;
            EXPECT_NEAR (readDb (readings->rms[ch]), -9.0, 0.1) << "channel " << ch;
        }
        EXPECT_FALSE (readings->clipped.load());
    }
}

INSTANTIATE_TEST_SUITE_P (RatesAndBlockSizes, MeterLevels,
                          ::testing::Values (LevelCase { 44100.0, 32, 2 }, LevelCase { 44100.0, 512, 2 }, LevelCase { 44100.0, 4096, 2 },
                                             LevelCase { 96000.0, 32, 2 }, LevelCase { 96000.0, 512, 2 }, LevelCase { 96000.0, 4096, 2 },
                                             LevelCase { 44100.0, 256, 1 }));

// The input's clip mark lights when a sample reaches full scale, either way, and stays lit
// until the reader acknowledges it.
TEST (MeterClip, FullScaleSampleLightsTheMarkUntilAcknowledged)
{
    struct Case
    {
        float sample;
        bool lights;
    };

    for (const auto c : { Case { 0.999f, false }, Case { 1.0f, true }, Case { -1.0f, true } })
    {
        NorvaneProcessor processor;
        prepareDry (processor, 2, 44100.0, 256);
        auto signal = SineProbe::sine (2, 4410, toneHz, 44100.0, 0.25f);
        signal.setSample (1, 1000, c.sample);
        processInBlocks (processor, signal, 256);

        const auto& input = processor.meters().input;
        EXPECT_EQ (input.clipped.load(), c.lights) << c.sample;

        processTone (processor, 2, 44100.0, 256, 0.25f, 0.1);
        EXPECT_EQ (input.clipped.load(), c.lights) << c.sample << " after clean audio";

        acknowledgeClip (input);
        processTone (processor, 2, 44100.0, 256, 0.25f, 0.1);
        EXPECT_FALSE (input.clipped.load()) << c.sample << " once acknowledged";
    }
}

// The output's mark shows what leaves the plug-in: here the output gain drives a clean tone over.
TEST (MeterClip, OutputGainOverFullScaleLightsOnlyTheOutputMark)
{
    NorvaneProcessor processor;
    setParameter (processor, IDs::outputGain, 6.0f);
    prepareDry (processor, 2, 44100.0, 256);
    processTone (processor, 2, 44100.0, 256, 0.7f, 0.5);

    EXPECT_FALSE (processor.meters().input.clipped.load());
    EXPECT_TRUE (processor.meters().output.clipped.load());
}

TEST (MeterSilence, ReadsEmptyFromTheStart)
{
    NorvaneProcessor processor;
    processor.prepareToPlay (44100.0, 512);
    processSilence (processor, 2, 44100.0, 512, 1.0);

    const auto snapshot = readMeters (processor.meters());
    expectMetersReadSilence (snapshot);
    EXPECT_FALSE (snapshot.input.clipped);
    EXPECT_FALSE (snapshot.output.clipped);
}

// After the hold, the peaks fall at 24 dB/s and the RMS with its 300 ms time constant: a few
// seconds of silence take every level below the meters' -60 dB floor.
TEST (MeterSilence, EmptiesAfterALoudPassage)
{
    NorvaneProcessor processor;
    prepareDry (processor, 2, 44100.0, 512);
    processTone (processor, 2, 44100.0, 512, 0.9f, 1.0);
    processSilence (processor, 2, 44100.0, 512, 5.0);

    for (const auto* readings : { &processor.meters().input, &processor.meters().output })
        for (size_t ch = 0; ch < 2; ++ch)
        {
            EXPECT_LT (readDb (readings->peak[ch]), -60.0);
            EXPECT_LT (readDb (readings->heldPeak[ch]), -60.0);
            EXPECT_LT (readDb (readings->rms[ch]), -60.0);
        }
}

// Audio that stops (a host releasing the processor, the Standalone's device going away) leaves
// no blocks to let the meters fall: they read silence at once, the clip mark still lit.
TEST (MeterSilence, EmptiesWhenTheProcessorIsReleased)
{
    NorvaneProcessor processor;
    prepareDry (processor, 2, 44100.0, 512);
    setParameter (processor, IDs::warmth, 100.0f);
    processTone (processor, 2, 44100.0, 512, 1.2f, 0.5);

    const auto playing = readMeters (processor.meters());
    ASSERT_GT (playing.input.rms[0], 0.5f);
    ASSERT_TRUE (playing.input.clipped);

    processor.releaseResources();

    const auto released = readMeters (processor.meters());
    expectMetersReadSilence (released);
    EXPECT_EQ (released.gainMatchingGain, 1.0f);
    EXPECT_TRUE (released.input.clipped) << "a clip mark waits until it is seen";
}

// The ballistics against their closed forms: a 0 dB burst, then silence.
TEST (LevelMeterBallistics, HoldThenReleaseAndRmsTimeConstant)
{
    constexpr double rate = 48000.0;
    constexpr int block = 480; // 10 ms
    LevelMeter meter;
    LevelReadings readings;
    prepare (meter, rate);

    std::vector<float> samples ((size_t) block);
    const float* channels[] { samples.data() };
    const auto run = [&] (float value, int blocks)
    {
        std::fill (samples.begin(), samples.end(), value);
        for (int b = 0; b < blocks; ++b)
            measureBlock (meter, readings, channels, 1, block);
    };

    run (0.5f, 30); // 300 ms of a constant at -6 dB: one time constant of the RMS
    EXPECT_NEAR (decibels (readings.rms[0].load()), decibels (0.5 * std::sqrt (1.0 - std::exp (-1.0))), 0.05);

    run (0.0f, 100); // one second later: the peak has fallen 24 dB, the held peak waits
    EXPECT_NEAR (decibels (readings.peak[0].load()), -6.02 - 24.0, 0.1);
    EXPECT_NEAR (decibels (readings.heldPeak[0].load()), -6.02, 0.01);

    run (0.0f, 60); // 0.1 s past the hold the held peak falls at the same rate
    EXPECT_NEAR (decibels (readings.heldPeak[0].load()), -6.02 - 24.0 * 0.1, 0.3);
    EXPECT_NEAR (decibels (readings.peak[0].load()), -6.02 - 24.0 * 1.6, 0.1);
}

namespace
{
void expectReadingMatchesState (float reading, float stageGain, const std::string& what)
{
    EXPECT_NEAR (decibels (reading), decibels (stageGain), 0.1) << what;
}

double rmsDecibels (const juce::AudioBuffer<float>& buffer, int start)
{
    double sum = 0.0;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = start; i < buffer.getNumSamples(); ++i)
            sum += juce::square ((double) buffer.getSample (c, i));

    return 10.0 * std::log10 (sum / (buffer.getNumChannels() * (buffer.getNumSamples() - start)));
}

// Only the two compressors set, prepared at 44.1 kHz, and a steady tone played through.
void playToneThrough (NorvaneProcessor& processor, float warmth, float cohesion, float amplitude, double seconds)
{
    setParameter (processor, IDs::warmth, warmth);
    setParameter (processor, IDs::cohesion, cohesion);
    processor.prepareToPlay (44100.0, 512);
    processTone (processor, 2, 44100.0, 512, amplitude, seconds);
}

// The level change a lone warmth stage makes to a steady tone, in dB, measured once it settled.
double measuredLevelChange (WarmthCompressor& stage, float warmth, float amplitude, double rate)
{
    updateControls (stage, warmth, 0.0f);
    prepare (stage, rate);
    startAtTargets (stage);

    const auto input = SineProbe::sine (2, (int) (2.0 * rate), toneHz, rate, amplitude);
    auto output = input;
    stage.process (output.getWritePointer (0), output.getWritePointer (1), output.getNumSamples());

    const auto settled = (int) (1.5 * rate);
    return rmsDecibels (output, settled) - rmsDecibels (input, settled);
}
} // namespace

// The warmth reading is the reduction the stage makes to what comes out, below, inside and above
// its knee: where the saturation makes a quiet tone louder, it reads no reduction.
TEST (MeterGainReduction, WarmthCompressorAtThreeLevels)
{
    for (const auto levelDb : { -36.0f, -18.0f, -3.0f })
    {
        const auto amplitude = (float) std::pow (10.0, levelDb / 20.0);
        NorvaneProcessor processor;
        playToneThrough (processor, 100.0f, 0.0f, amplitude, 2.0);

        WarmthCompressor lone;
        const auto change = measuredLevelChange (lone, 100.0f, amplitude, 44100.0);
        const auto what = std::to_string (levelDb) + " dBFS";
        EXPECT_NEAR (readDb (processor.meters().warmthGain), std::min (change, 0.0), 0.5) << what;
        EXPECT_LE (processor.meters().warmthGain.load(), 1.0f) << what;
    }
}

// At warmth 0 the cohesion engine alone compresses; its reading is its deepest band gain.
TEST (MeterGainReduction, CohesionEngineShowsItsLargestBandReduction)
{
    NorvaneProcessor processor;
    playToneThrough (processor, 0.0f, 100.0f, minusSixDb, 2.0);

    ProcessorProbe probe (processor);
    const auto& stage = probe.cohesionEngine();
    const auto deepest = std::min ({ stage.lowBandGain, stage.midBandGain, stage.highBandGain });
    const auto reading = processor.meters().cohesionGain.load();

    expectReadingMatchesState (reading, deepest, "cohesion");
    EXPECT_LT (decibels (reading), -1.0);
    EXPECT_EQ (processor.meters().warmthGain.load(), 1.0f);
}

// The correction reads the gain matching's own gain, and says whether gain matching is on.
TEST (MeterGainMatching, ReadsTheCorrectionWhileOn)
{
    for (const auto on : { true, false })
    {
        NorvaneProcessor processor;
        setParameter (processor, IDs::warmth, 100.0f);
        processor.sessionState.setSwitch (&SessionSwitches::gainMatch, (bool) (on));
        processor.prepareToPlay (44100.0, 512);
        processTone (processor, 2, 44100.0, 512, minusSixDb, 3.0);

        const auto& meters = processor.meters();
        EXPECT_EQ (meters.gainMatchingOn.load(), on);
        ProcessorProbe probe (processor);
        expectReadingMatchesState (meters.gainMatchingGain.load(), (float) probe.gainMatching().autoGainValue, "matching");

        if (on)
        {
            EXPECT_GT (std::abs (decibels (meters.gainMatchingGain.load())), 0.5);
        }
    }
}

// A block carrying a NaN or an infinity lights the clip mark and leaves the readings as they
// were, so that they follow the clean audio after it.
TEST (LevelMeterBallistics, NonFiniteBlockOnlyLightsTheClipMark)
{
    for (const auto bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        LevelMeter meter;
        LevelReadings readings;
        prepare (meter, 48000.0);

        std::vector<float> samples (64, 0.25f);
        const float* channels[] { samples.data() };
        measureBlock (meter, readings, channels, 1, 64);

        samples[10] = bad;
        measureBlock (meter, readings, channels, 1, 64);
        EXPECT_TRUE (readings.clipped.load()) << bad;
        EXPECT_EQ (readings.peak[0].load(), 0.25f) << bad;
        EXPECT_TRUE (std::isfinite (readings.rms[0].load())) << bad;

        samples[10] = 0.5f;
        measureBlock (meter, readings, channels, 1, 64);
        EXPECT_EQ (readings.peak[0].load(), 0.5f) << bad;
        EXPECT_EQ (readings.heldPeak[0].load(), 0.5f) << bad;
    }
}

// The warmth reading is the level change the listener hears from the stage: at a small amount
// the wet blend lets little of the compressor's own gain through.
TEST (MeterGainReduction, WarmthReadingIsTheLevelChangeTheStageMakes)
{
    constexpr double rate = 44100.0;

    for (const auto warmth : { 3.0f, 25.0f, 100.0f })
    {
        WarmthCompressor stage;
        const auto heard = measuredLevelChange (stage, warmth, minusSixDb, rate);
        EXPECT_NEAR (decibels (audibleGain (stage)), heard, 1.0) << "warmth " << warmth;
    }
}

// A stage turned down to idle keeps its last gain, but compresses nothing: it reads no reduction.
TEST (MeterGainReduction, IdleWarmthReadsNoReduction)
{
    NorvaneProcessor processor;
    playToneThrough (processor, 55.0f, 0.0f, minusSixDb, 1.0);
    ASSERT_LT (readDb (processor.meters().warmthGain), -1.0);

    setParameter (processor, IDs::warmth, 0.0f);
    processTone (processor, 2, 44100.0, 512, minusSixDb, 1.0);

    EXPECT_EQ (processor.meters().warmthGain.load(), 1.0f);
}
