#pragma once

#include "FilterLanes.h"

// tanh of four values at once, as x P(x^2) / Q(x^2) with polynomials of degree 5 and 4: a
// rational approximation fitted to tanh on [0, 9.1] for the least greatest relative error,
// 1.5e-9. It is evaluated in double precision, so the only rounding that counts is the last
// one: every result is within 6.1e-8 of tanh, relative (under one unit in the last place), it
// never falls as its input rises and never leaves [-1, 1]. glibc's tanhf (2.36) gives the same
// bits for 97 % of all inputs and is at most 2 units away on the rest; four lanes of this cost
// a fraction of four calls to it.
//
// Inputs beyond +-clampAt take its value, where the result is exactly +-1 as tanh's is, rounded.
// x P / Q is odd to the bit, so the sign of zero stays. Small inputs give themselves, NaN stays
// NaN and +-inf gives +-1.
namespace LaneTanh
{
    using FilterLanes::Four;
    using FilterLanes::WideFour;

    // The smallest input whose result is exactly 1; beyond the fitted range the rational
    // function would fall away from 1.
    inline constexpr float clampAt = 9.00226212f;

    inline Four tanh (Four x) noexcept
    {
        constexpr double p0 = 0.99999999857115394, p1 = 0.1367612279644447, p2 = 0.0038635751442364875,
                         p3 = 2.7911556837570654e-5, p4 = 3.0354547922653174e-8, p5 = -1.2032862497666044e-11;
        constexpr double q0 = 1.0, q1 = 0.47009454741353705, q2 = 0.027228446705153642,
                         q3 = 0.00039302510894860628, q4 = 1.2806672335336951e-6;

        // Comparisons with NaN are false, so NaN passes the clamp untouched.
        x = x > clampAt ? Four {} + clampAt : x;
        x = x < -clampAt ? Four {} - clampAt : x;

        const WideFour w = __builtin_convertvector (x, WideFour);
        const WideFour t = w * w;
        const WideFour p = p0 + t * (p1 + t * (p2 + t * (p3 + t * (p4 + t * p5))));
        const WideFour q = q0 + t * (q1 + t * (q2 + t * (q3 + t * q4)));
        return __builtin_convertvector (w * p / q, Four);
    }
}
