#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

// Running state of one signal through one section.
struct BiquadState
{
    float z1 = 0.0f, z2 = 0.0f;
};

// The same in double precision, for sections run in double (see FilterLanes.h).
struct WideBiquadState
{
    double z1 = 0.0, z2 = 0.0;
};

// Second-order IIR section: cookbook coefficients, already normalised by a0.
struct Biquad
{
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f;
    float a0 = 1.0f, a1 = 0.0f, a2 = 0.0f;

    // Transposed direct form II.
    float process (float x, BiquadState& state) const noexcept;
};

inline float Biquad::process (float x, BiquadState& state) const noexcept
{
    const float y = b0 * x + state.z1;
    state.z1 = b1 * x - a1 * y + state.z2;
    state.z2 = b2 * x - a2 * y;
    return y;
}

// A NaN or infinity that enters a recursion stays in it for good. The stages say with these
// whether their running state still holds numbers, so the chain can clear what does not.
inline bool isFinite (float value) noexcept { return std::isfinite (value); }
inline bool isFinite (double value) noexcept { return std::isfinite (value); }
inline bool isFinite (const BiquadState& state) noexcept { return std::isfinite (state.z1) && std::isfinite (state.z2); }
inline bool isFinite (const WideBiquadState& state) noexcept { return std::isfinite (state.z1) && std::isfinite (state.z2); }

template <typename Value, size_t size>
bool isFinite (const std::array<Value, size>& values) noexcept
{
    for (const auto& value : values)
        if (! isFinite (value))
            return false;

    return true;
}

template <typename... States>
bool allFinite (const States&... states) noexcept
{
    return (isFinite (states) && ...);
}

namespace BiquadDesign
{
    constexpr float twoPi = 6.283185307179586f;
    constexpr float shelfSlope = 0.9f;

    // A section designed at or above Nyquist is unstable. Such a request is designed at
    // 0.45 of the rate instead; every frequency below Nyquist is used as asked.
    inline float designableFrequency (float f0, float rate) noexcept
    {
        return f0 < 0.5f * rate ? f0 : 0.45f * rate;
    }

    struct Angle
    {
        float c, s;
    };

    inline Angle angleOf (float f0, double rate) noexcept
    {
        const auto r = (float) rate;
        const float w0 = twoPi * designableFrequency (f0, r) / r;
        return { std::cos (w0), std::sin (w0) };
    }

    inline Biquad normalised (float b0, float b1, float b2, float a0, float a1, float a2) noexcept
    {
        return { b0 / a0, b1 / a0, b2 / a0, 1.0f, a1 / a0, a2 / a0 };
    }

    inline bool isDesignableRate (double rate) noexcept { return rate > 0.0; }

    // Peaking section from a precomputed cos(w0) and alpha = sin(w0) / (2Q): lets a section
    // whose gain moves every sample skip the sine and cosine.
    inline Biquad peakingFromAlpha (float c, float alpha, float gainDb) noexcept
    {
        const float A = std::pow (10.0f, gainDb / 40.0f);
        return normalised (1.0f + alpha * A, -2.0f * c, 1.0f - alpha * A,
                           1.0f + alpha / A, -2.0f * c, 1.0f - alpha / A);
    }

    inline Biquad peaking (float f0, float q, float gainDb, double rate) noexcept
    {
        if (! isDesignableRate (rate))
            return {};

        const auto [c, s] = angleOf (f0, rate);
        return peakingFromAlpha (c, s / (2.0f * q), gainDb);
    }

    struct ShelfTerms
    {
        float A, c, beta;
    };

    inline ShelfTerms shelfTerms (float f0, float slope, float gainDb, double rate) noexcept
    {
        const auto [c, s] = angleOf (f0, rate);
        const float A = std::pow (10.0f, gainDb / 40.0f);
        const float alpha = (s / 2.0f) * std::sqrt ((A + 1.0f / A) * (1.0f / slope - 1.0f) + 2.0f);
        return { A, c, 2.0f * std::sqrt (A) * alpha };
    }

    inline Biquad lowShelf (float f0, float slope, float gainDb, double rate) noexcept
    {
        if (! isDesignableRate (rate))
            return {};

        const auto [A, c, beta] = shelfTerms (f0, slope, gainDb, rate);
        return normalised (A * ((A + 1.0f) - (A - 1.0f) * c + beta),
                           2.0f * A * ((A - 1.0f) - (A + 1.0f) * c),
                           A * ((A + 1.0f) - (A - 1.0f) * c - beta),
                           (A + 1.0f) + (A - 1.0f) * c + beta,
                           -2.0f * ((A - 1.0f) + (A + 1.0f) * c),
                           (A + 1.0f) + (A - 1.0f) * c - beta);
    }

    inline Biquad highShelf (float f0, float slope, float gainDb, double rate) noexcept
    {
        if (! isDesignableRate (rate))
            return {};

        const auto [A, c, beta] = shelfTerms (f0, slope, gainDb, rate);
        return normalised (A * ((A + 1.0f) + (A - 1.0f) * c + beta),
                           -2.0f * A * ((A - 1.0f) + (A + 1.0f) * c),
                           A * ((A + 1.0f) + (A - 1.0f) * c - beta),
                           (A + 1.0f) - (A - 1.0f) * c + beta,
                           2.0f * ((A - 1.0f) - (A + 1.0f) * c),
                           (A + 1.0f) - (A - 1.0f) * c - beta);
    }

    // The band-pass variant whose peak gain is 0 dB.
    inline Biquad bandPass (float f0, float q, double rate) noexcept
    {
        if (! isDesignableRate (rate))
            return {};

        const auto [c, s] = angleOf (f0, rate);
        const float alpha = s / (2.0f * q);
        return normalised (alpha, 0.0f, -alpha, 1.0f + alpha, -2.0f * c, 1.0f - alpha);
    }
}

// A level change in dB as a linear gain: 10^(dB/20) as a power of two, which the maths library
// computes for a fraction of what a general power costs. From -40 to +40 dB it is within 2.4e-7
// of the exact gain (powf(10, dB/20) within 2.2e-7).
inline constexpr float log2TenOverTwenty = 0.16609640474436813f;

inline float decibelsToGain (float decibels) noexcept
{
    return std::exp2 (decibels * log2TenOverTwenty);
}

// An amplitude under this reads at least 0.01 dB below thresholdDb, far more than the rounding
// of 20 * log10f can bridge: a gain computer that does nothing at or below its threshold may skip
// the logarithm for such input and still give exactly the same result.
inline float amplitudeSurelyBelow (float thresholdDb) noexcept
{
    return (float) std::pow (10.0, ((double) thresholdDb - 0.01) / 20.0);
}

namespace OnePole
{
    // Time-constant form: k = exp(-1 / (t * r)); a step is y = k*y + (1-k)*x.
    inline float timeConstantCoeff (float seconds, float rate) noexcept
    {
        return std::exp (-1.0f / (seconds * rate));
    }

    inline void step (float& y, float x, float k) noexcept
    {
        y = k * y + (1.0f - k) * x;
    }

    // A step with coefficient a where useA holds and b elsewhere, lane by lane for vectors, the
    // same to the bit as a step with the chosen coefficient. Both steps are worked out before the
    // choice, so a recursion whose choice depends on y waits for the comparison only, not for a
    // multiply after it.
    template <typename Value, typename Condition, typename Coeff>
    Value stepWithEither (Value y, Value x, Condition useA, Coeff a, Coeff b) noexcept
    {
        const Value withA = a * y + (1.0f - a) * x;
        const Value withB = b * y + (1.0f - b) * x;
        return useA ? withA : withB;
    }

    inline bool haveSameBits (float a, float b) noexcept
    {
        std::uint32_t bitsA = 0, bitsB = 0;
        std::memcpy (&bitsA, &a, sizeof a);
        std::memcpy (&bitsB, &b, sizeof b);
        return bitsA == bitsB;
    }

    // True when one more step toward x would leave y exactly where it is, bit for bit. With x and
    // k held, every further step then does the same: y can serve as a constant.
    inline bool isSettled (float y, float x, float k) noexcept
    {
        float next = y;
        step (next, x, k);
        return haveSameBits (next, y);
    }

    // Cutoff form: a = 1 - exp(-2*pi*f / r); a step is y += a * (x - y).
    inline float cutoffCoeff (float hz, float rate) noexcept
    {
        return 1.0f - std::exp (-BiquadDesign::twoPi * hz / rate);
    }

    inline void cutoffStep (float& y, float x, float a) noexcept
    {
        y += a * (x - y);
    }
}
