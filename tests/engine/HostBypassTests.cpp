#include "SineProbe.h"

// The host's bypass keeps a bypassed track in time: the input delayed by exactly the reported
// latency, reached and left through a short crossfade.
using namespace EngineTest;
using namespace SineProbe;

namespace
{
class HostBypass : public ::testing::TestWithParam<RateAndMode>
{
};

// How a bypass reaches the processor: a host calls processBlockBypassed (an LV2 host, by its
// enable port), or the bypass parameter is set (a VST3 host's bypass, or the editor's switch).
enum class BypassBy
{
    hostCall,
    parameter
};

// Processes the input in blocks; `bypassedFrom(start)` says whether the block that starts
// there is bypassed.
template <typename BypassRule>
juce::AudioBuffer<float> render (const juce::AudioBuffer<float>& input, const RateAndMode& c, int& latency, BypassRule bypassedFrom,
                                 BypassBy by = BypassBy::hostCall, bool delta = false)
{
    NorvaneProcessor processor;
    processor.shared.listeningToDelta = delta;
    engageEveryStage (processor, StandardStages::strong);
    chooseOversampling (processor, c.mode);
    processor.prepareToPlay (c.rate, 256);
    latency = processor.getLatencySamples();

    auto output = input;
    juce::MidiBuffer midi;

    for (int start = 0; start < output.getNumSamples(); start += 256)
    {
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), output.getNumChannels(), start,
                                        juce::jmin (256, output.getNumSamples() - start));

        if (by == BypassBy::parameter)
        {
            processor.bypass().setValueNotifyingHost (bypassedFrom (start) ? 1.0f : 0.0f);
            processor.processBlock (block, midi);
        }
        else if (bypassedFrom (start))
        {
            processor.processBlockBypassed (block, midi);
        }
        else
        {
            processor.processBlock (block, midi);
        }
    }

    return output;
}

// The largest step between neighbouring samples that a linear crossfade between `processed`
// and `bypassed`, moving by at most fadeStep per sample, cannot explain.
float largestUnexplainedStep (const juce::AudioBuffer<float>& output, const juce::AudioBuffer<float>& processed,
                              const juce::AudioBuffer<float>& bypassed, float fadeStep)
{
    float worst = 0.0f;

    for (int c = 0; c < output.getNumChannels(); ++c)
        for (int i = 1; i < output.getNumSamples(); ++i)
        {
            const auto step = std::abs (output.getSample (c, i) - output.getSample (c, i - 1));
            const auto ownSteps = juce::jmax (std::abs (processed.getSample (c, i) - processed.getSample (c, i - 1)),
                                              std::abs (bypassed.getSample (c, i) - bypassed.getSample (c, i - 1)));
            const auto fadeShare = fadeStep * std::abs (processed.getSample (c, i - 1) - bypassed.getSample (c, i - 1));
            worst = juce::jmax (worst, step - ownSteps - fadeShare);
        }

    return worst;
}
}

TEST_P (HostBypass, GivesTheInputDelayedByTheReportedLatency)
{
    const auto c = GetParam();
    const auto input = testSignal (2, 16384, c.rate);
    int latency = 0;
    const auto output = render (input, c, latency, [] (int) { return true; });
    const auto expected = delayed (input, latency);

    // Bypassed from the first block after preparation, as a session saved bypassed opens: the
    // delayed input from the first sample, with no fade from the processed signal.
    float worst = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < output.getNumSamples(); ++i)
            worst = juce::jmax (worst, std::abs (output.getSample (ch, i) - expected.getSample (ch, i)));

    EXPECT_EQ (worst, 0.0f);
}

TEST_P (HostBypass, TogglesWithoutAStep)
{
    const auto c = GetParam();
    const auto input = sine (2, 32768, 440.0, c.rate, 0.5f);
    int latency = 0;
    const auto processed = render (input, c, latency, [] (int) { return false; });
    const auto bypassed = delayed (input, latency);

    // On, off and on again, each for long enough to finish its fade.
    const auto toggled = render (input, c, latency, [] (int start) { return (start / 4096) % 2 == 1; });
    const auto fadeStep = (float) (1.0 / (0.01 * c.rate));

    EXPECT_LT (largestUnexplainedStep (toggled, processed, bypassed, fadeStep), 1.0e-5f);

    // A switch with no fade would leave a step as large as the two signals' difference.
    const auto jumped = [&] {
        auto spliced = processed;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < spliced.getNumSamples(); ++i)
                if ((i / 4096) % 2 == 1)
                    spliced.setSample (ch, i, bypassed.getSample (ch, i));
        return spliced;
    }();
    EXPECT_GT (largestUnexplainedStep (jumped, processed, bypassed, fadeStep), 1.0e-3f);
}

// Each toggle crosses over linearly in exactly 10 ms: every sample of the fade has moved one
// step of it further, none arrives early, and the first sample after it is the new signal
// itself: the delayed input going into bypass, the processed signal coming out of it.
TEST_P (HostBypass, CrossesOverInExactlyTenMillisecondsBothWays)
{
    const auto c = GetParam();
    const auto input = sine (2, 12288, 440.0, c.rate, 0.5f);
    int latency = 0;
    const auto processed = render (input, c, latency, [] (int) { return false; });
    const auto bypassed = delayed (input, latency);
    const auto output = render (input, c, latency, [] (int start) { return start >= 4096 && start < 8192; });
    const auto fadeLength = juce::roundToInt (0.01 * c.rate);

    struct Toggle
    {
        const char* what;
        int at, end;
        const juce::AudioBuffer<float>& from;
        const juce::AudioBuffer<float>& to;
    };

    const Toggle toggles[] { { "into bypass", 4096, 8192, processed, bypassed },
                             { "out of bypass", 8192, output.getNumSamples(), bypassed, processed } };

    for (const auto& toggle : toggles)
    {
        SCOPED_TRACE (toggle.what);

        // Where the two signals differ clearly, the new one's share of a sample says how far
        // the fade has got.
        float worstShare = 0.0f;
        int measured = 0;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < fadeLength; ++i)
            {
                const auto n = toggle.at + i;
                const auto gap = toggle.to.getSample (ch, n) - toggle.from.getSample (ch, n);
                if (std::abs (gap) < 0.05f)
                    continue;

                const auto share = (output.getSample (ch, n) - toggle.from.getSample (ch, n)) / gap;
                worstShare = juce::jmax (worstShare, std::abs (share - (float) (i + 1) / (float) fadeLength));
                ++measured;
            }

        EXPECT_GT (measured, fadeLength / 2);
        EXPECT_LT (worstShare, 1.0e-3f) << "one sample of the fade moves it by " << 1.0f / (float) fadeLength;

        float afterFade = 0.0f;
        for (int ch = 0; ch < 2; ++ch)
            for (int n = toggle.at + fadeLength; n < toggle.end; ++n)
                afterFade = juce::jmax (afterFade, std::abs (output.getSample (ch, n) - toggle.to.getSample (ch, n)));

        EXPECT_EQ (afterFade, 0.0f);
    }
}

// The editor's switch and a VST3 host's bypass set the bypass parameter; it sounds exactly like
// the bypass an LV2 host calls for, fades included, and it wins over the delta.
TEST_P (HostBypass, TheBypassParameterSoundsLikeTheHostsCallAndWinsOverTheDelta)
{
    const auto c = GetParam();
    const auto input = testSignal (2, 16384, c.rate);
    const auto toggled = [] (int start) { return (start / 4096) % 2 == 1; };
    int latency = 0;

    const auto byCall = render (input, c, latency, toggled);
    EXPECT_EQ (maxDifference (render (input, c, latency, toggled, BypassBy::parameter), byCall).worst, 0.0f);

    const auto bypassedDelta = render (input, c, latency, [] (int) { return true; }, BypassBy::parameter, true);
    EXPECT_EQ (maxDifference (bypassedDelta, delayed (input, latency)).worst, 0.0f);
}

INSTANTIATE_TEST_SUITE_P (RatesAndModes, HostBypass,
                          ::testing::Values (RateAndMode { 48000.0, 0 }, RateAndMode { 48000.0, 1 }, RateAndMode { 48000.0, 2 },
                                             RateAndMode { 44100.0, 0 }, RateAndMode { 44100.0, 2 }));
