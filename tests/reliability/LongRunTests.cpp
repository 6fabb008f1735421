// An hour of program material at 48 kHz with 4x oversampling and gain matching on, every
// parameter automated at random every block. NORVANE_LONG_RUN_SECONDS shortens or lengthens it.

#include "ReliabilityTestUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include "ProcessorProbe.h"

using namespace ReliabilityTest;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

double runSeconds()
{
    const auto* text = std::getenv ("NORVANE_LONG_RUN_SECONDS");
    return text != nullptr ? std::atof (text) : 3600.0;
}
}

TEST (LongRun, AnHourOfAutomatedMaterialStaysFiniteBoundedAndMatchedWithinTwelveDecibels)
{
    NorvaneProcessor processor;
    processor.sessionState.setSwitch (&SessionSwitches::gainMatch, (bool) (true));
    prepareInMode (processor, rate, blockSize, 2);

    SongMaterial material (rate, 17);
    juce::Random random (23);
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;

    const auto lowestGain = std::pow (10.0, -0.6);
    const auto highestGain = std::pow (10.0, 0.6);
    auto smallestGain = 1.0, largestGain = 1.0;
    const auto numBlocks = (juce::int64) (runSeconds() * rate / blockSize);

    for (juce::int64 n = 0; n < numBlocks; ++n)
    {
        material.fill (block);
        automateEveryParameter (processor, random);
        processor.processBlock (block, midi);

        ASSERT_TRUE (allFinite (block)) << "block " << n;
        ASSERT_LT (peakOf (block), outputBound) << "block " << n;

        const auto gain = ProcessorProbe (processor).gainMatching().autoGainValue;
        ASSERT_GE (gain, lowestGain * (1.0 - 1.0e-9)) << "block " << n;
        ASSERT_LE (gain, highestGain * (1.0 + 1.0e-9)) << "block " << n;
        smallestGain = juce::jmin (smallestGain, gain);
        largestGain = juce::jmax (largestGain, gain);
    }

    // The gain matching did work over the run, so the bounds above were put to the test.
    EXPECT_GT (largestGain - smallestGain, 0.1);
}
