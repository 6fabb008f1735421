#include "ProcessorProbe.h"
#include "SineProbe.h"
#include "ToneSpectrum.h"
#include "presets/FactoryPresets.h"

#include <cstdio>

// The warmth stage's two saturations through the whole processor. The clean one folds back far
// less of what the curve makes above half the rate; where the curve is nearly straight, and in the
// harmonics it makes of a plain tone, it sounds as the classic one does. The tables are printed,
// so a run of the alias test is also the measurement (ctest -R CleanSaturation -V).
using namespace EngineTest;
using namespace SineProbe;

namespace
{
constexpr double hostRate = 48000.0;
constexpr int settleSamples = 24000;
constexpr int analysedSamples = 1 << 16;
const char* const modeNames[] = { "Off", "2x", "4x" };

juce::AudioBuffer<float> throughPreset (const char* preset, int mode, bool clean, const juce::AudioBuffer<float>& input)
{
    NorvaneProcessor processor;
    useChannels (processor, 1);
    applySettings (processor.apvts, settingsOf (*findFactoryPreset (preset)));
    processor.sessionState.setSwitch (&SessionSwitches::cleanSaturation, (bool) (clean));
    prepareInMode (processor, hostRate, 512, mode);
    return processInBlocks (processor, input, 512);
}

double aliasesDb (const char* preset, int mode, bool clean, double toneHz)
{
    const auto input = sine (1, settleSamples + analysedSamples, toneHz, hostRate, 0.5f); // -6 dBFS
    const auto output = throughPreset (preset, mode, clean, input);
    return ToneSpectrum::besideTheToneDb (output.getReadPointer (0, settleSamples), analysedSamples, hostRate, toneHz);
}

struct AliasLimits
{
    double toneHz;
    std::array<double, 3> atMostDb; // Off, 2x, 4x
};

constexpr AliasLimits aliasLimits[] { { 7350.0, { -70.0, -80.0, -90.0 } }, { 10000.0, { -65.0, -75.0, -85.0 } } };
const char* const brightPresets[] { "Default", "Tape Console", "Vocal Silk", "Drum Cohesion", "Broadcast" };
}

// A bright tone at -6 dBFS through the presets with the most warmth: what folds back, against the
// whole output, in every mode, with the classic saturation's figures beside for comparison.
TEST (CleanSaturation, FoldsBackFarLessThanTheClassicOneInEveryMode)
{
    for (const auto& limits : aliasLimits)
    {
        std::printf ("%.0f Hz at -6 dBFS, 48 kHz: aliases in dB, clean (classic)\n%-16s %16s %16s %16s\n", limits.toneHz, "preset", "Off", "2x", "4x");

        for (const auto* preset : brightPresets)
        {
            std::printf ("%-16s", preset);

            for (int mode = 0; mode < 3; ++mode)
            {
                const auto clean = aliasesDb (preset, mode, true, limits.toneHz);
                const auto classic = aliasesDb (preset, mode, false, limits.toneHz);
                std::printf (" %7.1f (%6.1f)", clean, classic);
                EXPECT_LE (clean, limits.atMostDb[(size_t) mode]) << preset << " at " << limits.toneHz << " Hz, " << modeNames[mode];
            }

            std::printf ("\n");
        }
    }
}

// At -40 dBFS the curve is nearly a straight line, so both saturations give the same response,
// at full warmth and at a partial one, where the stage's own input meets the saturated signal: a
// misaligned blend would notch the top.
TEST (CleanSaturation, SoundsAsTheClassicOneWhereTheCurveIsNearlyStraight)
{
    struct Setting
    {
        float warmth, character;
    };

    for (const auto setting : { Setting { 100.0f, -100.0f }, Setting { 100.0f, 100.0f }, Setting { 35.0f, 0.0f } })
        for (int mode = 0; mode < 3; ++mode)
        {
            const auto render = [&] (bool clean, double hz)
            {
                NorvaneProcessor processor;
                useChannels (processor, 1);
                setParameter (processor, "warmth", setting.warmth);
                setParameter (processor, "character", setting.character);
                processor.sessionState.setSwitch (&SessionSwitches::cleanSaturation, (bool) (clean));
                prepareInMode (processor, hostRate, 512, mode);
                const auto input = sine (1, 24000, hz, hostRate, 0.01f); // -40 dBFS
                return magnitudeAt (processInBlocks (processor, input, 512), 0, hz, hostRate, 9600);
            };

            for (const auto hz : { 100.0, 1000.0, 5000.0, 10000.0, 16000.0, 20000.0 })
            {
                const auto difference = decibels (render (true, hz) / render (false, hz));
                EXPECT_NEAR (difference, 0.0, hz <= 16000.0 ? 0.25 : 1.0)
                    << hz << " Hz, warmth " << setting.warmth << ", type " << setting.character << ", " << modeNames[mode];
            }
        }
}

// The harmonics the warmth adds to a plain tone are the classic ones.
TEST (CleanSaturation, MakesTheClassicHarmonicsOfATone)
{
    for (int mode = 0; mode < 3; ++mode)
    {
        const auto input = sine (1, 48000, 1000.0, hostRate, 0.5f);
        const auto clean = throughPreset ("Tape Console", mode, true, input);
        const auto classic = throughPreset ("Tape Console", mode, false, input);

        for (const auto harmonic : { 2.0, 3.0 })
        {
            const auto hz = 1000.0 * harmonic;
            const auto cleanDb = decibels (magnitudeAt (clean, 0, hz, hostRate, 24000) / magnitudeAt (clean, 0, 1000.0, hostRate, 24000));
            const auto classicDb = decibels (magnitudeAt (classic, 0, hz, hostRate, 24000) / magnitudeAt (classic, 0, 1000.0, hostRate, 24000));
            EXPECT_GT (classicDb, -60.0) << "the tone must be driven into the curve";
            EXPECT_NEAR (cleanDb, classicDb, 1.0) << "harmonic " << harmonic << ", " << modeNames[mode];
        }
    }
}

// The clean saturation's delay is reported, the same in every mode's terms, and small.
TEST (CleanSaturation, AddsAFewSamplesOfLatencyAtMost)
{
    for (int mode = 0; mode < 3; ++mode)
    {
        const auto latency = [mode] (bool clean)
        {
            NorvaneProcessor processor;
            processor.sessionState.setSwitch (&SessionSwitches::cleanSaturation, (bool) (clean));
            prepareInMode (processor, hostRate, 512, mode);
            return processor.getLatencySamples();
        };

        EXPECT_GE (latency (true), latency (false)) << modeNames[mode];
        EXPECT_LE (latency (true), latency (false) + 8) << modeNames[mode];
    }
}

// Switching between the saturations while a tone plays fades the output out and back in: no
// step anywhere, though the latency changes, and the new saturation's output after the fade.
TEST (CleanSaturation, SwitchingFadesInsteadOfClicking)
{
    for (const auto toClean : { false, true })
    {
        constexpr int blockSize = 256;
        const auto input = sine (1, 96 * blockSize, 1000.0, hostRate, 0.5f);

        NorvaneProcessor processor;
        useChannels (processor, 1);
        applySettings (processor.apvts, settingsOf (*findFactoryPreset ("Tape Console")));
        processor.sessionState.setSwitch (&SessionSwitches::cleanSaturation, (bool) (! toClean));
        processor.prepareToPlay (hostRate, blockSize);

        auto output = input;
        juce::MidiBuffer midi;
        for (int b = 0; b < 96; ++b)
        {
            if (b == 40)
                processor.session.setSwitch (&SessionSwitches::cleanSaturation, toClean);

            juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 1, b * blockSize, blockSize);
            processor.processBlock (block, midi);
        }

        // A 1 kHz sine at the output's level, before or after, moves by at most 2 pi 1000 / 48000
        // of its peak per sample; a click jumps further.
        const auto* samples = output.getReadPointer (0);
        const auto steadyPeak = juce::jmax (output.getMagnitude (0, 20 * blockSize, 20 * blockSize), output.getMagnitude (0, 76 * blockSize, 20 * blockSize));
        const auto largestStep = 1.1f * steadyPeak * (float) (2.0 * pi * 1000.0 / hostRate);
        for (int i = 30 * blockSize; i < 60 * blockSize; ++i)
            ASSERT_LE (std::abs (samples[i] - samples[i - 1]), largestStep) << "sample " << i << (toClean ? ", to clean" : ", to classic");

        EXPECT_EQ (processor.sessionState.switches().cleanSaturation, toClean);
        EXPECT_EQ (ProcessorProbe (processor).warmthCompressor().clean, toClean);
    }
}
