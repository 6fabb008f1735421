#include "SineProbe.h"

// Under oversampling the dry signal meets the processed one in phase at every frequency, so a
// partial mix of neutral stages sounds like the full mix, with no comb notch near the top.
using namespace EngineTest;
using namespace SineProbe;

namespace
{
juce::AudioBuffer<float> renderNeutral (const juce::AudioBuffer<float>& input, const RateAndMode& c, float mix)
{
    NorvaneProcessor processor;
    setParameter (processor, "mix", mix);
    chooseOversampling (processor, c.mode);
    processor.prepareToPlay (c.rate, 512);
    return processInBlocks (processor, input, 512);
}

class PartialMix : public ::testing::TestWithParam<RateAndMode>
{
};
}

TEST_P (PartialMix, HasTheFullMixResponseUpTo20kHz)
{
    const auto c = GetParam();
    const auto length = (int) c.rate / 5;

    for (const auto hz : { 100.0, 1000.0, 5000.0, 10000.0, 15000.0, 18000.0, 20000.0 })
    {
        const auto input = sine (2, length + (int) c.rate / 10, hz, c.rate, 0.25f);
        const auto full = magnitudeAt (renderNeutral (input, c, 100.0f), 0, hz, c.rate, length);

        for (const auto mix : { 25.0f, 50.0f, 75.0f })
        {
            const auto partial = magnitudeAt (renderNeutral (input, c, mix), 0, hz, c.rate, length);
            EXPECT_NEAR (decibels (partial / full), 0.0, 0.1) << hz << " Hz at mix " << mix;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (RatesAndModes, PartialMix,
                          ::testing::Values (RateAndMode { 44100.0, 1 }, RateAndMode { 44100.0, 2 }, RateAndMode { 48000.0, 1 },
                                             RateAndMode { 48000.0, 2 }, RateAndMode { 96000.0, 1 }, RateAndMode { 96000.0, 2 }));

// Moving the mix while a high tone plays moves nothing: the two paths it blends are the same
// signal in the same phase, so the output stays on the full mix's output throughout.
TEST (PartialMix, MovingTheMixUnderOversamplingLeavesNeutralStagesUntouched)
{
    constexpr double rate = 48000.0;
    const auto input = sine (2, 256 * 180, 15000.0, rate, 0.5f);
    const auto full = renderNeutral (input, { rate, 2 }, 100.0f);

    NorvaneProcessor processor;
    chooseOversampling (processor, 2);
    processor.prepareToPlay (rate, 256);
    auto output = input;
    juce::MidiBuffer midi;

    for (int start = 0, n = 0; start < output.getNumSamples(); start += 256, ++n)
    {
        setParameter (processor, "mix", n % 8 < 4 ? 0.0f : 100.0f);
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, start, 256);
        processor.processBlock (block, midi);
    }

    EXPECT_LT (maxDifference (output, full), 1.0e-3f);
}
