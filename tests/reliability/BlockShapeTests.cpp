#include "ReliabilityTestUtils.h"

#include <gtest/gtest.h>

using namespace ReliabilityTest;

namespace
{
constexpr double rate = 48000.0;
constexpr int maximumHostBlock = 8192;

struct Setting
{
    int numChannels;
    int mode;
    Extreme extreme;
};

std::ostream& operator<< (std::ostream& stream, const Setting& s)
{
    return stream << s.numChannels << " channel(s), mode " << s.mode << ", every parameter at its " << nameOf (s.extreme);
}

void configure (NorvaneProcessor& processor, const Setting& s, int preparedBlockSize)
{
    ASSERT_TRUE (useChannels (processor, s.numChannels));
    setEveryParameterTo (processor, s.extreme);
    processor.sessionState.setSwitch (&SessionSwitches::gainMatch, (bool) (true));
    prepareInMode (processor, rate, preparedBlockSize, s.mode);
}

// Processes the input in consecutive blocks whose lengths cycle through `sizes`; an empty
// block, and one with no channels, are sent before every block.
juce::AudioBuffer<float> processInSizes (NorvaneProcessor& processor, const juce::AudioBuffer<float>& input, std::initializer_list<int> sizes)
{
    juce::AudioBuffer<float> output (input);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> noSamples (output.getNumChannels(), 0);
    juce::AudioBuffer<float> noChannels (0, 64);
    auto size = sizes.begin();

    for (int start = 0; start < output.getNumSamples();)
    {
        const auto length = juce::jmin (*size, output.getNumSamples() - start);
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), output.getNumChannels(), start, length);
        processor.processBlock (noSamples, midi);
        processor.processBlock (noChannels, midi);
        processor.processBlock (block, midi);
        start += length;

        if (++size == sizes.end())
            size = sizes.begin();
    }

    return output;
}

class EveryBlockShape : public ::testing::TestWithParam<Setting>
{
};

std::vector<Setting> everySetting()
{
    std::vector<Setting> settings;
    for (const auto numChannels : { 1, 2 })
        for (int mode = 0; mode < 3; ++mode)
            for (const auto extreme : { Extreme::minimum, Extreme::maximum })
                settings.push_back ({ numChannels, mode, extreme });
    return settings;
}
}

// Whatever the block lengths (1 to 8192 samples, with empty and channel-less blocks between
// them) and whatever the prepared size (down to one sample, far below the blocks sent), the
// output is finite and, up to rounding, the same as with blocks of one fixed size.
TEST_P (EveryBlockShape, GivesTheSameFiniteOutput)
{
    const auto s = GetParam();
    const auto input = songMaterial (s.numChannels, 3 * maximumHostBlock, rate);

    NorvaneProcessor reference;
    configure (reference, s, maximumHostBlock);
    const auto expected = processInSizes (reference, input, { maximumHostBlock });
    ASSERT_TRUE (allFinite (expected));
    const auto tolerance = 1.0e-4f * juce::jmax (1.0f, peakOf (expected));

    struct Run
    {
        int preparedSize;
        std::initializer_list<int> sizes;
    };

    const Run runs[] {
        { maximumHostBlock, { 1, 2, 3, 5, 64, 127, 1000, 8192, 4096, 2048, 512, 31 } },
        { 64, { 8192, 1, 100, 64, 65 } },
        { 1, { 1, 7, 300 } },
        { 4096, { 4096 } },
    };

    for (const auto& run : runs)
    {
        NorvaneProcessor processor;
        configure (processor, s, run.preparedSize);
        const auto output = processInSizes (processor, input, run.sizes);

        ASSERT_TRUE (allFinite (output)) << "prepared for " << run.preparedSize;
        EXPECT_LT (maxDifference (output, expected), tolerance) << "prepared for " << run.preparedSize;
    }
}

INSTANTIATE_TEST_SUITE_P (ChannelsModesAndExtremes, EveryBlockShape, ::testing::ValuesIn (everySetting()));

// A host that sends more channels than the layout it chose, or fewer, gets finite output on
// the channels the processor works on; the channels beyond two are left as they came.
TEST (BlockShape, ChannelCountsOtherThanTheLayoutAreSurvived)
{
    NorvaneProcessor processor;
    setEveryParameterTo (processor, Extreme::maximum);
    processor.prepareToPlay (rate, 256);
    juce::MidiBuffer midi;

    auto wide = songMaterial (4, 256, rate);
    const auto untouched = wide;
    processor.processBlock (wide, midi);
    EXPECT_TRUE (allFinite (wide));

    for (int c = 2; c < 4; ++c)
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ (wide.getSample (c, i), untouched.getSample (c, i));

    auto narrow = songMaterial (1, 256, rate);
    processor.processBlock (narrow, midi);
    EXPECT_TRUE (allFinite (narrow));
}
