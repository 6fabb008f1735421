#pragma once

#include "../dsp/Biquad.h"

// One-pole parameter smoother; one step moves current toward target by (1 - coeff).
struct OnePoleSmoother
{
    float current = 0.0f;
    float target = 0.0f;
    float coeff = 0.0f;
};

// Starts at value, with no glide.
inline void resetSmoother (OnePoleSmoother& smoother, float coeff, float value) noexcept
{
    smoother.coeff = coeff;
    smoother.current = value;
    smoother.target = value;
}

inline bool isSettled (const OnePoleSmoother& smoother) noexcept
{
    return OnePole::isSettled (smoother.current, smoother.target, smoother.coeff);
}

// A gain smoothed in dB, sample by sample; -100 dB and below is silence rather than a tiny gain.
// A settled smoother gives every sample the same gain: one power for the block.
void applySmoothedGain (OnePoleSmoother& decibels, float* const* channels, int numChannels, int numSamples) noexcept;
