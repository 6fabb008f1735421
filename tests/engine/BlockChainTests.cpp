/*
 * Tests of the whole processor's block chain. Each test builds a NorvaneProcessor and sets
 * parameters either before or after prepareToPlay, and the checks rely on that order. It prepares
 * at a rate and block size, often in an oversampling mode through prepareInMode, then feeds blocks
 * through processInBlocks or processBlock directly. Outputs are compared either with a signal
 * rebuilt from the input by delayed, dcBlock and plain gains, or with a second processor fed the
 * same input. ProcessorProbe reads internal state such as the smoothers, the dry delay line and
 * the running mode.
 */
#include "EngineTestUtils.h"
#include "ProcessorProbe.h"

using namespace EngineTest;

namespace
{
// Rate shared by most tests; the latency test below loops over its own rates instead.
constexpr double rate = 44100.0;

// The latency a processor prepared in a mode reports.
int latencyOfMode (int mode)
{
    NorvaneProcessor processor;
    prepareInMode (processor, rate, 256, mode);
    return processor.getLatencySamples();
}
}

TEST (BlockChain, EmptyBlocksChangeNothing)
{
    NorvaneProcessor processor;
    processor.prepareToPlay (rate, 256);
    setParameter (processor, "inputGain", 6.0f);
    setParameter (processor, "oversampling", 2.0f);

    juce::MidiBuffer midi;
    juce::AudioBuffer<float> noSamples (2, 0);
    juce::AudioBuffer<float> noChannels (0, 64);
    // Neither empty call may read the new parameter values or switch mode: the checks below expect
    // the input-gain target still at 0, mode 0 still running and the dry delay's write position
    // unmoved.
    processor.processBlock (noSamples, midi);
    processor.processBlock (noChannels, midi);

    EXPECT_EQ (ProcessorProbe (processor).inputGainSmoother().target, 0.0f);
    EXPECT_EQ (ProcessorProbe (processor).runningMode(), 0);
    EXPECT_EQ (processor.getLatencySamples(), ProcessorProbe (processor).dryPath().dryDelaySamples);
    EXPECT_EQ (ProcessorProbe (processor).dryPath().dryDelayWritePos, 0);
}

// Parameterised by the mode index that prepareInMode takes, 0 to 2.
class MixZero : public ::testing::TestWithParam<int>
{
};

// With the processed signal faded out, the output is the dry path alone, after input gain,
// DC blocker and output gain: the input delayed by exactly the reported latency with
// oversampling off; under oversampling the input through the processed path's own resampling,
// which is what neutral stages at a full mix give.
TEST_P (MixZero, GivesTheAlignedDryPathOnly)
{
    const auto mode = GetParam();
    const auto input = testSignal (2, 8192, rate);

    // Parameters are set before preparation, so they hold from the first sample instead of gliding
    // in.
    const auto render = [&] (bool engaged, float mix) {
        NorvaneProcessor processor;
        if (engaged)
            engageEveryStage (processor, StandardStages::strong);
        setParameter (processor, "mix", mix);
        setParameter (processor, "inputGain", -6.0f);
        setParameter (processor, "outputGain", 4.0f);
        prepareInMode (processor, rate, 256, mode);
        return processInBlocks (processor, input, 256);
    };

    // Mix 0 with every stage strongly engaged: any processed signal reaching the output would show
    // up as a difference.
    const auto output = render (true, 0.0f);

    if (mode == 0)
    {
        // The dry path rebuilt by hand: delay by the reported latency, input gain of 10^(-6/20) ≈
        // 0.501, DC blocker, output gain of 10^(4/20) ≈ 1.585.
        auto expected = delayed (input, latencyOfMode (0));
        expected.applyGain (std::pow (10.0f, -6.0f / 20.0f));
        dcBlock (expected, rate);
        expected.applyGain (std::pow (10.0f, 4.0f / 20.0f));
        EXPECT_LT (maxDifference (output, expected), 2.0e-6f);
    }
    else
    {
        // The reference has untouched stages at full mix, so its output is the input through the
        // processed path's resampling alone, which the dry path must reproduce.
        EXPECT_LT (maxDifference (output, render (false, 100.0f)), 2.0e-6f);
    }
}

INSTANTIATE_TEST_SUITE_P (Modes, MixZero, ::testing::Values (0, 1, 2));

// The reported latency covers the oversampler, the transient lookahead and the clean
// saturation's delay, and the dry path is delayed by the same amount: with neutral stages a half
// mix gives the input back, delayed, instead of a comb filter.
TEST (BlockChain, HalfMixOfNeutralStagesIsAPureDelay)
{
    NorvaneProcessor processor;
    setParameter (processor, "mix", 50.0f);
    processor.prepareToPlay (rate, 512);

    // The latency is 132 samples plus whatever delay the clean saturation reports for this rate;
    // the test pins that total and that the dry path matches it.
    const auto latency = 132 + ProcessorProbe (processor).cleanSaturationDelay();
    EXPECT_EQ (processor.getLatencySamples(), latency);

    const auto input = testSignal (2, 8192, rate);
    const auto output = processInBlocks (processor, input, 512);

    auto expected = delayed (input, latency);
    dcBlock (expected, rate);
    // Half of a wet signal and half of an identically delayed dry one add back to the input, so
    // only the DC blocker separates output from expectation.
    EXPECT_LT (maxDifference (output, expected), 1.0e-6f);
}

TEST (BlockChain, ReportedLatencyIsTheWholeWetPathDelay)
{
    for (const auto sampleRate : { 44100.0, 48000.0, 96000.0 })
        for (int mode = 0; mode < 3; ++mode)
        {
            NorvaneProcessor processor;
            prepareInMode (processor, sampleRate, 512, mode);

            // Oversampling factor 1, 2 or 4. The lookahead and saturation delays count samples at
            // the oversampled rate and are divided back to host samples, so 8 samples of
            // saturation delay at 4x count as 2; the oversampler's latency is used as it stands.
            const auto factor = mode == 0 ? 1 : (mode == 1 ? 2 : 4);
            const auto* oversampler = mode == 0 ? nullptr : (mode == 1 ? ProcessorProbe (processor).oversampler2x() : ProcessorProbe (processor).oversampler4x());
            const auto resampling = oversampler != nullptr ? (double) oversampler->latencySamples : 0.0;
            const auto lookahead = (double) ProcessorProbe (processor).transientSoftener().delayLength / factor;
            const auto saturation = (double) ProcessorProbe (processor).cleanSaturationDelay() / factor;

            // The divided parts can be fractional, so the sum is rounded to the nearest sample
            // before comparing.
            EXPECT_EQ (processor.getLatencySamples(), juce::roundToInt (resampling + lookahead + saturation)) << sampleRate << " mode " << mode;
            EXPECT_EQ (ProcessorProbe (processor).dryPath().dryDelaySamples, processor.getLatencySamples());
            // The dry delay buffer must hold the delay plus a whole 512-sample block, strictly
            // more.
            EXPECT_LT (ProcessorProbe (processor).dryPath().dryDelaySamples + 512, ProcessorProbe (processor).dryPath().dryDelayBuffer.getNumSamples());
        }
}

// An impulse through neutral stages at full mix arrives at the reported latency.
TEST (BlockChain, WetImpulseArrivesAtTheReportedLatencyInEveryMode)
{
    for (int mode = 0; mode < 3; ++mode)
    {
        NorvaneProcessor processor;
        prepareInMode (processor, rate, 256, mode);

        juce::AudioBuffer<float> input (1, 2048);
        input.clear();
        // A unit impulse at sample 100 in both channels; with default settings its peak should
        // land at 100 plus the latency.
        input.setSample (0, 100, 1.0f);
        juce::AudioBuffer<float> stereo (2, 2048);
        stereo.copyFrom (0, 0, input, 0, 0, 2048);
        stereo.copyFrom (1, 0, input, 0, 0, 2048);

        const auto output = processInBlocks (processor, stereo, 256);
        // Index of the largest absolute sample in channel 0.
        const auto peakIndex = (int) (std::max_element (output.getReadPointer (0), output.getReadPointer (0) + 2048,
                                                         [] (float a, float b) { return std::abs (a) < std::abs (b); })
                                      - output.getReadPointer (0));
        // One sample of slack covers the rounding of a fractional wet delay.
        EXPECT_NEAR (peakIndex, 100 + processor.getLatencySamples(), 1) << "mode " << mode;
    }
}

TEST (BlockChain, OversamplingChangeSwitchesInsideTheNextBlock)
{
    NorvaneProcessor processor;
    processor.prepareToPlay (rate, 256);
    const auto input = testSignal (2, 1024, rate);
    processInBlocks (processor, input, 256);

    setParameter (processor, "inputGain", 9.0f);
    setParameter (processor, "oversampling", 1.0f);

    juce::AudioBuffer<float> block (2, 200);
    block.clear();
    juce::MidiBuffer midi;
    // The change takes effect inside this block: its 200 samples run at twice the rate, so the
    // restarted delay line ends at 400.
    processor.processBlock (block, midi);

    EXPECT_EQ (ProcessorProbe (processor).runningMode(), 1);
    EXPECT_EQ (ProcessorProbe (processor).dryPath().dryDelaySamples, latencyOfMode (1));
    EXPECT_FLOAT_EQ (ProcessorProbe (processor).inputGainSmoother().current, 9.0f) << "smoothers jump to the present values";
    EXPECT_EQ (ProcessorProbe (processor).dryPath().dryDelayWritePos, 400) << "the delay line restarted from position 0, at the oversampled rate";
    EXPECT_EQ (ProcessorProbe (processor).transientSoftener().sampleRate, 2 * rate);
    // The reported figure still belongs to mode 0 after this block.
    EXPECT_EQ (processor.getLatencySamples(), latencyOfMode (0)) << "the host learns the new latency from the message thread";
}

TEST (BlockChain, RestoredModeIsPreparedBeforeItIsProcessed)
{
    NorvaneProcessor processor;
    processor.prepareToPlay (rate, 256);

    // A restore that sets the choice to 4x while the engine is still prepared for Off.
    setParameter (processor, "oversampling", 2.0f);

    juce::AudioBuffer<float> block (2, 64);
    block.clear();
    juce::MidiBuffer midi;
    // This first block after the change must prepare the 4x mode before it runs, or the stages
    // would work at the host rate.
    processor.processBlock (block, midi);

    EXPECT_EQ (ProcessorProbe (processor).transientSoftener().sampleRate, 4 * rate);
    EXPECT_EQ (ProcessorProbe (processor).dryPath().dryDelaySamples, latencyOfMode (2));
}

TEST (BlockChain, RestoredStateTellsTheHostItsModesLatencyAtOnce)
{
    NorvaneProcessor saved;
    // Mode 2 is the one latencyOfMode (2) measures below.
    chooseOversampling (saved, 2);
    juce::MemoryBlock state;
    saved.getStateInformation (state);

    NorvaneProcessor processor;
    processor.prepareToPlay (rate, 256);
    // No block is processed after the restore: the reported latency must already be the saved
    // mode's.
    processor.setStateInformation (state.getData(), (int) state.getSize());

    EXPECT_EQ (processor.getLatencySamples(), latencyOfMode (2));
}

TEST (BlockChain, MonoEqualsChannelZeroOfDuplicatedStereo)
{
    for (int mode = 0; mode < 3; ++mode)
    {
        NorvaneProcessor mono, stereo;
        for (auto* processor : { &mono, &stereo })
        {
            engageEveryStage (*processor, StandardStages::strong);
            // At stereo focus 0 the stage is skipped (see the next test), so identical channels
            // stay identical and channel 0 of the stereo run should equal the mono run.
            setParameter (*processor, "stereoFocus", 0.0f);
            setParameter (*processor, "mix", 70.0f);
            chooseOversampling (*processor, mode);
        }
        useChannels (mono, 1);
        mono.prepareToPlay (rate, 256);
        stereo.prepareToPlay (rate, 256);

        const auto signal = testSignal (1, 6000, rate);
        juce::AudioBuffer<float> doubled (2, 6000);
        doubled.copyFrom (0, 0, signal, 0, 0, 6000);
        doubled.copyFrom (1, 0, signal, 0, 0, 6000);

        const auto monoOut = processInBlocks (mono, signal, 256);
        const auto stereoOut = processInBlocks (stereo, doubled, 256);
        // Channel 0 of each output is compared.
        EXPECT_LT (maxDifference (monoOut, stereoOut, 0, 0), 1.0e-6f) << "mode " << mode;
    }
}

TEST (BlockChain, StereoFocusIsSkippedBelowItsThreshold)
{
    NorvaneProcessor processor;
    setParameter (processor, "stereoFocus", 0.0f);
    processor.prepareToPlay (rate, 256);
    // Seeded bass state: if the stage ran, both the output and this state would change.
    ProcessorProbe (processor).stereoFocusStage().bassState = { 0.25f, -0.25f };

    const auto input = testSignal (2, 2048, rate);
    const auto output = processInBlocks (processor, input, 256);

    auto expected = delayed (input, processor.getLatencySamples());
    dcBlock (expected, rate);
    EXPECT_LT (maxDifference (output, expected), 1.0e-6f);
    EXPECT_EQ (ProcessorProbe (processor).stereoFocusStage().bassState[0], 0.25f);
}

// Each smoothed setting moves along its own one-pole: the gains and the mix one step per sample
// (not per channel), the warmth once per block by the power of its pole.
TEST (BlockChain, SmoothedSettingsFollowTheirPoles)
{
    struct Case
    {
        const char* parameterId;
        // The probe accessor for the smoother under test, as a member function pointer.
        OnePoleSmoother& (ProcessorProbe::*smoother)();
        float from, to;
        double timeConstantSeconds;
    };

    const Case cases[] = {
        { "inputGain", &ProcessorProbe::inputGainSmoother, -12.0f, 12.0f, 0.05 },
        { "outputGain", &ProcessorProbe::outputGainSmoother, 12.0f, -12.0f, 0.05 },
        { "mix", &ProcessorProbe::mixSmoother, 0.0f, 100.0f, 0.05 },
        { "warmth", &ProcessorProbe::warmthSmoother, 0.0f, 100.0f, 0.1 },
    };

    for (const auto& c : cases)
    {
        NorvaneProcessor processor;
        // The start value is set before preparation so the smoother begins there; the end value is
        // set afterwards so it glides.
        setParameter (processor, c.parameterId, c.from);
        processor.prepareToPlay (rate, 441);
        setParameter (processor, c.parameterId, c.to);

        // At 44100 Hz a 441-sample block is 10 ms; for the gains and mix, pole^441 =
        // exp(-441/2205) = exp(-0.2) ≈ 0.819, so one block closes about 18 % of the gap; for the
        // warmth, exp(-0.1) ≈ 0.905.
        const auto pole = std::exp (-1.0 / (rate * c.timeConstantSeconds));
        juce::AudioBuffer<float> block (2, 441);
        juce::MidiBuffer midi;

        for (int blockIndex = 1; blockIndex <= 10; ++blockIndex)
        {
            block.clear();
            processor.processBlock (block, midi);
            const auto expected = c.to + (c.from - c.to) * std::pow (pole, 441.0 * blockIndex);
            // The tolerance scales with the span: 1e-4 of a 24 dB span is 0.0024 dB.
            EXPECT_NEAR ((ProcessorProbe (processor).*c.smoother)().current, expected, 1.0e-4 * std::abs (c.to - c.from))
                << c.parameterId << " after " << blockIndex * 10 << " ms";
        }
    }
}

// With mix 0 and Off, each output sample carries the gain of its own smoother step: the input
// gain of the step at which the sample entered, the output gain of the step at which it leaves.
TEST (BlockChain, GainsAreAppliedPerSampleInDecibels)
{
    for (const auto* parameterId : { "inputGain", "outputGain" })
    {
        NorvaneProcessor processor;
        useChannels (processor, 1);
        // Mix 0 leaves only the dry path, so the impulse is shaped by the gains alone; the other
        // gain stays at its default and the expectation assumes unity for it.
        setParameter (processor, "mix", 0.0f);
        setParameter (processor, parameterId, -12.0f);
        processor.prepareToPlay (rate, 256);
        setParameter (processor, parameterId, 12.0f);

        constexpr int impulseAt = 20;
        juce::AudioBuffer<float> block (1, 256);
        block.clear();
        block.setSample (0, impulseAt, 1.0f);
        juce::MidiBuffer midi;
        processor.processBlock (block, midi);

        // The impulse leaves the dry delay after the reported latency; the DC blocker passes its
        // first sample unchanged.
        const auto leavesAt = impulseAt + processor.getLatencySamples();
        // Input gain is taken at the step the impulse enters, output gain at the step it leaves
        // the delay.
        const auto lastStep = juce::String (parameterId) == "inputGain" ? impulseAt : leavesAt;

        const auto pole = std::exp (-1.0f / ((float) rate * 0.05f));
        auto expectedDb = -12.0f;
        // The smoother steps once for sample 0 as well, so the input gain takes 21 steps for an
        // impulse at 20.
        for (int i = 0; i <= lastStep; ++i)
            expectedDb = pole * expectedDb + (1.0f - pole) * 12.0f;

        EXPECT_NEAR (block.getSample (0, leavesAt), std::pow (10.0f, expectedDb / 20.0f), 1.0e-5f) << parameterId;
    }
}

TEST (BlockChain, GainsAtTheFloorSilence)
{
    NorvaneProcessor processor;
    processor.prepareToPlay (rate, 128);
    // Current and target both at -100: a plain gain of 10^(-100/20) = 1e-5 would leave a nonzero
    // output, so the exact-zero check needs the floor to mute outright.
    ProcessorProbe (processor).outputGainSmoother() = { -100.0f, -100.0f, 0.5f };

    auto block = testSignal (2, 128, rate);
    juce::MidiBuffer midi;
    processor.processBlock (block, midi);
    EXPECT_EQ (block.getMagnitude (0, 128), 0.0f);
}

TEST (BlockChain, BlockSizeDoesNotChangeTheResult)
{
    const auto input = testSignal (2, 9000, rate);
    juce::AudioBuffer<float> reference;

    for (const auto blockSize : { 512, 1, 37, 4096 })
    {
        NorvaneProcessor processor;
        engageEveryStage (processor, StandardStages::strong);
        setParameter (processor, "mix", 80.0f);
        processor.prepareToPlay (rate, blockSize);
        const auto output = processInBlocks (processor, input, blockSize);

        // The first run, at 512, becomes the reference for the rest.
        if (reference.getNumSamples() == 0)
            reference = output;
        else
            EXPECT_LT (maxDifference (output, reference), 1.0e-5f) << "block size " << blockSize;
    }
}

// A host that sends more samples than it prepared for gets the same result as one that
// prepared for the longer block.
TEST (BlockChain, OversizedBlocksAreProcessedInPieces)
{
    const auto input = testSignal (2, 3000, rate);

    for (int mode = 0; mode < 3; ++mode)
    {
        NorvaneProcessor small, conforming;
        for (auto* processor : { &small, &conforming })
        {
            engageEveryStage (*processor, StandardStages::strong);
            setParameter (*processor, "mix", 60.0f);
            chooseOversampling (*processor, mode);
        }
        // Both are prepared for 250 samples, but only the second is fed that; the first gets
        // 1000-sample blocks, four times what it was prepared for.
        small.prepareToPlay (rate, 250);
        conforming.prepareToPlay (rate, 250);

        const auto pieces = processInBlocks (small, input, 1000);
        const auto reference = processInBlocks (conforming, input, 250);
        EXPECT_LT (maxDifference (pieces, reference), 1.0e-6f) << "mode " << mode;
    }
}

// A host that prepares on creation restores a reopened session afterwards: the session must
// sound as saved from its first sample, while a restore during playback still glides.
TEST (BlockChain, SettingsRestoredBeforeTheFirstBlockApplyAtOnce)
{
    // The same settings serve the saved session and the processor set up by hand before
    // preparation.
    const auto applySession = [] (NorvaneProcessor& processor)
    {
        engageEveryStage (processor, StandardStages::strong);
        setParameter (processor, "inputGain", 9.0f);
        setParameter (processor, "outputGain", -6.0f);
        setParameter (processor, "mix", 60.0f);
    };

    NorvaneProcessor saved;
    applySession (saved);
    juce::MemoryBlock session;
    saved.getStateInformation (session);

    const auto input = testSignal (2, 8192, rate);

    NorvaneProcessor restoredBeforePreparation;
    applySession (restoredBeforePreparation);
    restoredBeforePreparation.prepareToPlay (rate, 512);
    // Settings applied before preparation hold from the first sample: this is the sound the
    // session must have.
    const auto expected = processInBlocks (restoredBeforePreparation, input, 512);

    NorvaneProcessor restoredAfterPreparation;
    restoredAfterPreparation.prepareToPlay (rate, 512);
    restoredAfterPreparation.setStateInformation (session.getData(), (int) session.getSize());
    // A restore after preparation but before any block must be bit-identical to that.
    EXPECT_EQ (maxDifference (processInBlocks (restoredAfterPreparation, input, 512), expected), 0.0f);

    NorvaneProcessor restoredWhilePlaying;
    restoredWhilePlaying.prepareToPlay (rate, 512);
    // One processed block makes the processor count as playing, so the restored settings glide in
    // from the old values and the output differs.
    processInBlocks (restoredWhilePlaying, testSignal (2, 512, rate), 512);
    restoredWhilePlaying.setStateInformation (session.getData(), (int) session.getSize());
    EXPECT_GT (maxDifference (processInBlocks (restoredWhilePlaying, input, 512), expected), 0.01f);
}
