/*
 * Checks HalfBandOversampler against juce::dsp::Oversampling fed the same signal, block by block.
 * Each block is up-sampled by both, compared, changed the same way on both sides, then
 * down-sampled by both and compared again. So the down-sampling filters are checked on new data,
 * not just on an echo of the up-sampled block. Both sides keep filter state across blocks of
 * changing size and are reset together once mid-stream; a mismatch stops the case at the first
 * differing sample.
 */
#include "engine/HalfBandOversampler.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <algorithm>
#include <cstring>
#include <limits>

// The oversampler must give, sample for sample and bit for bit, what JUCE's polyphase IIR
// oversampler at maximum quality gives: the processor's sound and latency were made with it.
namespace
{
constexpr double rate = 48000.0;
constexpr int maxBlockSize = 512;
// Cycled by block index; one cycle sums to 1887 samples, so the 18000-sample material takes about
// nine and a half cycles, including single-sample and odd-length blocks.
constexpr std::array<int, 9> blockSizes { 1, 7, 64, 500, 512, 33, 512, 2, 256 };

// Noise, a sine, a step, then silence long enough for the filters to decay towards denormals,
// a burst, and a non-finite sample or two with clean noise after them. The channels differ.
juce::AudioBuffer<float> material (int numChannels)
{
    // Six segments of 3000 samples: noise, a sine, a half-length step, silence, a 300-sample
    // burst, then quiet noise holding the non-finite samples.
    constexpr int segment = 3000;
    juce::AudioBuffer<float> signal (numChannels, 6 * segment);
    signal.clear();

    for (int c = 0; c < numChannels; ++c)
    {
        juce::Random random (17 + c);
        auto* x = signal.getWritePointer (c);
        // The step's sign and the sine's phase, offset by c radians, make channel 1 differ from
        // channel 0.
        const auto sign = c == 0 ? 1.0f : -1.0f;

        for (int i = 0; i < segment; ++i)
        {
            x[i] = random.nextFloat() * 2.0f - 1.0f;
            x[segment + i] = 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 997.0 * i / rate + c);
            x[2 * segment + i] = i < segment / 2 ? sign * 0.8f : 0.0f;
        }

        for (int i = 4 * segment; i < 4 * segment + 300; ++i)
            x[i] = 0.9f * (random.nextFloat() * 2.0f - 1.0f);

        for (int i = 5 * segment; i < 6 * segment; ++i)
            x[i] = 0.25f * (random.nextFloat() * 2.0f - 1.0f);

        x[5 * segment + 100] = std::numeric_limits<float>::infinity();
        // The NaN sits one sample later on channel 1, so the two channels meet it at different
        // times.
        x[5 * segment + 900 + c] = std::numeric_limits<float>::quiet_NaN();
    }

    return signal;
}

// What the stages might do to the oversampled block: the same on both sides.
void workOn (float* samples, int numSamples, int blockIndex)
{
    // Seeding with the block index gives both sides the same added noise for the same block.
    juce::Random random (blockIndex);
    for (int i = 0; i < numSamples; ++i)
        samples[i] = std::tanh (1.5f * samples[i]) + 0.01f * random.nextFloat();
}

// Bit for bit, a NaN matching any NaN; says where the first difference is.
::testing::AssertionResult sameSamples (const float* expected, const float* actual, int numSamples)
{
    for (int i = 0; i < numSamples; ++i)
    {
        const auto bothNaN = std::isnan (expected[i]) && std::isnan (actual[i]);

        // memcmp rather than ==, so 0.0 and −0.0 count as different; only NaNs are matched
        // loosely, since their bits may differ.
        if (! bothNaN && std::memcmp (expected + i, actual + i, sizeof (float)) != 0)
            return ::testing::AssertionFailure() << "sample " << i << ": expected " << expected[i] << ", got " << actual[i]
                                                 << " (difference " << (actual[i] - expected[i]) << ")";
    }

    return ::testing::AssertionSuccess();
}

struct Case
{
    int numChannels;
    int numStages;
};

class HalfBandOversamplerAgainstJuce : public ::testing::TestWithParam<Case>
{
};
}

TEST_P (HalfBandOversamplerAgainstJuce, UpAndDownSamplesBitForBitAcrossBlocksAndAReset)
{
    const auto c = GetParam();
    // numStages is the number of halvings, so 1 gives 2x and 2 gives 4x; the trailing true and
    // false choose maximum quality and no integer latency.
    juce::dsp::Oversampling<float> reference ((size_t) c.numChannels, (size_t) c.numStages,
                                              juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
    reference.initProcessing (maxBlockSize);
    HalfBandOversampler ours;
    prepare (ours, c.numChannels, c.numStages, maxBlockSize);

    // A mismatched factor makes every later length wrong, so it stops the case; the latency is
    // only reported.
    ASSERT_EQ (ours.factor, (int) reference.getOversamplingFactor());
    EXPECT_EQ (ours.latencySamples, reference.getLatencyInSamples());

    auto theirs = material (c.numChannels);
    auto mine = theirs;
    const auto length = theirs.getNumSamples();
    // Block 11 starts at sample 1895, inside the noise, so the reset clears filter state that
    // holds signal.
    const auto resetBlock = 11;

    for (int start = 0, blockIndex = 0; start < length; ++blockIndex)
    {
        // The last block takes only what is left.
        const auto numSamples = std::min (blockSizes[(size_t) blockIndex % blockSizes.size()], length - start);
        SCOPED_TRACE (testing::Message() << "block " << blockIndex << " of " << numSamples << " samples from " << start);

        if (blockIndex == resetBlock)
        {
            reference.reset();
            clearState (ours);
        }

        // The view writes into `theirs` in place: processSamplesDown leaves its result here, to
        // compare with `mine`.
        juce::dsp::AudioBlock<float> block (theirs.getArrayOfWritePointers(), (size_t) c.numChannels, (size_t) start, (size_t) numSamples);
        auto theirsUp = reference.processSamplesUp (block);

        // Two slots cover the one- and two-channel cases.
        std::array<float*, 2> mineChannels {};
        for (int ch = 0; ch < c.numChannels; ++ch)
            mineChannels[(size_t) ch] = mine.getWritePointer (ch) + start;

        // The returned channels hold numSamples × factor samples each and are changed in place
        // below before downsample reads them.
        auto* const* mineUp = upsample (ours, mineChannels.data(), c.numChannels, numSamples);
        const auto upLength = numSamples * ours.factor;
        ASSERT_EQ ((int) theirsUp.getNumSamples(), upLength);

        for (int ch = 0; ch < c.numChannels; ++ch)
        {
            ASSERT_TRUE (sameSamples (theirsUp.getChannelPointer ((size_t) ch), mineUp[ch], upLength)) << "up-sampled channel " << ch;
            workOn (theirsUp.getChannelPointer ((size_t) ch), upLength, blockIndex);
            workOn (mineUp[ch], upLength, blockIndex);
        }

        reference.processSamplesDown (block);
        downsample (ours, mineChannels.data(), c.numChannels, numSamples);

        for (int ch = 0; ch < c.numChannels; ++ch)
            ASSERT_TRUE (sameSamples (block.getChannelPointer ((size_t) ch), mineChannels[(size_t) ch], numSamples)) << "down-sampled channel " << ch;

        start += numSamples;
    }
}

// Names such as "2Channels4x", with the factor taken as 1 << numStages.
INSTANTIATE_TEST_SUITE_P (ChannelsAndFactors, HalfBandOversamplerAgainstJuce,
                          ::testing::Values (Case { 1, 1 }, Case { 2, 1 }, Case { 1, 2 }, Case { 2, 2 }),
                          [] (const auto& testInfo)
                          { return (juce::String (testInfo.param.numChannels) + "Channels" + juce::String (1 << testInfo.param.numStages) + "x").toStdString(); });
