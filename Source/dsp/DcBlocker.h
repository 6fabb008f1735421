#pragma once

#include <array>

// First-order DC blocker, y = x - x[n-1] + pole * y[n-1]; the pole is its one setting.
inline float blockDc (float x, float& lastIn, float& lastOut, float pole) noexcept
{
    const float y = x - lastIn + pole * lastOut;
    lastIn = x;
    lastOut = y;
    return y;
}

// The output's DC blocker: two channels of it.
struct DcBlocker
{
    float pole = 0.995f;
    std::array<float, 2> dcBlockerLastOut {};
    std::array<float, 2> dcBlockerLastIn {};
};

// The pole that keeps, at this rate, the corner a pole of 0.995 has at 44.1 kHz (about 35 Hz).
float poleKeepingTheCornerOf44k1 (double sampleRate) noexcept;

// Processes up to two channels in place.
void applyDcBlocker (DcBlocker& blocker, float* const* channels, int numChannels, int numSamples) noexcept;

void clearState (DcBlocker& blocker) noexcept;
bool hasFiniteState (const DcBlocker& blocker) noexcept;
