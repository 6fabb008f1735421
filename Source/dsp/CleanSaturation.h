#pragma once

#include "HalfBandPasses.h"

#include <array>

// Whole samples of delay for up to two channels, a few at most.
struct ShortDelay
{
    static constexpr int capacity = 8;

    int length = 0;
    int position = 0;
    std::array<std::array<float, capacity>, 2> rings {};
};

// Delays left and right in place by the delay's length; left and right may be the same (mono)
// buffer.
void delay (ShortDelay& delay, float* left, float* right, int numSamples) noexcept;

// Empties the delay; its length stays.
void clearState (ShortDelay& delay) noexcept;

// The warmth stage's clean saturation: the classic asymmetric curve, tanh of the input driven
// 1.15 times on positive half-waves and 0.85 times on negative ones, without most of what the
// classic one folds back below 20 kHz.
//
// The curve splits into its straight part, the input itself, which cannot fold anything back,
// and the bend, the curve minus the input, which makes every harmonic. Only the bend goes the
// careful way:
// - where the stage runs at the host rate or at twice it, at twice the stage's rate, between the
//   oversampler's steepest half-band filters;
// - each of its samples is the bend's mean over the straight line from the input before
//   (first-order antiderivative anti-aliasing), from the curve's antiderivative, a log-cosh on
//   each half-wave, both zero at zero, in a form that stays exact for inputs however close.
// The straight part waits the whole samples that meet the bend's delay best over the audio band,
// so that the sum is the curve, and anything that meets the stage's output waits as long: the
// delay is whole, so the stage's own input and the plug-in's dry signal stay in phase with it at
// every frequency.
struct CleanSaturation
{
    // Running the bend at twice the stage's rate (2) or at it (1).
    int factor = 2;
    HalfBandStage filters;
    ShortDelay straight;

    // Per channel, the last input at the bend's rate.
    std::array<float, 2> lastInput {};
};

// Takes the bend's factor (1 or 2) and, for 2, the designed half-band stage with its latency up
// and down together in samples of the doubled rate; clears the state.
void prepare (CleanSaturation& saturation, int factor, const HalfBandStage& design, double filtersLatency) noexcept;

void clearState (CleanSaturation& saturation) noexcept;

bool hasFiniteState (const CleanSaturation& saturation) noexcept;

// How many samples of the stage's rate the clean saturation delays the signal by.
int cleanSaturationDelay (int factor, double filtersLatency) noexcept;

// The curve, in place, on numSamples samples of the stage's rate; left and right may be the
// same (mono) buffer.
void saturate (CleanSaturation& saturation, float* left, float* right, int numSamples) noexcept;
