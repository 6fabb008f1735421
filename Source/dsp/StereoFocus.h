#pragma once

#include <array>

// Mid/side width. Narrowing lowers the side, lifts the mid slightly and folds part of the bass
// below about 180 Hz to mono; widening raises the side, lowers the mid slightly and leaves the
// bass alone. The two directions are deliberately not mirror images.
struct StereoFocus
{
    double sampleRate = 44100.0;
    float focus = 0.0f;    // -1..+1
    float sideGain = 1.0f;
    float midGain = 1.0f;
    float bassMono = 0.0f; // 0..0.4, share of the bass folded to mono
    float bassCoeff = 0.0f; // one-pole step of the 180 Hz bass split
    std::array<float, 2> bassState {}; // left, right
};

// Sets the bass split for the module rate and clears its state.
void prepare (StereoFocus& stage, double moduleRate);

// Clears the bass split state.
void clearState (StereoFocus& stage) noexcept;

// False once a non-finite value has entered the bass split.
bool hasFiniteState (const StereoFocus& stage) noexcept;

// stereoFocusPercent: -100..100 (negative narrows).
void updateControls (StereoFocus& stage, float stereoFocusPercent) noexcept;

// Runs on a stereo pair; the chain skips it for one channel or a focus below 0.1 %.
// The bass split state only moves while the bass is being folded.
void applyStereoFocus (StereoFocus& stage, float* left, float* right, int numSamples) noexcept;
