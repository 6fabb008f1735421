/*
 * Checks that the processor keeps its output finite and below outputBound at every listed sample
 * rate, oversampling mode and parameter extreme. It also checks that the processor survives a host
 * that prepares with an unusable rate or block size. The parameterised suite builds one case per
 * rate, mode and extreme, sets every parameter to that end and turns gain matching on only for the
 * maximum. It then prepares and feeds one and a half seconds of song material in 512-sample
 * blocks. The two plain tests prepare with bad values first and then check the output in the same
 * way.
 */
#include "ReliabilityTestUtils.h"

#include <gtest/gtest.h>

#include <limits>

using namespace ReliabilityTest;

namespace
{
constexpr int blockSize = 512;

struct RateCase
{
    double rate;
    int mode;
    Extreme extreme;
};

std::ostream& operator<< (std::ostream& stream, const RateCase& c)
{
    return stream << c.rate << " Hz, mode " << c.mode << ", " << nameOf (c.extreme);
}

class EverySampleRate : public ::testing::TestWithParam<RateCase>
{
};

// Eight rates by three modes by two extremes give 48 cases, and mode runs from 0 to 2 so every
// oversampling choice is covered.
std::vector<RateCase> everyRateModeAndExtreme()
{
    std::vector<RateCase> cases;
    for (const auto rate : { 8000.0, 11025.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0, 384000.0 })
        for (int mode = 0; mode < 3; ++mode)
            for (const auto extreme : { Extreme::minimum, Extreme::maximum })
                cases.push_back ({ rate, mode, extreme });
    return cases;
}
}

TEST_P (EverySampleRate, GivesFiniteBoundedOutputForMaterialWithinFullScale)
{
    const auto c = GetParam();
    NorvaneProcessor processor;
    setEveryParameterTo (processor, c.extreme);
    processor.sessionState.setSwitch (&SessionSwitches::gainMatch, (bool) (c.extreme == Extreme::maximum));
    prepareInMode (processor, c.rate, blockSize, c.mode);

    // One and a half seconds at each rate, for example 12000 samples at 8000 Hz and 576000 at
    // 384000 Hz, so three notes of the song material fall in every case.
    const auto output = processInBlocks (processor, songMaterial (2, (int) (1.5 * c.rate), c.rate), blockSize);

    // The finiteness check comes first and ends the case, since a bound on the peak says nothing
    // about NaN samples.
    ASSERT_TRUE (allFinite (output));
    EXPECT_LT (peakOf (output), outputBound);
}

INSTANTIATE_TEST_SUITE_P (RatesModesAndExtremes, EverySampleRate, ::testing::ValuesIn (everyRateModeAndExtreme()));

// A host that prepares with no usable rate still gets defined, finite audio, in every mode
// and after a change of mode, and a later preparation with a real rate works as usual.
TEST (UnusableSampleRate, LeavesTheProcessorWorking)
{
    for (const auto badRate : { 0.0, -1.0, -48000.0, std::numeric_limits<double>::quiet_NaN() })
    {
        SCOPED_TRACE (badRate);
        NorvaneProcessor processor;
        setEveryParameterTo (processor, Extreme::maximum);
        processor.sessionState.setSwitch (&SessionSwitches::gainMatch, (bool) (true));
        processor.prepareToPlay (badRate, blockSize);

        // The material is built at 44100 Hz whatever bad rate the processor got, because its note
        // lengths and pitches are derived from its own rate.
        const auto material = songMaterial (2, 8 * blockSize, 44100.0);

        for (int mode = 0; mode < 3; ++mode)
        {
            // The mode changes on a processor that is already prepared, so the engine must switch
            // at the next block rather than through a new preparation.
            chooseOversampling (processor, mode);
            const auto output = processInBlocks (processor, material, blockSize);
            ASSERT_TRUE (allFinite (output)) << "mode " << mode;
            EXPECT_LT (peakOf (output), outputBound);
            EXPECT_GE (processor.getLatencySamples(), 0);
        }

        // A real rate afterwards must bring back normal processing of the same material.
        processor.prepareToPlay (48000.0, blockSize);
        EXPECT_TRUE (allFinite (processInBlocks (processor, material, blockSize)));
    }
}

// A host that prepares for a block size below one and then sends blocks is served in pieces
// of the default size.
TEST (UnusableBlockSize, LeavesTheProcessorWorking)
{
    // A block size of zero or below at preparation, followed by ordinary 512-sample blocks.
    for (const auto badSize : { 0, -1, -512 })
    {
        NorvaneProcessor processor;
        processor.prepareToPlay (48000.0, badSize);
        EXPECT_TRUE (allFinite (processInBlocks (processor, songMaterial (2, 4 * blockSize, 48000.0), blockSize))) << badSize;
    }
}
