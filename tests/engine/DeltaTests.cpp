#include "SineProbe.h"

// The delta plays what the processed path adds: the normal output minus the dry signal taken
// through the same resampling and the same gains. Neutral stages add nothing, at every rate,
// mode and mix; the delta and the dry signal add up to the normal output.
using namespace EngineTest;
using namespace SineProbe;

namespace
{
constexpr float silence = 1.0e-6f; // -120 dBFS

struct Listening
{
    float mix = 100.0f;
    bool delta = false;
    bool engaged = false;
    bool gainMatch = false;
    float outputGain = 0.0f;
};

juce::AudioBuffer<float> render (const juce::AudioBuffer<float>& input, const RateAndMode& c, const Listening& l, int blockSize = 512)
{
    NorvaneProcessor processor;
    if (l.engaged)
        engageEveryStage (processor, StandardStages::strong);
    setParameter (processor, "mix", l.mix);
    setParameter (processor, "outputGain", l.outputGain);
    processor.sessionState.setSwitch (&SessionSwitches::gainMatch, (bool) (l.gainMatch));
    processor.shared.listeningToDelta = l.delta;
    chooseOversampling (processor, c.mode);
    processor.prepareToPlay (c.rate, blockSize);
    return processInBlocks (processor, input, blockSize);
}

juce::AudioBuffer<float> material (const RateAndMode& c)
{
    return songMaterial (2, (int) (c.rate * 0.4), c.rate);
}

juce::AudioBuffer<float> sum (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    auto result = a;
    for (int ch = 0; ch < result.getNumChannels(); ++ch)
        result.addFrom (ch, 0, b, ch, 0, b.getNumSamples());
    return result;
}

double rms (const juce::AudioBuffer<float>& buffer, int start)
{
    double power = 0.0;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = start; i < buffer.getNumSamples(); ++i)
            power += (double) buffer.getSample (ch, i) * buffer.getSample (ch, i);
    return std::sqrt (power / (buffer.getNumChannels() * (buffer.getNumSamples() - start)));
}

class Delta : public ::testing::TestWithParam<RateAndMode>
{
};
} // namespace

TEST_P (Delta, OfNeutralStagesIsSilenceAtEveryMix)
{
    const auto c = GetParam();
    const auto input = material (c);

    for (const auto mix : { 0.0f, 25.0f, 50.0f, 75.0f, 100.0f })
        for (const auto gainMatch : { false, true })
            EXPECT_LT (peakOf (render (input, c, { mix, true, false, gainMatch, 6.0f })), silence)
                << "mix " << mix << (gainMatch ? " with" : " without") << " gain matching";
}

TEST_P (Delta, OfEngagedStagesAtMixZeroIsSilence)
{
    const auto c = GetParam();
    EXPECT_LT (peakOf (render (material (c), c, { 0.0f, true, true })), silence);
}

// The dry signal the delta leaves out is the normal output at mix 0: the two add up to the
// normal output, sample for sample.
TEST_P (Delta, PlusTheAlignedDrySignalIsTheNormalOutput)
{
    const auto c = GetParam();
    const auto input = material (c);
    const auto dry = render (input, c, { 0.0f, false, true, false, -3.0f });

    for (const auto mix : { 40.0f, 100.0f })
    {
        const auto normal = render (input, c, { mix, false, true, false, -3.0f });
        const auto delta = render (input, c, { mix, true, true, false, -3.0f });

        EXPECT_GT (peakOf (delta), 0.01f) << "the stages add something at mix " << mix;
        EXPECT_LT (maxDifference (sum (delta, dry), normal).worst, silence) << "mix " << mix << ": " << maxDifference (sum (delta, dry), normal);
    }
}

INSTANTIATE_TEST_SUITE_P (RatesAndModes, Delta,
                          ::testing::Values (RateAndMode { 44100.0, 0 }, RateAndMode { 44100.0, 1 }, RateAndMode { 44100.0, 2 },
                                             RateAndMode { 48000.0, 0 }, RateAndMode { 48000.0, 1 }, RateAndMode { 48000.0, 2 },
                                             RateAndMode { 96000.0, 0 }, RateAndMode { 96000.0, 2 }, RateAndMode { 192000.0, 0 },
                                             RateAndMode { 192000.0, 1 }, RateAndMode { 192000.0, 2 }));

// Gain matching scales the delta by the gains it gives the output: the delta's level moves with
// the output's when gain matching comes on.
TEST (DeltaGains, GainMatchingScalesTheDeltaAsItScalesTheOutput)
{
    for (const auto mode : { 0, 2 })
    {
        const RateAndMode c { 48000.0, mode };
        const auto input = songMaterial (2, 48000 * 6, c.rate);
        const auto settled = 48000 * 5;

        const auto outputChange = rms (render (input, c, { 100.0f, false, true, true }), settled) / rms (render (input, c, { 100.0f, false, true, false }), settled);
        const auto deltaChange = rms (render (input, c, { 100.0f, true, true, true }), settled) / rms (render (input, c, { 100.0f, true, true, false }), settled);

        ASSERT_GT (std::abs (decibels (outputChange)), 0.5) << "gain matching must change the level for this to show anything";
        EXPECT_NEAR (decibels (deltaChange), decibels (outputChange), 0.1) << "mode " << mode;
    }
}

// Switching the delta on and off mid-stream glides over 10 ms; once there, the output is the
// delta exactly (silence for neutral stages) and then the normal output again.
TEST (DeltaGlide, SwitchingGlidesWithoutAClick)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 256;
    const auto input = sine (2, blockSize * 120, 100.0, rate, 0.5f);

    NorvaneProcessor processor;
    processor.prepareToPlay (rate, blockSize);
    auto output = input;
    juce::MidiBuffer midi;

    for (int block = 0; block < 120; ++block)
    {
        processor.shared.listeningToDelta = block >= 40 && block < 80;
        juce::AudioBuffer<float> piece (output.getArrayOfWritePointers(), 2, block * blockSize, blockSize);
        processor.processBlock (piece, midi);
    }

    const auto normal = render (input, { rate, 0 }, {}, blockSize);
    const float sineStep = (float) (2.0 * juce::MathConstants<double>::pi * 100.0 / rate) * 0.5f;

    float largestStep = 0.0f;
    for (int i = 1; i < output.getNumSamples(); ++i)
        largestStep = juce::jmax (largestStep, std::abs (output.getSample (0, i) - output.getSample (0, i - 1)));
    EXPECT_LT (largestStep, sineStep * 1.2f) << "a switch between the tone and silence jumps";

    const auto glide = (int) (0.01 * rate) + 1;
    for (int i = 40 * blockSize + glide; i < 80 * blockSize; ++i)
        ASSERT_LT (std::abs (output.getSample (0, i)), silence) << "the delta of neutral stages at " << i;
    for (int i = 80 * blockSize + glide; i < output.getNumSamples(); ++i)
        ASSERT_NEAR (output.getSample (0, i), normal.getSample (0, i), 1.0e-6f) << "the normal output again at " << i;

    const auto halfWay = 40 * blockSize + glide / 2;
    EXPECT_NEAR (output.getSample (0, halfWay), 0.5f * normal.getSample (0, halfWay), 0.01f) << "half way, half the tone";
}

// The meters show what is heard: the output meter follows the delta.
TEST (DeltaMeters, TheOutputMeterFollowsTheDelta)
{
    NorvaneProcessor processor;
    processor.shared.listeningToDelta = true;
    processor.prepareToPlay (48000.0, 512);
    processInBlocks (processor, songMaterial (2, 48000, 48000.0), 512);

    const auto meters = readMeters (processor.meters());
    EXPECT_GT (meters.input.peak[0], 0.1f);
    EXPECT_LT (meters.output.peak[0], silence);
}

// A listening aid, not a setting: no state carries it, so a session opens to the normal output.
TEST (DeltaState, ASessionOpensToTheNormalOutput)
{
    NorvaneProcessor listening;
    listening.shared.listeningToDelta = true;
    juce::MemoryBlock state;
    listening.getStateInformation (state);

    NorvaneProcessor reopened;
    reopened.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_FALSE (reopened.shared.listeningToDelta.load());
    EXPECT_FALSE (state.toString().containsIgnoreCase ("delta"));
}
