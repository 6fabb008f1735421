#include "CleanSaturation.h"
#include "AvxClone.h"
#include "Biquad.h"
#include "LaneTanh.h"
#include "SampleRuns.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
using Eight = LaneVectors::Float8;

constexpr float positiveDrive = 1.15f, negativeDrive = 0.85f;

// log (1 + z) / z = 1 + z M (z) on [-0.5, 1]: M a polynomial fitted at Chebyshev nodes, within
// 3e-7 there and exact at z = 0, with an error that bends smoothly.
constexpr float logRatioCoefficients[] { -0.500000231f, 0.333330636f,  -0.249964654f, 0.200098712f,
                                         -0.167583554f, 0.142394293f,  -0.116676891f, 0.105312608f,
                                         -0.126500665f, 0.135090699f,  -0.0833599892f, 0.0210064219f };

// Estrin's scheme: pairs, then pairs of pairs, so that the chain of dependent multiplications
// stays short.
Eight logRatio (Eight z) noexcept
{
    const auto* c = logRatioCoefficients;
    const Eight z2 = z * z, z4 = z2 * z2, z8 = z4 * z4;
    const Eight low = (c[0] + c[1] * z) + z2 * (c[2] + c[3] * z) + z4 * ((c[4] + c[5] * z) + z2 * (c[6] + c[7] * z));
    const Eight high = (c[8] + c[9] * z) + z2 * (c[10] + c[11] * z);
    return 1.0f + z * (low + z8 * high);
}

Eight absolute (Eight x) noexcept
{
    return x < 0.0f ? -x : x;
}

Eight driveOf (Eight u) noexcept
{
    return u < 0.0f ? Eight {} + negativeDrive : Eight {} + positiveDrive;
}

Eight inverseDriveOf (Eight u) noexcept
{
    return u < 0.0f ? Eight {} + 1.0f / negativeDrive : Eight {} + 1.0f / positiveDrive;
}

// tanh a for a >= 0, from the fitted rational function.
Eight tanhOf (Eight a) noexcept
{
    a = a > LaneTanh::clampAt ? Eight {} + LaneTanh::clampAt : a;
    Eight p, q;
    LaneTanh::fittedTerms (a * a, p, q);
    return a * p / q;
}

// The curve's antiderivative from zero, log cosh (g u) / g for the half-wave's drive g, from
// log cosh a = a - log (1 + tanh a), for a = g |u| and t its tanh.
Eight antiderivative (Eight u, Eight a, Eight t) noexcept
{
    return (a - t * logRatio (t)) * inverseDriveOf (u);
}

Eight load (const float* at) noexcept
{
    Eight x;
    std::memcpy (&x, at, sizeof x);
    return x;
}

constexpr size_t longestRun = 2 * SampleRuns::maxLength;
using Run = std::array<float, longestRun>;
// One sample before the run, and room for the last group of eight to run past its end.
using Staged = std::array<float, longestRun + 1 + 8>;

template <typename Mask>
bool anyOf (Mask mask) noexcept
{
    int any = 0;
    for (int k = 0; k < 8; ++k)
        any |= mask[k];
    return any != 0;
}

// The bend's mean between consecutive inputs, in place on length samples of one channel.
void meanOfBend (CleanSaturation& saturation, size_t c, float* x, int length) noexcept
{
    Staged inputs, magnitudes, tanhs;
    const auto end = (size_t) length;

    // Index 0 holds what the last run left; index i + 1 belongs to x[i].
    inputs[0] = saturation.lastInput[c];
    std::copy (x, x + length, inputs.begin() + 1);
    std::fill (inputs.begin() + (long) end + 1, inputs.end(), 0.0f);

    for (size_t i = 0; i <= end; i += 8)
    {
        const Eight u = load (&inputs[i]);
        const Eight a = absolute (u) * driveOf (u);
        const Eight t = tanhOf (a);
        std::memcpy (&magnitudes[i], &a, sizeof a);
        std::memcpy (&tanhs[i], &t, sizeof t);
    }

    for (size_t i = 0; i < end; i += 8)
    {
        const Eight u0 = load (&inputs[i]), u1 = load (&inputs[i + 1]);
        const Eight a0 = load (&magnitudes[i]), a1 = load (&magnitudes[i + 1]);
        const Eight t0 = load (&tanhs[i]), t1 = load (&tanhs[i + 1]);

        // Between inputs on one side of zero the mean is that of tanh over [a0, a1], from the
        // antiderivative log cosh a = a - log (1 + tanh a), taken as a difference that never
        // cancels: 1 - log (1 + z) / d, with d = a1 - a0, z = (t1 - t0) / (1 + t0) and
        // t1 - t0 = tanh (d) (1 - t1 t0). Both tanh (d) / d and log (1 + z) / z are smooth
        // through zero, so close inputs need no case of their own.
        const Eight d = a1 - a0;
        const Eight magnitude = absolute (d);
        const auto withinFit = magnitude < LaneTanh::clampAt;
        Eight p, q;
        LaneTanh::fittedTerms (d * d, p, q);
        // tanh (d) / d: the rational function where it is fitted, 1 / |d| beyond.
        Eight numerator = withinFit ? p * (1.0f - t1 * t0) : 1.0f - t1 * t0;
        Eight denominator = (withinFit ? q : magnitude) * (1.0f + t0);

        // Across zero the two antiderivatives are small and of the same sign, so their
        // difference over the step loses nothing. One division serves both cases.
        const auto across = u0 * u1 < 0.0f;
        if (anyOf (across))
        {
            numerator = across ? antiderivative (u1, a1, t1) - antiderivative (u0, a0, t0) : numerator;
            denominator = across ? u1 - u0 : denominator;
        }

        const Eight ratio = numerator / denominator;
        const Eight sameSide = 1.0f - logRatio (ratio * d) * ratio;
        const Eight mean = across ? ratio : (u0 + u1 < 0.0f ? -sameSide : sameSide);

        const Eight bent = mean - 0.5f * (u0 + u1);
        std::memcpy (x + i, &bent, sizeof (float) * std::min<size_t> (8, end - i));
    }

    saturation.lastInput[c] = inputs[end];
}

// The bend of one run of at most SampleRuns::maxLength stage samples, into bentLeft and bentRight.
void bendRun (CleanSaturation& saturation, const float* left, const float* right, float* bentLeft, float* bentRight, int numSamples) noexcept
{
    if (saturation.factor != 2)
    {
        std::copy (left, left + numSamples, bentLeft);
        std::copy (right, right + numSamples, bentRight);
        meanOfBend (saturation, 0, bentLeft, numSamples);
        meanOfBend (saturation, 1, bentRight, numSamples);
        return;
    }

    Run upLeft, upRight;
    std::array<float*, 2> host { const_cast<float*> (left), const_cast<float*> (right) }; // only read
    std::array<float*, 2> up { upLeft.data(), upRight.data() };
    std::array<float*, 2> bent { bentLeft, bentRight };
    const auto in = HalfBandPasses::planar (host.data(), 2);
    const auto upFrames = HalfBandPasses::planar (up.data(), 2);
    const auto out = HalfBandPasses::planar (bent.data(), 2);
    auto& filters = saturation.filters;

    HalfBandPasses::withCounts (2, filters.up.numSections, [&] (auto lanes, auto sections)
                                { HalfBandPasses::upPass<decltype (lanes)::value, decltype (sections)::value> (filters, in, upFrames, numSamples); });
    meanOfBend (saturation, 0, upLeft.data(), 2 * numSamples);
    meanOfBend (saturation, 1, upRight.data(), 2 * numSamples);
    HalfBandPasses::withCounts (2, filters.down.numSections, [&] (auto lanes, auto sections)
                                { HalfBandPasses::downPass<decltype (lanes)::value, decltype (sections)::value> (filters, upFrames, out, numSamples); });
}
}

void delay (ShortDelay& delay, float* left, float* right, int numSamples) noexcept
{
    if (delay.length == 0)
        return;

    const auto channels = right == left ? 1 : 2;
    auto position = delay.position;

    for (int c = 0; c < channels; ++c)
    {
        auto* samples = c == 0 ? left : right;
        auto& ring = delay.rings[(size_t) c];
        position = delay.position;

        for (int i = 0; i < numSamples; ++i)
        {
            const auto input = samples[i];
            samples[i] = ring[(size_t) position];
            ring[(size_t) position] = input;
            position = position + 1 == delay.length ? 0 : position + 1;
        }
    }

    delay.position = position;
}

void clearState (ShortDelay& delay) noexcept
{
    delay.rings = {};
    delay.position = 0;
}

void prepare (CleanSaturation& saturation, int factor, const HalfBandStage& design, double filtersLatency) noexcept
{
    saturation.factor = factor == 2 ? 2 : 1;
    saturation.filters = design;
    saturation.straight.length = cleanSaturationDelay (saturation.factor, filtersLatency);
    clearState (saturation);
}

void clearState (CleanSaturation& saturation) noexcept
{
    saturation.filters.up.states = {};
    saturation.filters.down.states = {};
    saturation.filters.heldDelayedOutput = {};
    clearState (saturation.straight);
    saturation.lastInput = {};
}

bool hasFiniteState (const CleanSaturation& saturation) noexcept
{
    const auto& f = saturation.filters;
    return allFinite (f.up.states, f.down.states, f.heldDelayedOutput, saturation.straight.rings, saturation.lastInput);
}

// The bend's delay is the filters' and half a sample of its own rate for the mean. Between the
// filters it rises from there, in stage samples 3.4 at low frequencies at the oversampler's
// design, toward 4.4 at 18 kHz: the straight part waits the whole number above its low-frequency
// figure. At the stage's rate the bend lags half a sample at every frequency, which no whole
// delay meets better than none.
int cleanSaturationDelay (int factor, double filtersLatency) noexcept
{
    if (factor != 2)
        return 0;

    return std::min (ShortDelay::capacity - 1, (int) std::ceil ((filtersLatency + 0.5) / 2.0));
}

NORVANE_WITH_AVX_CLONE void saturate (CleanSaturation& saturation, float* left, float* right, int numSamples) noexcept
{
    SampleRuns::forEach (numSamples, [&] (int start, int length)
    {
        std::array<float, SampleRuns::maxLength> bentLeft, bentRight;
        float* const runLeft = left + start;
        float* const runRight = right + start;

        bendRun (saturation, runLeft, runRight, bentLeft.data(), bentRight.data(), length);
        delay (saturation.straight, runLeft, runRight, length);

        for (int i = 0; i < length; ++i)
        {
            runLeft[i] += bentLeft[(size_t) i];
            runRight[i] = right == left ? runLeft[i] : runRight[i] + bentRight[(size_t) i];
        }
    });
}
