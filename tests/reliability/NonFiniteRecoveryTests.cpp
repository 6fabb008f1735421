#include "../engine/EngineTestUtils.h"

#include <cmath>
#include <limits>

using namespace EngineTest;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 256;

struct BurstCase
{
    const char* name;
    float value;
    int mode;
    int numChannels;
};

std::ostream& operator<< (std::ostream& stream, const BurstCase& c)
{
    return stream << c.name << ", mode " << c.mode << ", " << c.numChannels << " channel(s)";
}

// Every stage with running state in use, the dry path audible and gain matching on.
void engageEveryState (NorvaneProcessor& processor, const BurstCase& c)
{
    if (c.numChannels == 1)
        useChannels (processor, 1);

    engageEveryStage (processor, StandardStages::strong);
    setParameter (processor, "stereoFocus", -35.0f); // narrowing, where the block-chain tests widen
    setParameter (processor, "mix", 80.0f);
    processor.sessionState.setSwitch (&SessionSwitches::gainMatch, (bool) (true));
    prepareInMode (processor, rate, blockSize, c.mode);
}

// The index from which every sample of every channel is finite.
int firstIndexOfFiniteTail (const juce::AudioBuffer<float>& buffer)
{
    int first = 0;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (c, i)))
                first = juce::jmax (first, i + 1);
    return first;
}

juce::AudioBuffer<float> tailOf (const juce::AudioBuffer<float>& buffer, int start)
{
    juce::AudioBuffer<float> tail (buffer.getNumChannels(), buffer.getNumSamples() - start);
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        tail.copyFrom (c, 0, buffer, c, start, tail.getNumSamples());
    return tail;
}

class NonFiniteBurst : public ::testing::TestWithParam<BurstCase>
{
};
}

// A burst of non-finite samples passes through, and once it has left the chain (one block
// plus the latency later) the output is finite again; once the stages have settled it is
// what a fresh instance gives for the same clean input.
TEST_P (NonFiniteBurst, IsFollowedByTheOutputOfAFreshInstance)
{
    const auto c = GetParam();
    const auto seconds = 20.0;
    const auto clean = testSignal (c.numChannels, (int) (seconds * rate), rate);

    const auto burstStart = (int) (0.5 * rate) + 100;
    const auto burstEnd = burstStart + 64;
    auto dirty = clean;
    for (int i = burstStart; i < burstEnd; ++i)
        dirty.setSample (0, i, c.value);

    NorvaneProcessor hit, fresh;
    engageEveryState (hit, c);
    engageEveryState (fresh, c);
    const auto latency = hit.getLatencySamples();

    const auto hitOutput = processInBlocks (hit, dirty, blockSize);
    const auto freshOutput = processInBlocks (fresh, clean, blockSize);

    const auto finiteFrom = firstIndexOfFiniteTail (hitOutput);
    EXPECT_GT (finiteFrom, burstStart) << "the burst must pass through, not be replaced";
    EXPECT_LE (finiteFrom, burstEnd + blockSize + latency);

    // The slowest recursions are the 4-second gain matching and the single-precision level
    // match of the cohesion engine, whose one-pole stalls within about 6e-4 of its target at
    // 192 kHz: two instances that start it from different values settle within that of each other.
    const auto settled = burstEnd + (int) (16.0 * rate);
    const auto hitTail = tailOf (hitOutput, settled);
    const auto freshTail = tailOf (freshOutput, settled);
    EXPECT_LT (maxDifference (hitTail, freshTail), 1.0e-3f * freshTail.getMagnitude (0, freshTail.getNumSamples()));
}

INSTANTIATE_TEST_SUITE_P (Bursts, NonFiniteBurst,
                          ::testing::Values (BurstCase { "NaN", std::numeric_limits<float>::quiet_NaN(), 0, 2 },
                                             BurstCase { "+inf", std::numeric_limits<float>::infinity(), 0, 2 },
                                             BurstCase { "-inf", -std::numeric_limits<float>::infinity(), 0, 1 },
                                             BurstCase { "NaN", std::numeric_limits<float>::quiet_NaN(), 1, 1 },
                                             BurstCase { "+inf", std::numeric_limits<float>::infinity(), 1, 2 },
                                             BurstCase { "NaN", std::numeric_limits<float>::quiet_NaN(), 2, 2 },
                                             BurstCase { "+inf", std::numeric_limits<float>::infinity(), 2, 1 }));

// The framework hands a host's normalised value on as it is, even when it is not a number;
// every parameter keeps its present value instead, and the audio stays clean.
TEST (NotANumberFromTheHost, KeepsEveryParameterAtItsPresentValue)
{
    NorvaneProcessor processor;
    engageEveryStage (processor, StandardStages::strong);
    chooseOversampling (processor, 1);
    processor.prepareToPlay (rate, blockSize);

    for (auto* parameter : processor.getParameters())
    {
        const auto& ranged = dynamic_cast<juce::RangedAudioParameter&> (*parameter);
        const auto before = processor.apvts.getRawParameterValue (ranged.paramID)->load();
        parameter->setValue (std::numeric_limits<float>::quiet_NaN());
        parameter->sendValueChangedMessageToListeners (std::numeric_limits<float>::quiet_NaN());

        EXPECT_EQ (processor.apvts.getRawParameterValue (ranged.paramID)->load(), before) << ranged.paramID;
        EXPECT_EQ (ranged.convertFrom0to1 (parameter->getValue()), before) << ranged.paramID;
    }

    const auto output = processInBlocks (processor, testSignal (2, 4096, rate), blockSize);
    for (int c = 0; c < 2; ++c)
        EXPECT_TRUE (std::isfinite (output.getRMSLevel (c, 0, output.getNumSamples())));
}
