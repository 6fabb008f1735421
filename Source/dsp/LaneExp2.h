#pragma once

#include "FilterLanes.h"

#include <cstring>

// 2^x of four values at once. The power splits as 2^n 2^f, with n the integer nearest to x and
// |f| <= 1/2; 2^f = e^(f ln 2) is its Taylor polynomial of degree 8, whose remainder stays below
// 3e-10 relative there, and 2^n goes straight into the exponent bits. It is evaluated in double
// precision, so the only rounding that counts is the last one: every result is within 6e-8 of
// 2^x, relative (a correctly rounded one is within 5.96e-8), whole powers of two come out exact
// and 2^0 is exactly 1. Four lanes of this cost a fraction of four calls to exp2f.
//
// Inputs beyond +-1000 take that value, which still overflows to infinity or underflows to 0 in
// single precision as exp2f does; NaN stays NaN.
namespace LaneExp2
{
    using FilterLanes::Four;
    using FilterLanes::WideFour;
    using WideBits = LaneVectors::UInt64x4;

    inline Four exp2 (Four x) noexcept
    {
        // Adding 1.5 * 2^52 rounds a double of magnitude below 2^51 to the nearest integer, which
        // then sits in the low bits of the sum.
        constexpr double roundingShift = 0x1.8p52;
        constexpr unsigned long long roundingShiftBits = 0x4338000000000000ULL;
        constexpr unsigned long long exponentBias = 1023;
        constexpr double limit = 1000.0;

        // (ln 2)^k / k!
        constexpr double c1 = 0.6931471805599453, c2 = 0.2402265069591007, c3 = 0.055504108664821576,
                         c4 = 0.009618129107628477, c5 = 0.0013333558146428441, c6 = 0.00015403530393381606,
                         c7 = 1.5252733804059838e-05, c8 = 1.3215486790144305e-06;

        WideFour w = __builtin_convertvector (x, WideFour);

        // Comparisons with NaN are false, so NaN passes the clamp untouched.
        w = w > limit ? WideFour {} + limit : w;
        w = w < -limit ? WideFour {} - limit : w;

        const WideFour shifted = w + roundingShift;
        const WideFour n = shifted - roundingShift;
        const WideFour f = w - n;
        const WideFour fraction = 1.0 + f * (c1 + f * (c2 + f * (c3 + f * (c4 + f * (c5 + f * (c6 + f * (c7 + f * c8)))))));

        // Unsigned, so that even the bits of NaN shift without undefined behaviour.
        WideBits bits;
        std::memcpy (&bits, &shifted, sizeof bits);
        const WideBits scaleBits = (bits - roundingShiftBits + exponentBias) << 52;
        WideFour scale;
        std::memcpy (&scale, &scaleBits, sizeof scale);

        return __builtin_convertvector (fraction * scale, Four);
    }
}
