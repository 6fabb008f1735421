#include "SineProbe.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>
#include <utility>
#include <vector>

// The output DC blocker is a first-order high-pass with its corner at 10 Hz at every rate: it
// takes offsets away and leaves kick drums, bass and 808s as they came in.
using namespace EngineTest;
using namespace SineProbe;

namespace
{
using Settings = std::vector<std::pair<const char*, float>>;

juce::AudioBuffer<float> render (const juce::AudioBuffer<float>& input, double rate, const Settings& settings)
{
    NorvaneProcessor processor;
    for (const auto& [id, value] : settings)
        setParameter (processor, id, value);
    processor.prepareToPlay (rate, 512);
    return processInBlocks (processor, input, 512);
}

// A steady sine's gain through the processor at neutral settings but for the mix.
double neutralGainAt (double hz, double rate, float mix)
{
    const auto length = (int) (rate * 0.5);
    const auto output = render (sine (2, length + (int) rate, hz, rate, 0.25f), rate, { { "mix", mix } });
    return magnitudeAt (output, 0, hz, rate, length) / 0.25;
}

// y = x - x1 + p * y1 with p = 1 - 2 pi 10 / rate.
double blockerGain (double hz, double rate)
{
    const auto pole = 1.0 - 2.0 * pi * 10.0 / rate;
    const auto z1 = std::polar (1.0, -2.0 * pi * hz / rate);
    return std::abs ((1.0 - z1) / (1.0 - pole * z1));
}

double meanOf (const juce::AudioBuffer<float>& buffer, int channel, int start, int length)
{
    double sum = 0.0;
    for (int i = start; i < start + length; ++i)
        sum += buffer.getSample (channel, i);
    return sum / length;
}

class OutputDcBlocker : public ::testing::TestWithParam<double>
{
};

std::string rateName (const ::testing::TestParamInfo<double>& param)
{
    return std::to_string ((int) param.param) + "Hz";
}
}

// With every stage neutral, and with the processed signal faded out, the response is the
// blocker's own: 20, 40 and 80 Hz within 1, 0.3 and 0.1 dB of 1 kHz.
TEST_P (OutputDcBlocker, KeepsTheBassAtNeutralSettings)
{
    struct Case
    {
        double hz;
        double withinDbOf1k;
    };

    const auto rate = GetParam();

    for (const auto mix : { 100.0f, 0.0f })
    {
        const auto at1k = neutralGainAt (1000.0, rate, mix);
        EXPECT_NEAR (decibels (at1k), decibels (blockerGain (1000.0, rate)), 0.02) << "1 kHz at mix " << mix;

        for (const auto& c : { Case { 20.0, 1.0 }, Case { 40.0, 0.3 }, Case { 80.0, 0.1 } })
        {
            SCOPED_TRACE (testing::Message() << c.hz << " Hz at mix " << mix);
            const auto gain = neutralGainAt (c.hz, rate, mix);
            EXPECT_NEAR (decibels (gain), decibels (blockerGain (c.hz, rate)), 0.02);
            EXPECT_NEAR (decibels (gain), decibels (at1k), c.withinDbOf1k);
        }
    }
}

// An offset of 0.1 under a sine: what it leaves at the output is the difference from the sine
// alone, 0.1 exp (-2 pi 10 t) for a 10 Hz corner, about 1e-8 after a quarter second.
TEST_P (OutputDcBlocker, RemovesAnOffsetWithinAQuarterSecond)
{
    const auto rate = GetParam();
    const auto quarterSecond = (int) (rate * 0.25);
    const auto clean = sine (2, 2 * quarterSecond, 100.0, rate, 0.25f);
    auto offset = clean;
    for (int c = 0; c < offset.getNumChannels(); ++c)
        juce::FloatVectorOperations::add (offset.getWritePointer (c), 0.1f, offset.getNumSamples());

    for (const auto mix : { 100.0f, 0.0f })
    {
        const Settings settings { { "mix", mix } };
        auto left = render (offset, rate, settings);
        const auto sineAlone = render (clean, rate, settings);
        for (int c = 0; c < left.getNumChannels(); ++c)
            left.addFrom (c, 0, sineAlone, c, 0, left.getNumSamples(), -1.0f);

        EXPECT_LT (peakOf (left, quarterSecond), 1.0e-5f) << "mix " << mix;
    }
}

// The asymmetric saturation at its strongest makes DC from a sine (around -30 dBFS were nothing to
// block it); none of it stays steady at the output.
TEST_P (OutputDcBlocker, LeavesNoSteadyDcFromSaturation)
{
    const auto rate = GetParam();
    const auto second = (int) rate;

    for (const auto character : { -100.0f, 100.0f })
    {
        const auto output = render (sine (2, 3 * second, 100.0, rate, 0.5f), rate, { { "warmth", 100.0f }, { "character", character } });

        // The last second holds whole cycles of the 100 Hz sine and its harmonics, so its mean
        // is the DC alone.
        for (int c = 0; c < output.getNumChannels(); ++c)
            EXPECT_LT (decibels (std::abs (meanOf (output, c, 2 * second, second))), -80.0) << "character " << character << ", channel " << c;
    }
}

// Two channels with different material and different offsets, processed in blocks: each comes
// out as the same channel does through a blocker of its own, so neither channel's history leaks
// into the other, within a block or from one block to the next.
TEST (OutputDcBlockerChannels, EachChannelKeepsAHistoryOfItsOwn)
{
    auto stereo = songMaterial (2, 6000, 44100.0);
    stereo.applyGain (0, 0, stereo.getNumSamples(), 0.5f);
    juce::FloatVectorOperations::add (stereo.getWritePointer (0), 0.3f, stereo.getNumSamples());
    juce::FloatVectorOperations::add (stereo.getWritePointer (1), -0.2f, stereo.getNumSamples());
    const auto input = stereo;

    DcBlocker blocker;
    for (int start = 0; start < stereo.getNumSamples(); start += 100)
    {
        float* channels[] { stereo.getWritePointer (0, start), stereo.getWritePointer (1, start) };
        applyDcBlocker (blocker, channels, 2, std::min (100, stereo.getNumSamples() - start));
    }

    for (int c = 0; c < 2; ++c)
    {
        juce::AudioBuffer<float> alone (1, input.getNumSamples());
        alone.copyFrom (0, 0, input, c, 0, input.getNumSamples());
        DcBlocker own;
        applyDcBlocker (own, alone.getArrayOfWritePointers(), 1, alone.getNumSamples());

        float worst = 0.0f;
        for (int i = 0; i < alone.getNumSamples(); ++i)
            worst = std::max (worst, std::abs (stereo.getSample (c, i) - alone.getSample (0, i)));
        EXPECT_LT (worst, 1.0e-6f) << "channel " << c;
    }
}

INSTANTIATE_TEST_SUITE_P (Rates, OutputDcBlocker, ::testing::Values (44100.0, 48000.0, 96000.0, 192000.0), rateName);
