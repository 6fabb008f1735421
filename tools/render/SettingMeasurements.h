#pragma once

#include "ProcessorSettings.h"

#include <array>
#include <vector>

// What a setting does, measured by running sines through a processor configured as a render
// configures it, at 48 kHz in stereo with both channels alike.
struct SettingMeasurements
{
    juce::String preset;   // as given, or empty
    juce::String settings; // as a render's summary line prints them

    // Gain in dB against frequency, one curve per input level.
    static constexpr std::array<double, 3> responseLevelsDb { -30.0, -18.0, -6.0 };
    std::vector<double> frequencies;
    std::array<std::vector<double>, 3> responseDb;

    // Harmonics 1 to 10 of a 100 Hz sine at -12 dBFS, in dB against the fundamental.
    static constexpr double harmonicsFundamental = 100.0;
    static constexpr double harmonicsLevelDb = -12.0;
    std::array<double, 10> harmonicsDb {};

    // Output level against input level of a 1 kHz sine once the compressors have settled,
    // both as the peak of a sine with the same RMS.
    std::vector<double> inputLevelsDb;
    std::vector<double> outputLevelsDb;
};

constexpr double measuringSampleRate = 48000.0;

juce::Result measureSettings (const ProcessorSettings& settings, SettingMeasurements& measurements);

// The amplitude of the sine at this frequency in the samples, fitted by least squares.
double sineAmplitude (const float* samples, int numSamples, double frequency, double sampleRate);
