#pragma once

#include "Biquad.h"

#include <array>

// Tone tilt and presence, one sample at a time.
// Crossfades the input toward a bright or a dark pair of shelves (200 Hz / 4 kHz), then toward
// a 3 kHz boosting or cutting peak; beyond +-0.5 dB of presence a gain driven by the 3 kHz band
// tames loud material, and positive presence blends in a 10 kHz air shelf. Every filter keeps
// running whatever the settings, so moving a control only changes crossfade weights.
// The shelves and the presence peaks run in double precision: at 96 and 192 kHz their poles sit
// so close to z = 1 that single-precision rounding would come back as audible noise.
struct SpectralTilt
{
    // One state pair per channel: left, then right.
    using ChannelStates = std::array<BiquadState, 2>;
    using WideChannelStates = std::array<WideBiquadState, 2>;

    double sampleRate = 44100.0;
    float tilt = 0.0f;       // -1..+1, negative darker, positive brighter
    float presenceDb = 0.0f; // -9.6..+9.6 dB

    Biquad brightLowShelf;
    Biquad brightHighShelf;
    WideChannelStates brightLowShelfState {};
    WideChannelStates brightHighShelfState {};

    Biquad darkLowShelf;
    Biquad darkHighShelf;
    WideChannelStates darkLowShelfState {};
    WideChannelStates darkHighShelfState {};

    Biquad presenceBoost;
    WideChannelStates presenceBoostState {};
    Biquad presenceCut;
    WideChannelStates presenceCutState {};
    Biquad airShelf;
    ChannelStates airShelfState {};
    Biquad bandDetector;
    ChannelStates bandDetectorState {};

    // The envelope steps twice a sample, on the rectified band interpolated halfway to the
    // sample before, then on the rectified band: rectifying at twice the rate folds far less of
    // the band's harmonics back onto steady tones. The coefficients are those of a half-sample
    // step.
    static constexpr size_t bandHistoryLength = 7;
    float bandAttackCoeff = 0.99f;
    float bandReleaseCoeff = 0.999f;
    std::array<float, 2> bandEnvelope {}; // left, right
    std::array<std::array<float, bandHistoryLength>, 2> bandHistory {}; // left, right; oldest first
    float bandThresholdDb = -24.0f;
    float bandRatio = 2.0f;

    // A mono block in place, with the left channel's states.
    void processMono (float* samples, int numSamples) noexcept;

    // Both channels of a stereo block in place, the channels as parallel lanes. Both run
    // one piece of arithmetic, so they agree bit for bit with each other.
    void processStereo (float* left, float* right, int numSamples) noexcept;
};

// Designs the filters and envelope coefficients for the module rate and clears all channel state.
void prepare (SpectralTilt& stage, double moduleRate);

// Resets every filter state and the band envelopes.
void clearState (SpectralTilt& stage) noexcept;

// False once a non-finite value has entered a filter state or a band envelope.
bool hasFiniteState (const SpectralTilt& stage) noexcept;

// spectralTiltPercent: -100..100 (negative darker); presenceDb: presence in dB (-9.6..9.6).
void updateControls (SpectralTilt& stage, float spectralTiltPercent, float presenceDb) noexcept;
