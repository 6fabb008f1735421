#include "EngineTestUtils.h"

#include <cmath>

using namespace EngineTest;

// Every factory preset on program material, on every platform (the fingerprints hold for one
// platform only): the output stays bounded, and the gain matching brings its level back to the
// input's.
namespace
{
constexpr double rate = 48000.0;

// The level the gain matching compares: the RMS of the channel mean.
double midRmsDecibels (const juce::AudioBuffer<float>& buffer, int start, int numSamples)
{
    double sum = 0.0;
    for (int i = start; i < start + numSamples; ++i)
    {
        const auto mid = 0.5 * ((double) buffer.getSample (0, i) + buffer.getSample (1, i));
        sum += mid * mid;
    }

    return 10.0 * std::log10 (sum / numSamples);
}

class FactoryPresetLevel : public ::testing::TestWithParam<FactoryPreset>
{
};

TEST_P (FactoryPresetLevel, GainMatchingReturnsTheOutputToTheInputLevel)
{
    // The matching measures the output before the DC blocker that follows it: material with
    // little below the blocker's corner keeps that blocker from moving the level.
    auto input = beatMaterial (2, 20 * (int) rate, rate, 0.1);
    for (int pass = 0; pass < 3; ++pass)
        dcBlock (input, rate);

    const auto window = 4 * (int) rate, windowStart = input.getNumSamples() - window;
    const auto inputLevel = midRmsDecibels (input, windowStart, window);

    for (const auto matched : { false, true })
    {
        NorvaneProcessor processor;
        applySettings (processor.apvts, settingsOf (GetParam()));
        processor.sessionState.setSwitch (&SessionSwitches::gainMatch, (bool) (matched));
        processor.prepareToPlay (rate, 512);
        const auto output = processInBlocks (processor, input, 512);

        EXPECT_LT (output.getMagnitude (0, output.getNumSamples()), 1.0f) << (matched ? "gain matched" : "as set");

        // The blocker still takes the slow offsets that the asymmetric saturation adds to drum
        // hits: a few tenths of a decibel.
        if (matched)
        {
            EXPECT_NEAR (midRmsDecibels (output, windowStart, window), inputLevel, 0.5);
        }
    }
}

INSTANTIATE_TEST_SUITE_P (FactoryPresets, FactoryPresetLevel, ::testing::ValuesIn (factoryPresets),
                          [] (const auto& testInfo) { return juce::String (testInfo.param.name).removeCharacters (" ").toStdString(); });
}
