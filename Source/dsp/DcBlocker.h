#pragma once

#include "Biquad.h"

#include <array>

// First-order DC blocker, y = x - x[n-1] + pole * y[n-1]; the pole is its one setting. Value is a
// float or FilterLanes lanes of them.
template <typename Value>
inline Value blockDc (Value x, Value& lastIn, Value& lastOut, float pole) noexcept
{
    const Value y = x - lastIn + pole * lastOut;
    lastIn = x;
    lastOut = y;
    return y;
}

// The pole that puts the corner at 10 Hz at this rate: below the lowest bass notes, so kick
// drums and 808s keep their weight, while an offset is gone within a quarter of a second.
constexpr float dcBlockerPole (double sampleRate) noexcept
{
    return 1.0f - BiquadDesign::twoPi * 10.0f / (float) sampleRate;
}

// The output's DC blocker: two channels of it.
struct DcBlocker
{
    float pole = dcBlockerPole (44100.0); // until prepared for the host's rate
    std::array<float, 2> dcBlockerLastOut {};
    std::array<float, 2> dcBlockerLastIn {};
};

// Processes up to two channels in place.
void applyDcBlocker (DcBlocker& blocker, float* const* channels, int numChannels, int numSamples) noexcept;

void clearState (DcBlocker& blocker) noexcept;
bool hasFiniteState (const DcBlocker& blocker) noexcept;
