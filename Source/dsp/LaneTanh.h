#pragma once

#include "FilterLanes.h"

#include <cstdint>

// tanh of four values at once, to the bit what glibc's tanhf gives for every one of the 2^32
// inputs (checked exhaustively on glibc 2.36), for less than the cost of four calls. It follows
// the single-precision tanh and expm1 of fdlibm, as glibc does, with every branch computed and
// the lane's own picked, so the same arithmetic runs on every lane. NaN stays NaN, +-inf gives
// +-1.
//
// The algorithm and its constants are from fdlibm:
// Copyright (C) 1993 by Sun Microsystems, Inc. All rights reserved.
// Developed at SunPro, a Sun Microsystems, Inc. business.
// Permission to use, copy, modify, and distribute this software is freely granted, provided
// that this notice is preserved.
namespace LaneTanh
{
    using FilterLanes::Four;
    using Bits = std::int32_t __attribute__ ((vector_size (16)));

    inline Four asFloats (Bits bits) noexcept { return (Four) bits; }
    inline Bits bitsOf (Four values) noexcept { return (Bits) values; }
    inline Four all (float value) noexcept { return Four {} + value; }
    inline Bits all (std::int32_t value) noexcept { return Bits {} + value; }

    // Lane by lane, ifTrue where the mask (all ones or all zeros, as comparisons give) is set.
    inline Four pick (Bits mask, Four ifTrue, Four ifFalse) noexcept
    {
        return asFloats ((mask & bitsOf (ifTrue)) | (~mask & bitsOf (ifFalse)));
    }

    inline Bits pick (Bits mask, Bits ifTrue, Bits ifFalse) noexcept
    {
        return (mask & ifTrue) | (~mask & ifFalse);
    }

    // Multiplies by 2^k through the exponent bits, as fdlibm does.
    inline Four scaledByPowerOfTwo (Four y, Bits k) noexcept
    {
        return asFloats (bitsOf (y) + k * (1 << 23));
    }

    // exp(x) - 1 for the arguments tanh passes: x in (-2, 0] or in [2, 44]. The argument is
    // reduced to r = x - k ln2 (r + c carrying the rounding) and a rational approximation taken
    // on r. On these arguments k is 0 or -1 (x > -1.5 ln2), -2 or -3, or 3 to 64.
    inline Four expMinusOne (Four x) noexcept
    {
        constexpr float ln2Hi = 6.9313812256e-01f, ln2Lo = 9.0580006145e-06f, invLn2 = 1.4426950216e+00f;
        constexpr float q1 = -3.3333335072e-02f, q2 = 1.5873016091e-03f, q3 = -7.9365076090e-05f,
                        q4 = 4.0082177293e-06f, q5 = -2.0109921195e-07f;

        const Bits magnitudeBits = bitsOf (x) & 0x7fffffff;
        const Bits reduced = magnitudeBits > 0x3eb17218;  // |x| > ln2 / 2
        const Bits withinOneAndHalfLn2 = magnitudeBits < 0x3f851592;
        const Bits tiny = magnitudeBits < 0x33000000;     // |x| < 2^-25: the result is x

        const Bits kFar = __builtin_convertvector (x * invLn2 + pick (x < 0.0f, all (-0.5f), all (0.5f)), Bits);
        const Four kFarAsFloat = __builtin_convertvector (kFar, Four);
        const Four hi = pick (withinOneAndHalfLn2, x + ln2Hi, x - kFarAsFloat * ln2Hi);
        const Four lo = pick (withinOneAndHalfLn2, all (-ln2Lo), kFarAsFloat * ln2Lo);
        const Four hiMinusLo = hi - lo;

        const Bits k = pick (reduced, pick (withinOneAndHalfLn2, all (-1), kFar), all (0));
        const Four r = pick (reduced, hiMinusLo, x);
        const Four c = pick (reduced, (hi - hiMinusLo) - lo, Four {});

        const Four halfR = 0.5f * r;
        const Four halfRSquared = r * halfR;
        const Four r1 = 1.0f + halfRSquared * (q1 + halfRSquared * (q2 + halfRSquared * (q3 + halfRSquared * (q4 + halfRSquared * q5))));
        const Four t = 3.0f - r1 * halfR;
        const Four e0 = halfRSquared * ((r1 - t) / (6.0f - r * t));
        const Four forKZero = r - (r * e0 - halfRSquared);

        const Four e = (r * (e0 - c) - c) - halfRSquared;
        const Four forKMinusOne = 0.5f * (r - e) - 0.5f;
        const Four forKFar = scaledByPowerOfTwo (1.0f - (e - r), k) - 1.0f;
        const Four twoToMinusK = asFloats ((0x7f - k) * (1 << 23));
        const Four forKBelow23 = scaledByPowerOfTwo ((1.0f - twoToMinusK) - (e - r), k);
        const Four forKFrom23 = scaledByPowerOfTwo ((r - (e + twoToMinusK)) + 1.0f, k);

        Four result = pick (k < 23, forKBelow23, forKFrom23);
        result = pick ((k <= -2) | (k > 56), forKFar, result);
        result = pick (k == -1, forKMinusOne, result);
        result = pick (k == 0, forKZero, result);
        return pick (tiny, x, result);
    }

    inline Four tanh (Four x) noexcept
    {
        const Bits magnitudeBits = bitsOf (x) & 0x7fffffff;
        const Four magnitude = asFloats (magnitudeBits);
        const Bits atLeastOne = magnitudeBits >= 0x3f800000;

        const Bits belowTwentyTwo = magnitudeBits < 0x41b00000;

        // Lanes at or beyond 22 (and NaN) take exp(0) - 1 instead, which they never use.
        const Four argument = pick (belowTwentyTwo, pick (atLeastOne, 2.0f * magnitude, -2.0f * magnitude), Four {});
        const Four t = expMinusOne (argument);
        const Four ofMagnitude = pick (belowTwentyTwo, pick (atLeastOne, 1.0f - 2.0f / (t + 2.0f), -t / (t + 2.0f)), all (1.0f));
        const Four withSign = asFloats (bitsOf (ofMagnitude) | (bitsOf (x) & all ((std::int32_t) 0x80000000)));

        const Four tiny = x * (1.0f + x); // |x| < 2^-55
        const Four result = pick (magnitudeBits < 0x24000000, tiny, withSign);
        return pick (magnitudeBits > 0x7f800000, x + x, result);
    }
}
