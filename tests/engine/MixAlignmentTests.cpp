#include "ProcessorProbe.h"
#include "SineProbe.h"
#include "dsp/TransientSoftener.h"

#include <array>
#include <memory>
#include <vector>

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

namespace
{
// The mix of each block of a glide: settled at first, then moved, then moved again long
// before the glide has arrived.
constexpr int glideBlockSize = 256;
constexpr int glideBlocks = 48;

float mixOfBlock (int block)
{
    return block < 8 ? 10.0f : (block < 14 ? 90.0f : 40.0f);
}

// The wet weight of every host sample as the mix's 50 ms one-pole glide gives it: a block's
// setting is the target from its first sample on, and each sample is weighed after its own
// step. `lateBy` shifts the weights that many samples later, as a step taken after the sample
// that uses it would.
std::vector<float> wetWeights (double rate, int lateBy)
{
    const auto coeff = std::exp (-1.0f / ((float) rate * 0.05f));
    std::vector<float> weights ((size_t) (glideBlockSize * glideBlocks), mixOfBlock (0) / 100.0f);
    auto current = mixOfBlock (0);

    for (int i = 0; i + lateBy < (int) weights.size(); ++i)
    {
        current = coeff * current + (1.0f - coeff) * mixOfBlock (i / glideBlockSize);
        weights[(size_t) (i + lateBy)] = current / 100.0f;
    }

    return weights;
}

// A signal that is all side: the right channel is the left one upside down.
juce::AudioBuffer<float> allSide (double rate)
{
    auto signal = testSignal (2, glideBlockSize * glideBlocks, rate, 0.5f);
    for (int i = 0; i < signal.getNumSamples(); ++i)
        signal.setSample (1, i, -signal.getSample (0, i));
    return signal;
}

// Every stage at rest but the stereo image at its widest, which lifts the side by 1.4: for a
// signal that is all side the processed path is the dry one, delayed alike by the lookahead,
// times 1.4. What leaves the mix is then the delayed input times (1 - w) + 1.4 w for the wet
// weight w of its host sample; under oversampling this happens at the oversampled rate,
// between the framework's half-band resamplers, w held for each host sample.
juce::AudioBuffer<float> mixedAsDesigned (const juce::AudioBuffer<float>& input, int mode, double rate, int saturationDelay,
                                          const std::vector<float>& weights)
{
    const auto factor = 1 << mode;
    const auto lookahead = lookaheadLength (rate * factor) + saturationDelay;
    auto output = input;
    std::unique_ptr<juce::dsp::Oversampling<float>> resampler;

    if (mode > 0)
    {
        resampler = std::make_unique<juce::dsp::Oversampling<float>> (2, (size_t) mode, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
        resampler->initProcessing (glideBlockSize);
    }

    std::array<std::vector<float>, 2> stream;

    for (int start = 0; start < output.getNumSamples(); start += glideBlockSize)
    {
        juce::dsp::AudioBlock<float> block (output.getArrayOfWritePointers(), 2, (size_t) start, (size_t) glideBlockSize);
        auto at = resampler != nullptr ? resampler->processSamplesUp (block) : block;

        for (size_t c = 0; c < 2; ++c)
        {
            auto* samples = at.getChannelPointer (c);

            for (int k = 0; k < (int) at.getNumSamples(); ++k)
            {
                stream[c].push_back (samples[k]);
                const auto position = (int) stream[c].size() - 1 - lookahead;
                const auto dry = position >= 0 ? stream[c][(size_t) position] : 0.0f;
                const auto wet = weights[(size_t) (start + k / factor)];
                samples[k] = dry * (1.0f - wet) + wet * (dry * 1.4f);
            }
        }

        if (resampler != nullptr)
            resampler->processSamplesDown (block);
    }

    return output;
}

// The rest of the chain after the mix, with nothing to mix: with the mix at 0 an instance
// gives its delayed input, through the output's DC blocker and gain. `signal` is shifted
// earlier by that delay, so that the result lines up with the mixed signal it came from.
juce::AudioBuffer<float> afterTheMix (const juce::AudioBuffer<float>& signal, double rate)
{
    NorvaneProcessor processor;
    setParameter (processor, "mix", 0.0f);
    processor.prepareToPlay (rate, glideBlockSize);
    const auto latency = processor.getLatencySamples();

    juce::AudioBuffer<float> padded (2, signal.getNumSamples() + latency);
    padded.clear();
    for (int c = 0; c < 2; ++c)
        padded.copyFrom (c, 0, signal, c, 0, signal.getNumSamples());

    const auto output = processInBlocks (processor, padded, glideBlockSize);
    juce::AudioBuffer<float> aligned (2, signal.getNumSamples());
    for (int c = 0; c < 2; ++c)
        aligned.copyFrom (c, 0, output, c, latency, signal.getNumSamples());
    return aligned;
}

class MixGlide : public ::testing::TestWithParam<RateAndMode>
{
};
}

// After a change of the mix, every sample carries the wet weight the glide gives it, from the
// first sample of the block that brings the change: not one sample later.
TEST_P (MixGlide, WeighsEverySampleAsTheOnePoleGlideGives)
{
    const auto c = GetParam();
    const auto input = allSide (c.rate);

    NorvaneProcessor processor;
    setParameter (processor, "stereoFocus", 100.0f);
    setParameter (processor, "mix", mixOfBlock (0));
    chooseOversampling (processor, c.mode);
    processor.prepareToPlay (c.rate, glideBlockSize);

    auto output = input;
    juce::MidiBuffer midi;
    for (int b = 0; b < glideBlocks; ++b)
    {
        setParameter (processor, "mix", mixOfBlock (b));
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, b * glideBlockSize, glideBlockSize);
        processor.processBlock (block, midi);
    }

    const auto saturationDelay = ProcessorProbe (processor).cleanSaturationDelay();
    const auto expected = afterTheMix (mixedAsDesigned (input, c.mode, c.rate, saturationDelay, wetWeights (c.rate, 0)), c.rate);
    EXPECT_LT (maxDifference (output, expected), 2.0e-6f);

    // A weight one sample late must stand out well above that tolerance.
    const auto late = afterTheMix (mixedAsDesigned (input, c.mode, c.rate, saturationDelay, wetWeights (c.rate, 1)), c.rate);
    EXPECT_GT (maxDifference (late, expected), 2.0e-5f);
}

INSTANTIATE_TEST_SUITE_P (RatesAndModes, MixGlide, ::testing::Values (RateAndMode { 44100.0, 0 }, RateAndMode { 48000.0, 2 }));
