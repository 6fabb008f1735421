#include "Processing.h"
#include "ToneSpectrum.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace TestSupport;

// How much the processing adds to a steady sine that is neither the tone nor one of its
// harmonics: the rounding noise of the filters, and what distortion folds back. The tables of
// all rows and modes are printed, so a run of these tests is also the measurement
// (ctest -R ToneNoiseFloor -V).
namespace
{
constexpr double hostRate = 48000.0;
constexpr double toneHz = 997.0;
constexpr double toneAmplitude = 0.25118864315095801; // -12 dBFS
constexpr int settleSamples = 48000;
constexpr int analysedSamples = 1 << 16;
constexpr double quietEnoughDb = -120.0;

const char* const modeNames[] = { "Off", "2x", "4x" };

struct Row
{
    const char* name;
    float spectralTilt, presence;
    float warmth = 0.0f, character = 0.0f, transientSoftness = 0.0f, cohesion = 0.0f;
};

// The tilt and presence, every other control neutral.
constexpr Row toneRows[] = {
    { "tilt -100", -100.0f, 0.0f },
    { "tilt -15", -15.0f, 0.0f },
    { "tilt +100", 100.0f, 0.0f },
    { "presence +6", 0.0f, 6.0f },
    { "presence +9.6", 0.0f, 9.6f },
    { "presence -6", 0.0f, -6.0f },
    { "tilt 0, presence 0", 0.0f, 0.0f },
};

// The level-driven stages. Their distortion folds back below the tone at the host rate, so
// their figures fall as the rate rises; rounding in a recursion whose poles sit near z = 1 would
// make them rise again from 2x to 4x.
constexpr Row stageRows[] = {
    { "warmth 50", 0.0f, 0.0f, 50.0f },
    { "warmth 100, type -100", 0.0f, 0.0f, 100.0f, -100.0f },
    { "warmth 100, type +100", 0.0f, 0.0f, 100.0f, 100.0f },
    { "softness +60", 0.0f, 0.0f, 0.0f, 0.0f, 60.0f },
    { "softness -60", 0.0f, 0.0f, 0.0f, 0.0f, -60.0f },
    { "cohesion 50", 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 50.0f },
    { "cohesion 100", 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 100.0f },
};

double measure (const Row& row, int mode)
{
    NorvaneProcessor processor;
    useChannels (processor, 1);
    setParameter (processor, "spectralTilt", row.spectralTilt);
    setParameter (processor, "presence", row.presence);
    setParameter (processor, "warmth", row.warmth);
    setParameter (processor, "character", row.character);
    setParameter (processor, "transientSoftness", row.transientSoftness);
    setParameter (processor, "cohesion", row.cohesion);
    prepareInMode (processor, hostRate, 512, mode);

    juce::AudioBuffer<float> input (1, settleSamples + analysedSamples);
    for (int n = 0; n < input.getNumSamples(); ++n)
        input.setSample (0, n, (float) (toneAmplitude * std::sin (2.0 * M_PI * toneHz * n / hostRate)));

    const auto output = processInBlocks (processor, input, 512);
    return ToneSpectrum::besideTheToneDb (output.getReadPointer (0, settleSamples), analysedSamples, hostRate, toneHz);
}

using Table = std::vector<std::array<double, 3>>;

template <size_t numRows>
Table measureAndPrint (const Row (&rows)[numRows])
{
    Table noiseDb (numRows);
    for (size_t row = 0; row < numRows; ++row)
        for (int mode = 0; mode < 3; ++mode)
            noiseDb[row][(size_t) mode] = measure (rows[row], mode);

    std::printf ("%-24s %8s %8s %8s   (997 Hz at -12 dBFS, noise 20 Hz-20 kHz beside the tone, dB)\n",
                 "setting", modeNames[0], modeNames[1], modeNames[2]);
    for (size_t row = 0; row < numRows; ++row)
        std::printf ("%-24s %8.1f %8.1f %8.1f\n", rows[row].name, noiseDb[row][0], noiseDb[row][1], noiseDb[row][2]);

    return noiseDb;
}
}

TEST (ToneNoiseFloor, TiltAndPresenceStayBelowMinus120DbInEveryMode)
{
    const auto noiseDb = measureAndPrint (toneRows);
    for (size_t row = 0; row < std::size (toneRows); ++row)
        for (int mode = 0; mode < 3; ++mode)
            EXPECT_LE (noiseDb[row][(size_t) mode], quietEnoughDb) << toneRows[row].name << " in mode " << modeNames[mode];
}

TEST (ToneNoiseFloor, LevelDrivenStagesGetNoNoisierFromTwoToFourTimesTheRate)
{
    constexpr double allowanceDb = 1.0;

    const auto noiseDb = measureAndPrint (stageRows);
    for (size_t row = 0; row < std::size (stageRows); ++row)
        EXPECT_LE (noiseDb[row][2], noiseDb[row][1] + allowanceDb) << stageRows[row].name;
}
