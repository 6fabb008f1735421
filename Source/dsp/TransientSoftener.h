#pragma once

#include "Biquad.h"

#include <array>
#include <vector>

// Detects transients as the lead of a fast over a slow peak envelope and applies one shared
// gain to both channels through a 3 ms lookahead delay: positive softness pulls transients
// down, negative softness pushes them up. A 2.5 kHz peaking filter follows the softness.
struct TransientSoftener
{
    double sampleRate = 44100.0;
    float softness = 0.0f;
    float softnessTarget = 0.0f;
    float softnessSmoothing = 0.0007f;
    float attackSmoothing = 0.0f;
    float cutDb = 0.0f;
    float boostDb = 0.0f;
    float fastAttackCoeff = 0.99f;
    float fastReleaseCoeff = 0.999f;
    float slowAttackCoeff = 0.99f;
    float slowReleaseCoeff = 0.999f;
    float gainAttackCoeff = 0.99f;
    float gainReleaseCoeff = 0.999f;
    std::array<float, 2> fastEnvelope {};
    std::array<float, 2> slowEnvelope {};
    float smoothedGain = 1.0f;
    std::array<std::vector<float>, 2> delayLine;
    int delayLength = 132;
    int writeIndex = 0;
    Biquad toneFilter;
    std::array<BiquadState, 2> toneFilterStates {};
    float toneGainDb = 0.0f;

    // Processes both buffers in place; left and right may be the same (mono) buffer.
    // Only valid after prepare(), which sizes the delay lines.
    void process (float* left, float* right, int numSamples) noexcept;
};

// The lookahead in samples at a module rate: 3 ms, at least one sample.
int lookaheadLength (double moduleRate) noexcept;

// Makes room in the lookahead for module rates up to highestModuleRate, so that a later
// prepare() for any of them keeps its memory.
void reserveLookahead (TransientSoftener& stage, double highestModuleRate);

// Sets the module rate, sizes and clears the lookahead (3 ms, at least one sample), computes
// the envelope and smoothing coefficients and resets envelopes, gain and filter states.
void prepare (TransientSoftener& stage, double moduleRate);

// Resets envelopes, gain and tone filter states; the lookahead keeps its samples, which
// pass through as they are.
void clearState (TransientSoftener& stage) noexcept;

// False once a non-finite value has entered the envelopes, the gain or the tone filter.
bool hasFiniteState (const TransientSoftener& stage) noexcept;

// Per-block control. transientSoftnessPercent: -100..100. attackSmoothPercent: 0..100.
void updateControls (TransientSoftener& stage, float transientSoftnessPercent, float attackSmoothPercent) noexcept;

// Moves the gliding softness straight to its target.
void startAtTargets (TransientSoftener& stage) noexcept;
