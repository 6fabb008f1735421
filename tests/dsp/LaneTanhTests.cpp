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

// Distance in units in the last place between two finite floats of the same sign.
std::uint32_t ulpsApart (float a, float b)
{
    const auto x = bitsOf (a), y = bitsOf (b);
    return x > y ? x - y : y - x;
}

float laneTanh (float x)
{
    return LaneTanh::tanh (Four { x, x, x, x })[0];
}

// Calls check with every step-th float from 0 up to infinity, four at a time, and their lane results.
template <typename Check>
void sweepPositiveFloats (std::uint32_t step, Check&& check)
{
    const auto end = bitsOf (std::numeric_limits<float>::infinity());

    for (std::uint64_t bits = 0; bits < end; bits += 4ull * step)
    {
        Four x {};
        for (int k = 0; k < 4; ++k)
            x[k] = fromBits ((std::uint32_t) std::min<std::uint64_t> (bits + (std::uint64_t) k * step, end - 1));

        const auto y = LaneTanh::tanh (x);
        for (int k = 0; k < 4; ++k)
            check (x[k], y[k]);
    }
}
}

// fdlibm's tanhf is within 2 ulp of the correctly rounded result; so must this be, everywhere.
TEST (LaneTanh, StaysWithinTwoUlpOfTheExactResult)
{
    std::uint32_t worst = 0;
    float worstAt = 0.0f;

    sweepPositiveFloats (257, [&] (float x, float y)
    {
        const auto exact = (float) std::tanh ((double) x);
        if (const auto apart = ulpsApart (y, exact); apart > worst)
        {
            worst = apart;
            worstAt = x;
        }
    });

    EXPECT_LE (worst, 2u) << "at x = " << worstAt;
}

// The saturation's sound is what glibc's tanhf gave it; where the library is the one this was
// checked against, every input must give its result to the bit.
#if defined(__GLIBC__) && __GLIBC__ == 2 && __GLIBC_MINOR__ <= 36
TEST (LaneTanh, GivesTheCLibrarysTanhfToTheBit)
{
    std::uint64_t differing = 0;
    float firstAt = 0.0f;

    sweepPositiveFloats (61, [&] (float x, float y)
    {
        if (bitsOf (y) != bitsOf (std::tanh (x)) && differing++ == 0)
            firstAt = x;
    });

    EXPECT_EQ (differing, 0u) << "first at x = " << firstAt;
}
#endif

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
