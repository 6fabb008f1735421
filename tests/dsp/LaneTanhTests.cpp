#include "dsp/LaneTanh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace
{
using LaneTanh::Four;

std::uint32_t bitsOf (float value)
{
    std::uint32_t bits = 0;
    std::memcpy (&bits, &value, sizeof bits);
    return bits;
}

float fromBits (std::uint32_t bits)
{
    float value = 0.0f;
    std::memcpy (&value, &bits, sizeof value);
    return value;
}

float laneTanh (float x)
{
    return LaneTanh::tanh (Four { x, x, x, x })[0];
}

// Calls check with every step-th float from 0 up to infinity and with infinity itself, four at
// a time, and their lane results. The sweep passes through subnormals, tiny, ordinary and huge
// inputs alike.
template <typename Check>
void sweepPositiveFloats (std::uint32_t step, Check&& check)
{
    const auto end = bitsOf (std::numeric_limits<float>::infinity());

    for (std::uint64_t bits = 0; bits <= end; bits += 4ull * step)
    {
        Four x {};
        for (int k = 0; k < 4; ++k)
            x[k] = fromBits ((std::uint32_t) std::min<std::uint64_t> (bits + (std::uint64_t) k * step, end));

        const auto y = LaneTanh::tanh (x);
        for (int k = 0; k < 4; ++k)
            check (x[k], y[k]);
    }
}

// Under one unit in the last place of single precision anywhere in (0, 1): the approximation
// measures 6.1e-8 at worst, as a correctly rounded tanh would. The same fit with only its last
// multiplication and division in single precision (1.8e-7), a coarser fit (a pair of degree 3:
// 6e-6), a coefficient off in its fourth digit (1.2e-3) or a clamp at 8 (2.4e-7) all miss it.
constexpr double errorBound = 1.0e-7;
}

// Against tanh in double precision, in absolute and in relative terms (the relative error keeps
// small inputs honest, where the absolute one says nothing).
TEST (LaneTanh, StaysWithinTheErrorBoundOfTheExactResult)
{
    double worstAbsolute = 0.0, worstRelative = 0.0;
    float worstAbsoluteAt = 0.0f, worstRelativeAt = 0.0f;

    sweepPositiveFloats (257, [&] (float x, float y)
    {
        const auto exact = std::tanh ((double) x);
        const auto absolute = std::abs ((double) y - exact);
        const auto relative = x > 0.0f ? absolute / exact : absolute;

        if (absolute > worstAbsolute)
        {
            worstAbsolute = absolute;
            worstAbsoluteAt = x;
        }

        if (relative > worstRelative)
        {
            worstRelative = relative;
            worstRelativeAt = x;
        }
    });

    EXPECT_LE (worstAbsolute, errorBound) << "at x = " << worstAbsoluteAt;
    EXPECT_LE (worstRelative, errorBound) << "at x = " << worstRelativeAt;
}

// Never beyond +-1, however large the input, and never falling as its input rises; on a coarse
// grid, whose steps raise tanh by far more than the rounding, every result rises strictly.
TEST (LaneTanh, RisesWithItsInputAndNeverLeavesPlusMinusOne)
{
    float greatestSoFar = 0.0f, worstFall = 0.0f, worstFallAt = 0.0f, beyondOneAt = 0.0f;

    sweepPositiveFloats (61, [&] (float x, float y)
    {
        if (y > 1.0f && beyondOneAt == 0.0f)
            beyondOneAt = x;

        if (greatestSoFar - y > worstFall)
        {
            worstFall = greatestSoFar - y;
            worstFallAt = x;
        }

        greatestSoFar = std::max (greatestSoFar, y);
    });

    EXPECT_EQ (beyondOneAt, 0.0f) << "above 1 at x = " << beyondOneAt;
    EXPECT_EQ (worstFall, 0.0f) << "at x = " << worstFallAt;

    float previous = laneTanh (0.0f);
    for (float x = 0.01f; x < 5.0f; x += 0.01f)
    {
        const auto y = laneTanh (x);
        EXPECT_GT (y, previous) << "at x = " << x;
        previous = y;
    }
}

TEST (LaneTanh, IsOddAndKeepsTheSignOfZero)
{
    for (const float x : { 1.0e-40f, 1.0e-20f, 1.0e-8f, 0.01f, 0.3f, 0.9f, 1.0f, 2.5f, 8.0f, 9.5f, 21.9f, 22.0f, 50.0f })
        EXPECT_EQ (bitsOf (laneTanh (-x)), bitsOf (-laneTanh (x))) << "at x = " << x;

    EXPECT_EQ (bitsOf (laneTanh (0.0f)), bitsOf (0.0f));
    EXPECT_EQ (bitsOf (laneTanh (-0.0f)), bitsOf (-0.0f));
}

TEST (LaneTanh, GivesPlusOrMinusOneForInfinityAndNaNForNaN)
{
    constexpr auto infinity = std::numeric_limits<float>::infinity();
    const auto y = LaneTanh::tanh (Four { infinity, -infinity, std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN() });

    EXPECT_EQ (y[0], 1.0f);
    EXPECT_EQ (y[1], -1.0f);
    EXPECT_TRUE (std::isnan (y[2]));
    EXPECT_TRUE (std::isnan (y[3]));
}

// Each lane's result depends on its own input only, whatever its neighbours hold.
TEST (LaneTanh, LanesDoNotInfluenceEachOther)
{
    const float inputs[] { 0.2f, -1.7f, 12.0f, 3.0e-9f };
    const auto together = LaneTanh::tanh (Four { inputs[0], inputs[1], inputs[2], inputs[3] });

    for (int k = 0; k < 4; ++k)
        EXPECT_EQ (bitsOf (together[k]), bitsOf (laneTanh (inputs[k]))) << "lane " << k;
}
