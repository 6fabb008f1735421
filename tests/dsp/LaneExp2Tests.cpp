#include "dsp/LaneExp2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace
{
using LaneExp2::Four;

float fromBits (std::uint32_t bits)
{
    float value = 0.0f;
    std::memcpy (&value, &bits, sizeof value);
    return value;
}

std::uint32_t bitsOf (float value)
{
    std::uint32_t bits = 0;
    std::memcpy (&bits, &value, sizeof bits);
    return bits;
}

float laneExp2 (float x)
{
    return LaneExp2::exp2 (Four { x, x, x, x })[0];
}

// A correctly rounded result is within half a unit in the last place, 5.96e-8 relative at
// worst. The polynomial one degree shorter still meets this; two degrees shorter (2e-7), with a
// coefficient off in its fourth digit, or rounding x down to an integer instead of to the
// nearest one (|f| up to 1) it fails.
constexpr double errorBound = 6.0e-8;
}

// Every 97th float from -126 up to +127: all results that are normal floats, far beyond the
// -40..+40 dB the stages ask for.
TEST (LaneExp2, StaysWithinHalfAUnitInTheLastPlaceOfTheExactResult)
{
    double worst = 0.0;
    float worstAt = 0.0f;

    auto check = [&] (float x)
    {
        const auto exact = std::exp2 ((double) x);
        const auto relative = std::abs ((double) laneExp2 (x) - exact) / exact;

        if (relative > worst)
        {
            worst = relative;
            worstAt = x;
        }
    };

    for (std::uint32_t bits = 0; bits <= bitsOf (127.0f); bits += 97)
    {
        check (fromBits (bits));

        if (fromBits (bits) <= 126.0f)
            check (-fromBits (bits));
    }

    EXPECT_LE (worst, errorBound) << "at x = " << worstAt;
}

// Unity gain stays exactly unity, and whole powers of two are exact.
TEST (LaneExp2, IsExactAtWholeNumbers)
{
    EXPECT_EQ (bitsOf (laneExp2 (0.0f)), bitsOf (1.0f));
    EXPECT_EQ (bitsOf (laneExp2 (-0.0f)), bitsOf (1.0f));

    for (int n = -149; n <= 127; ++n)
        EXPECT_EQ (laneExp2 ((float) n), std::ldexp (1.0f, n)) << "at x = " << n;
}

// Beyond single precision's range the result overflows or underflows as exp2f's does.
TEST (LaneExp2, OverflowsToInfinityUnderflowsToZeroAndKeepsNaN)
{
    constexpr auto infinity = std::numeric_limits<float>::infinity();
    const auto huge = LaneExp2::exp2 (Four { 128.0f, 3.0e38f, infinity, std::numeric_limits<float>::quiet_NaN() });
    const auto tiny = LaneExp2::exp2 (Four { -151.0f, -3.0e38f, -infinity, -1000.5f });

    EXPECT_EQ (huge[0], infinity);
    EXPECT_EQ (huge[1], infinity);
    EXPECT_EQ (huge[2], infinity);
    EXPECT_TRUE (std::isnan (huge[3]));

    for (int k = 0; k < 4; ++k)
        EXPECT_EQ (bitsOf (tiny[k]), bitsOf (0.0f)) << "lane " << k;
}

// Each lane's result depends on its own input only, whatever its neighbours hold.
TEST (LaneExp2, LanesDoNotInfluenceEachOther)
{
    const float inputs[] { 0.3f, -4.25f, 17.0f, -0.49999997f };
    const auto together = LaneExp2::exp2 (Four { inputs[0], inputs[1], inputs[2], inputs[3] });

    for (int k = 0; k < 4; ++k)
        EXPECT_EQ (bitsOf (together[k]), bitsOf (laneExp2 (inputs[k]))) << "lane " << k;
}
