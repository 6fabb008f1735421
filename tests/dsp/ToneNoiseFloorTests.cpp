#include "Processing.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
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
// A Kaiser window whose side lobes sit near -190 dB, far below what is measured; its main lobe
// spans about 6.5 bins to either side of a component.
constexpr double kaiserBeta = 20.0;
constexpr int componentHalfWidthBins = 12;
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

using Complex = std::complex<double>;

// In-place radix-2 FFT in double precision, so the analysis adds no noise of its own.
void fft (std::vector<Complex>& data)
{
    const auto n = data.size();
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        auto bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap (data[i], data[j]);
    }

    for (size_t length = 2; length <= n; length <<= 1)
    {
        const auto step = std::polar (1.0, -2.0 * M_PI / (double) length);
        for (size_t start = 0; start < n; start += length)
        {
            Complex w = 1.0;
            for (size_t k = 0; k < length / 2; ++k, w *= step)
            {
                const auto even = data[start + k];
                const auto odd = data[start + k + length / 2] * w;
                data[start + k] = even + odd;
                data[start + k + length / 2] = even - odd;
            }
        }
    }
}

double besselI0 (double x)
{
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 200 && term > 1e-20 * sum; ++k)
    {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
    }
    return sum;
}

bool isToneOrHarmonic (double binHz, double binWidthHz)
{
    const auto harmonic = std::round (binHz / toneHz);
    return harmonic >= 1.0 && std::abs (binHz - harmonic * toneHz) <= componentHalfWidthBins * binWidthHz;
}

// Energy from 20 Hz to 20 kHz that is not the tone or a harmonic, against the whole output, in dB.
double noiseBesideTheToneDb (const float* output)
{
    std::vector<Complex> spectrum (analysedSamples);
    const auto denominator = besselI0 (kaiserBeta);
    for (int n = 0; n < analysedSamples; ++n)
    {
        const auto position = 2.0 * n / (analysedSamples - 1) - 1.0;
        const auto window = besselI0 (kaiserBeta * std::sqrt (1.0 - position * position)) / denominator;
        spectrum[(size_t) n] = window * (double) output[n];
    }
    fft (spectrum);

    const auto binWidthHz = hostRate / analysedSamples;
    double total = 0.0, noise = 0.0;
    for (int bin = 0; bin <= analysedSamples / 2; ++bin)
    {
        const auto energy = std::norm (spectrum[(size_t) bin]);
        total += energy;
        const auto hz = bin * binWidthHz;
        if (hz >= 20.0 && hz <= 20000.0 && ! isToneOrHarmonic (hz, binWidthHz))
            noise += energy;
    }
    return 10.0 * std::log10 (noise / total);
}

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
    return noiseBesideTheToneDb (output.getReadPointer (0, settleSamples));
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
