#pragma once

#include <array>

// Gentle three-band glue compressor. Both channels are split at 500 Hz and 2 kHz by cascaded
// one-pole filters whose bands sum back to the input exactly; each band gets one stereo-linked
// envelope and gain, the envelopes are pulled toward their common mean as cohesion rises, and a
// slow level match brings the recombined signal back to the input level.
struct CohesionEngine
{
    double sampleRate = 44100.0;
    float amount = 0.0f;        // cohesion, 0..1
    float ratio = 1.0f;
    float thresholdDb = -15.0f; // dBFS
    float bandLink = 0.0f;      // 0..1, pull of each band envelope toward the three-band mean

    float lowSplitCoeff = 0.0f;  // 500 Hz
    float midSplitCoeff = 0.0f;  // 2 kHz
    float subCoeff = 0.0f;       // 90 Hz, in front of the low detector
    std::array<float, 4> lowSplitState {}; // left stage 1, left stage 2, right stage 1, right stage 2
    std::array<float, 4> midSplitState {}; // same order
    std::array<float, 2> subState {};      // left, right

    float lowEnvelope = 0.0f;
    float midEnvelope = 0.0f;
    float highEnvelope = 0.0f;

    float lowBandGain = 1.0f;
    float midBandGain = 1.0f;
    float highBandGain = 1.0f;
    float gainSmoothing = 0.005f;

    float autoGain = 1.0f;
    float powerSmoothing = 0.0f; // both power meters and the level-match gain
    float inputPower = 0.0f;
    float outputPower = 0.0f;

    float attackCoeff = 0.0f;
    float releaseCoeff = 0.0f;

    // left and right may be the same buffer (mono); each sample is then processed once.
    void process (float* left, float* right, int numSamples) noexcept;
};

// Computes the split, envelope, smoothing and power coefficients for the module rate, clears the
// filter, envelope and power state and sets every gain back to unity.
void prepare (CohesionEngine& stage, double moduleRate);

// Clears the filter, envelope and power state and sets every gain back to unity.
void clearState (CohesionEngine& stage) noexcept;

// False once a non-finite value has entered a filter, an envelope, a gain or a power meter.
bool hasFiniteState (const CohesionEngine& stage) noexcept;

// cohesionPercent: 0..100.
void updateControls (CohesionEngine& stage, float cohesionPercent) noexcept;
