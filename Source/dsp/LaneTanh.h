#pragma once

#include "FilterLanes.h"

#include <type_traits>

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

    // The fitted rational function's numerator and denominator at t = x^2, so that tanh x is
    // x p / q, in the lanes' own precision. In double precision every result of tanh below is
    // within 6.1e-8 of tanh; in single precision within a few units in the last place.
    template <typename Lanes>
    inline void fittedTerms (Lanes t, Lanes& p, Lanes& q) noexcept
    {
        using Value = std::remove_cv_t<std::remove_reference_t<decltype (t[0])>>;
        constexpr Value p0 = (Value) 0.99999999857115394, p1 = (Value) 0.1367612279644447, p2 = (Value) 0.0038635751442364875,
                        p3 = (Value) 2.7911556837570654e-5, p4 = (Value) 3.0354547922653174e-8, p5 = (Value) -1.2032862497666044e-11;
        constexpr Value q0 = (Value) 1.0, q1 = (Value) 0.47009454741353705, q2 = (Value) 0.027228446705153642,
                        q3 = (Value) 0.00039302510894860628, q4 = (Value) 1.2806672335336951e-6;

        p = p0 + t * (p1 + t * (p2 + t * (p3 + t * (p4 + t * p5))));
        q = q0 + t * (q1 + t * (q2 + t * (q3 + t * q4)));
    }

    inline Four tanh (Four x) noexcept
    {
        // Comparisons with NaN are false, so NaN passes the clamp untouched.
        x = x > clampAt ? Four {} + clampAt : x;
        x = x < -clampAt ? Four {} - clampAt : x;

        const WideFour w = __builtin_convertvector (x, WideFour);
        WideFour p, q;
        fittedTerms (w * w, p, q);
        return __builtin_convertvector (w * p / q, Four);
    }
}
