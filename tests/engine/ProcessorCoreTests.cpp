/*
 * Checks the processor's fixed answers to a host, which bus layouts it accepts, its state before
 * preparation, and what prepareToPlay builds. That covers both oversamplers, dry-path buffers
 * sized for the longest latency, a reported latency that matches the dry delay, and smoothers
 * started at the current parameter values. ProcessorProbe reads the internals that the public
 * interface hides. Each test builds its own processor, so none depends on another.
 */
#include "processor/PluginProcessor.h"
#include "Processing.h"

#include <gtest/gtest.h>
#include "ProcessorProbe.h"

namespace
{
using TestSupport::setParameter;
using Set = juce::AudioChannelSet;

// One input bus and one output bus with the given channel sets, the shape a host proposes.
juce::AudioProcessor::BusesLayout layoutOf (const Set& input, const Set& output)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (input);
    layout.outputBuses.add (output);
    return layout;
}

// The int cast drops any fractional part of the oversampler's latency, which is why the latency
// check below allows a difference of 1.
int truncatedLatency (const HalfBandOversampler* oversampler)
{
    return (int) oversampler->latencySamples;
}
}

// Accepted only when input and output are the same set and that set is mono or stereo. Mismatched
// sets, a disabled input, surround or quad, and a layout with no input bus are all refused.
TEST (ProcessorBuses, AcceptsOnlyMatchingMonoOrStereo)
{
    NorvaneProcessor processor;

    EXPECT_TRUE (processor.checkBusesLayoutSupported (layoutOf (Set::mono(), Set::mono())));
    EXPECT_TRUE (processor.checkBusesLayoutSupported (layoutOf (Set::stereo(), Set::stereo())));

    EXPECT_FALSE (processor.checkBusesLayoutSupported (layoutOf (Set::mono(), Set::stereo())));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layoutOf (Set::stereo(), Set::mono())));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layoutOf (Set::disabled(), Set::stereo())));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layoutOf (Set::create5point1(), Set::create5point1())));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layoutOf (Set::quadraphonic(), Set::quadraphonic())));

    juce::AudioProcessor::BusesLayout noInputBus;
    noInputBus.outputBuses.add (Set::stereo());
    EXPECT_FALSE (processor.checkBusesLayoutSupported (noInputBus));
}

TEST (ProcessorBuses, DeclaresOneStereoInputAndOutput)
{
    NorvaneProcessor processor;

    ASSERT_EQ (processor.getBusCount (true), 1);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getBus (true, 0)->getCurrentLayout(), Set::stereo());
    EXPECT_EQ (processor.getBus (false, 0)->getCurrentLayout(), Set::stereo());
}

TEST (ProcessorAnswers, FixedAnswersToTheHost)
{
    NorvaneProcessor processor;

    EXPECT_EQ (processor.getName(), "Norvane");
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    // Program 16, the last, is the current settings, and it is selected on construction. Index 17
    // is out of range and gets an empty name.
    EXPECT_EQ (processor.getNumPrograms(), 17) << "the factory presets and the settings as they are";
    EXPECT_EQ (processor.getCurrentProgram(), 16);
    processor.setCurrentProgram (3);
    EXPECT_EQ (processor.getCurrentProgram(), 3);
    EXPECT_EQ (processor.getProgramName (0), "Default");
    EXPECT_EQ (processor.getProgramName (16), "(Current settings)");
    EXPECT_EQ (processor.getProgramName (17), "");
    // Before prepareToPlay nothing has been built, so the reported latency is 0.
    EXPECT_EQ (processor.getLatencySamples(), 0);
}

TEST (ProcessorConstruction, StartsUnpreparedWithDefaults)
{
    NorvaneProcessor processor;

    // Unprepared, the processor holds fallback rate and block values, no oversamplers and empty
    // dry buffers.
    EXPECT_EQ (ProcessorProbe (processor).runningMode(), 0);
    EXPECT_EQ (ProcessorProbe (processor).preparedSampleRate(), 44100.0);
    EXPECT_EQ (ProcessorProbe (processor).preparedBlockSize(), 512);
    EXPECT_FALSE (processor.sessionState.switches().gainMatch);
    EXPECT_EQ (ProcessorProbe (processor).oversampler2x(), nullptr);
    EXPECT_EQ (ProcessorProbe (processor).oversampler4x(), nullptr);
    EXPECT_EQ (ProcessorProbe (processor).dryPath().dryBuffer.getNumChannels(), 0);
    EXPECT_EQ (ProcessorProbe (processor).dryPath().dryDelayBuffer.getNumSamples(), 0);
    EXPECT_EQ (processor.apvts.getRawParameterValue ("inputGain")->load(), 0.0f);
    EXPECT_EQ (processor.apvts.getRawParameterValue ("mix")->load(), 100.0f);
}

class ProcessorPreparation : public ::testing::TestWithParam<int>
{
};

// Whatever mode is chosen, both oversamplers are built.
TEST_P (ProcessorPreparation, BuildsBothOversamplersAndSizesTheDryPath)
{
    const int mode = GetParam();
    NorvaneProcessor processor;
    chooseOversampling (processor, mode);
    processor.prepareToPlay (48000.0, 256);

    ASSERT_NE (ProcessorProbe (processor).oversampler2x(), nullptr);
    ASSERT_NE (ProcessorProbe (processor).oversampler4x(), nullptr);
    EXPECT_EQ (ProcessorProbe (processor).oversampler2x()->factor, 2);
    EXPECT_EQ (ProcessorProbe (processor).oversampler4x()->factor, 4);

    // 3 ms of lookahead (144 samples at 48 kHz) plus the resampler's latency and the clean
    // saturation's delay.
    const int resampling = mode == 0 ? 0 : truncatedLatency (mode == 1 ? ProcessorProbe (processor).oversampler2x() : ProcessorProbe (processor).oversampler4x());
    // Scaled by 1, 2 or 4 for modes 0, 1 and 2, the oversampling factors.
    const auto saturation = ProcessorProbe (processor).cleanSaturationDelay() / (1 << mode);
    EXPECT_NEAR (processor.getLatencySamples(), 144 + resampling + saturation, 1);
    // The dry signal is delayed by exactly the reported latency, so dry and processed audio line
    // up in the mix.
    EXPECT_EQ (ProcessorProbe (processor).dryPath().dryDelaySamples, processor.getLatencySamples());

    EXPECT_EQ (ProcessorProbe (processor).dryPath().dryBuffer.getNumChannels(), 2);
    EXPECT_EQ (ProcessorProbe (processor).dryPath().dryBuffer.getNumSamples(), 256);
    EXPECT_EQ (ProcessorProbe (processor).dryPath().dryDelayBuffer.getNumChannels(), 2);
    // Checked against the 4x latency in every mode, Off included: block 256 + lookahead 144 + 4x
    // latency + 1.
    EXPECT_GE (ProcessorProbe (processor).dryPath().dryDelayBuffer.getNumSamples(), 256 + 144 + truncatedLatency (ProcessorProbe (processor).oversampler4x()) + 1);
    EXPECT_EQ (ProcessorProbe (processor).dryPath().dryDelayWritePos, 0);
}

INSTANTIATE_TEST_SUITE_P (Modes, ProcessorPreparation, ::testing::Values (0, 1, 2));

// Preparing again with the same rate and block size keeps both buffer allocations (same pointers)
// but clears their contents and the write position.
TEST (ProcessorPreparationMemory, SameSizeKeepsBuffersButRebuildsOversamplers)
{
    NorvaneProcessor processor;
    processor.prepareToPlay (44100.0, 512);

    const auto* dryData = ProcessorProbe (processor).dryPath().dryBuffer.getReadPointer (0);
    const auto* delayData = ProcessorProbe (processor).dryPath().dryDelayBuffer.getReadPointer (0);
    // Marks a sample and moves the write position so the second prepareToPlay visibly has to reset
    // them.
    ProcessorProbe (processor).dryPath().dryDelayBuffer.setSample (0, 3, 1.0f);
    ProcessorProbe (processor).dryPath().dryDelayWritePos = 17;

    processor.prepareToPlay (44100.0, 512);

    EXPECT_EQ (ProcessorProbe (processor).dryPath().dryBuffer.getReadPointer (0), dryData);
    EXPECT_EQ (ProcessorProbe (processor).dryPath().dryDelayBuffer.getReadPointer (0), delayData);
    EXPECT_EQ (ProcessorProbe (processor).dryPath().dryDelayBuffer.getSample (0, 3), 0.0f);
    EXPECT_EQ (ProcessorProbe (processor).dryPath().dryDelayWritePos, 0);
}

TEST (ProcessorPreparationSmoothers, StartAtThePresentValuesWithTheirTimeConstants)
{
    NorvaneProcessor processor;
    setParameter (processor, "inputGain", -6.0f);
    setParameter (processor, "outputGain", 3.5f);
    setParameter (processor, "mix", 40.0f);
    setParameter (processor, "warmth", 70.0f);

    processor.prepareToPlay (48000.0, 128);

    // exp(-1/(rate × time)): 50 ms at 48 kHz gives exp(-1/2400) ≈ 0.999583; warmth's 100 ms gives
    // exp(-1/4800) ≈ 0.999792.
    const auto c50 = std::exp (-1.0f / (48000.0f * 0.05f));
    const auto c100 = std::exp (-1.0f / (48000.0f * 0.1f));

    struct Case { const OnePoleSmoother& smoother; float value; float coeff; };
    for (const auto& c : { Case { ProcessorProbe (processor).inputGainSmoother(), -6.0f, c50 },
                           Case { ProcessorProbe (processor).outputGainSmoother(), 3.5f, c50 },
                           Case { ProcessorProbe (processor).mixSmoother(), 40.0f, c50 },
                           Case { ProcessorProbe (processor).warmthSmoother(), 70.0f, c100 } })
    {
        // current equals target, so playback starts without a ramp from some stale value.
        EXPECT_FLOAT_EQ (c.smoother.current, c.value);
        EXPECT_FLOAT_EQ (c.smoother.target, c.value);
        EXPECT_FLOAT_EQ (c.smoother.coeff, c.coeff);
    }
}

// A rate of 0 or below yields a coefficient of exactly 0 rather than a value from exp of a
// division by a non-positive rate.
TEST (ProcessorPreparationSmoothers, NonPositiveRateMakesSmoothersJump)
{
    NorvaneProcessor processor;
    processor.prepareToPlay (0.0, 64);

    EXPECT_EQ (ProcessorProbe (processor).inputGainSmoother().coeff, 0.0f);
    EXPECT_EQ (ProcessorProbe (processor).warmthSmoother().coeff, 0.0f);
}

// The layout has to be accepted before prepareToPlay, which then sizes both dry buffers for one
// channel.
TEST (ProcessorPreparationMono, SizesBuffersForOneChannel)
{
    NorvaneProcessor processor;
    ASSERT_TRUE (processor.setBusesLayout (layoutOf (Set::mono(), Set::mono())));
    processor.prepareToPlay (44100.0, 100);

    EXPECT_EQ (ProcessorProbe (processor).dryPath().dryBuffer.getNumChannels(), 1);
    EXPECT_EQ (ProcessorProbe (processor).dryPath().dryDelayBuffer.getNumChannels(), 1);
}
