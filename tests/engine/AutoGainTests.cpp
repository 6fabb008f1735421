#include "EngineTestUtils.h"
#include "ProcessorProbe.h"

using namespace EngineTest;

namespace
{
constexpr double rate = 8000.0;
constexpr int blockSize = 500;

// Drives gain matching alone: the reference holds the chain's input, the block the chain's
// output, with the given gain and polarity between them.
struct AutoGainRig
{
    GainMatching matching;
    juce::Random random { 99 };

    AutoGainRig() { prepare (matching, rate); }

    void run (double seconds, float inputAmplitude, float chainGain, bool oppositePhase = false)
    {
        juce::AudioBuffer<float> reference (2, blockSize), block (2, blockSize);
        const auto blocks = (int) (seconds * rate / blockSize);

        for (int b = 0; b < blocks; ++b)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                const auto x = inputAmplitude * (random.nextFloat() * 2.0f - 1.0f);
                const auto right = oppositePhase ? -x : x;
                reference.setSample (0, i, x);
                reference.setSample (1, i, right);
                block.setSample (0, i, chainGain * x);
                block.setSample (1, i, chainGain * right);
            }

            applyGainMatching (matching, reference.getArrayOfReadPointers(), block.getArrayOfWritePointers(), 2, blockSize);
        }
    }
};

double decibels (double gain) { return 20.0 * std::log10 (gain); }
}

TEST (AutoGain, PreparationSizesFourSecondRingsAndResets)
{
    GainMatching matching;
    prepare (matching, 44100.0);

    EXPECT_EQ (matching.autoGainWindowLength, 176400u);
    EXPECT_EQ (matching.autoGainInputPowers.size(), 176400u);
    EXPECT_EQ (matching.autoGainOutputPowers.size(), 176400u);
    EXPECT_EQ (matching.autoGainIndex, 0u);
    EXPECT_EQ (matching.autoGainValue, 1.0);
    EXPECT_DOUBLE_EQ (matching.autoGainCoeff, std::exp (-1.0 / (2.0 * 44100.0)));
}

TEST (AutoGain, ChainRaisingSixDecibelsSettlesAtHalf)
{
    AutoGainRig rig;
    rig.run (4.0 + 12.0, 0.2f, 2.0f);
    EXPECT_NEAR (rig.matching.autoGainValue, 0.5, 0.005);
}

TEST (AutoGain, GainGlidesWithATwoSecondTimeConstant)
{
    AutoGainRig rig;
    rig.run (4.0, 0.2f, 2.0f);
    const auto atFullWindow = rig.matching.autoGainValue;
    rig.run (2.0, 0.2f, 2.0f);

    // From a full window on, the target is constant at 0.5: one time constant closes 63 %.
    const auto expected = 0.5 + (atFullWindow - 0.5) * std::exp (-1.0);
    EXPECT_NEAR (rig.matching.autoGainValue, expected, 0.01);
}

TEST (AutoGain, CorrectionStopsAtTwelveDecibels)
{
    AutoGainRig cut, boost;
    cut.run (4.0 + 20.0, 0.05f, 10.0f);
    boost.run (4.0 + 20.0, 0.5f, 0.1f);

    EXPECT_NEAR (decibels (cut.matching.autoGainValue), -12.0, 0.05);
    EXPECT_NEAR (decibels (boost.matching.autoGainValue), 12.0, 0.05);
}

TEST (AutoGain, SilenceAndOppositePhaseGlideBackToUnity)
{
    for (const auto oppositePhase : { false, true })
    {
        AutoGainRig rig;
        rig.run (16.0, 0.2f, 2.0f);
        ASSERT_NEAR (rig.matching.autoGainValue, 0.5, 0.01);

        if (oppositePhase)
            rig.run (14.0, 0.2f, 2.0f, true);
        else
            rig.run (14.0, 0.0f, 2.0f);

        EXPECT_NEAR (rig.matching.autoGainValue, 1.0, 0.01) << (oppositePhase ? "opposite phase" : "silence");
    }
}

// Levels at or below -80 dBFS (RMS 0.0001) on either side count as silence: the gain heads for
// unity instead of correcting. Uniform noise of amplitude A has an RMS of A / sqrt 3.
TEST (AutoGain, LevelsBelowEightyDecibelsBelowFullScaleLeaveTheGainAtUnity)
{
    struct Case
    {
        float inputRms, chainGain;
        double settledGain;
    };

    const Case cases[] = {
        { 1.5e-4f, 2.0f, 0.5 },  // both sides above the floor: corrected
        { 0.5e-4f, 2.0f, 1.0 },  // input below the floor
        { 3.0e-4f, 0.25f, 1.0 }, // output below the floor
        { 3.0e-4f, 0.5f, 2.0 },  // output just above it: corrected
    };

    for (const auto& c : cases)
    {
        AutoGainRig rig;
        rig.run (16.0, c.inputRms * std::sqrt (3.0f), c.chainGain);
        EXPECT_NEAR (rig.matching.autoGainValue, c.settledGain, 0.02 * c.settledGain)
            << "input RMS " << c.inputRms << ", chain gain " << c.chainGain;
    }
}

// Minutes of loud material must not leave a residue in the running sums that would distort
// the measurement of a quiet passage afterwards.
TEST (AutoGain, QuietPassageAfterLoudMaterialIsMeasuredAccurately)
{
    AutoGainRig rig;
    rig.run (180.0, 0.9f, 1.0f);
    rig.run (6.0, 0.001f, 2.0f);

    auto& p = rig.matching;
    double inputPower = 0.0, outputPower = 0.0;
    for (size_t i = 0; i < p.autoGainWindowLength; ++i)
    {
        inputPower += p.autoGainInputPowers[i];
        outputPower += p.autoGainOutputPowers[i];
    }

    EXPECT_NEAR (decibels (std::sqrt (std::max (p.autoGainInputSum, 0.0) / inputPower)), 0.0, 0.1);
    EXPECT_NEAR (decibels (std::sqrt (std::max (p.autoGainOutputSum, 0.0) / outputPower)), 0.0, 0.1);

    rig.run (20.0, 0.001f, 2.0f);
    EXPECT_NEAR (decibels (p.autoGainValue), -6.02, 0.1);
}

TEST (AutoGain, SwitchedOffLeavesOutputAndStateUntouchedAndResumes)
{
    NorvaneProcessor processor;
    setParameter (processor, "warmth", 80.0f);
    processor.prepareToPlay (rate, blockSize);
    processor.sessionState.setSwitch (&SessionSwitches::gainMatch, (bool) (true));
    auto& matching = ProcessorProbe (processor).gainMatching();

    const auto input = testSignal (2, (int) rate * 6, rate);
    processInBlocks (processor, input, blockSize);
    const auto valueAtSwitchOff = matching.autoGainValue;
    const auto indexAtSwitchOff = matching.autoGainIndex;
    EXPECT_NE (valueAtSwitchOff, 1.0);

    processor.sessionState.setSwitch (&SessionSwitches::gainMatch, (bool) (false));
    NorvaneProcessor reference;
    setParameter (reference, "warmth", 80.0f);
    reference.prepareToPlay (rate, blockSize);
    processInBlocks (reference, input, blockSize);

    // Gain matching only ever reaches the output stages through the DC blocker's memory.
    ProcessorProbe (processor).dcBlocker() = ProcessorProbe (reference).dcBlocker();

    const auto tail = testSignal (2, 4000, rate);
    const auto switchedOff = processInBlocks (processor, tail, blockSize);
    const auto neverOn = processInBlocks (reference, tail, blockSize);

    EXPECT_EQ (matching.autoGainValue, valueAtSwitchOff);
    EXPECT_EQ (matching.autoGainIndex, indexAtSwitchOff);
    EXPECT_EQ (maxDifference (switchedOff, neverOn), 0.0f) << "off is bit-identical to a chain without the step";

    processor.sessionState.setSwitch (&SessionSwitches::gainMatch, (bool) (true));
    processInBlocks (processor, tail, blockSize);
    EXPECT_EQ (matching.autoGainIndex, (indexAtSwitchOff + 4000) % matching.autoGainWindowLength);
}
