#include "SineProbe.h"

#include <complex>

// The output DC blocker keeps the corner it has at 44.1 kHz at every rate: a session sounds
// as full at 192 kHz as at 44.1 kHz.
using namespace EngineTest;
using namespace SineProbe;

namespace
{
double neutralGainAt (double hz, double rate)
{
    NorvaneProcessor processor;
    processor.prepareToPlay (rate, 512);
    const auto length = (int) (rate * 0.5);
    const auto output = processInBlocks (processor, sine (2, length + (int) rate, hz, rate, 0.25f), 512);
    return magnitudeAt (output, 0, hz, rate, length) / 0.25;
}

// y = x - x1 + p * y1
double blockerGain (double pole, double hz, double rate)
{
    const auto z1 = std::polar (1.0, -2.0 * pi * hz / rate);
    return std::abs ((1.0 - z1) / (1.0 - pole * z1));
}
}

TEST (OutputDcBlocker, KeepsTheLowEndOf44k1AtEveryRate)
{
    for (const auto hz : { 20.0, 40.0, 80.0, 150.0 })
    {
        const auto at44k1 = neutralGainAt (hz, 44100.0);
        EXPECT_NEAR (decibels (at44k1), decibels (blockerGain (0.995, hz, 44100.0)), 0.02) << hz << " Hz at 44.1 kHz";

        for (const auto rate : { 48000.0, 96000.0, 192000.0 })
            EXPECT_NEAR (decibels (neutralGainAt (hz, rate)), decibels (at44k1), 0.1) << hz << " Hz at " << rate << " Hz";
    }
}
