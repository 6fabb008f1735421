#pragma once

#include "Biquad.h"
#include "CleanSaturation.h"

#include <array>

// RMS compressor on the mid signal with a character-blended ratio, two tonal voicings
// crossfaded by character, asymmetric tanh saturation and a DC blocker, mixed with the dry
// input by the square root of the warmth amount. The saturation is the clean one (see
// CleanSaturation.h) or the classic one, sample by sample at the stage's rate, which folds back
// what rises above half that rate.
struct WarmthCompressor
{
    // The clean saturation, and the delay of the stage's input to meet it in the mix: a stage
    // that saturates cleanly delays its output by that much, whatever the amount.
    bool clean = false;
    CleanSaturation saturation;
    ShortDelay inputDelay;

    double sampleRate = 44100.0;
    float amount = 0.0f;
    float character = 0.0f;
    std::array<float, 5> ratioWeights { 0.4f, 0.25f, 0.18f, 0.12f, 0.05f };
    float thresholdDb = -24.0f;
    float kneeDb = 6.0f;
    float driveTarget = 0.5f;
    float drive = 0.5f;
    float detectorCoeff = 0.995f;
    float meanSquare = 0.0f;
    float smoothedGain = 1.0f;
    float attackCoeff = 0.0f;
    float releaseCoeff = 0.0f;
    float dcCoeff = 0.995f;
    std::array<float, 2> dcLastOut {};
    std::array<float, 2> dcLastIn {};

    // The stage's input and output power, smoothed over a few hundred milliseconds, so that a
    // meter can show the level change the listener hears from the whole stage.
    float inputPower = 0.0f;
    float outputPower = 0.0f;

    // Shared by both voicings; states: voicing A left, A right, voicing B left, B right. The
    // voicing sections run in double precision.
    Biquad lowMidDip;
    std::array<WideBiquadState, 4> lowMidDipStates {};
    Biquad bodyBoostA;
    std::array<WideBiquadState, 2> bodyBoostAStates {};
    Biquad topShelfA;
    std::array<WideBiquadState, 2> topShelfAStates {};
    Biquad bodyBoostB;
    std::array<WideBiquadState, 2> bodyBoostBStates {};
    Biquad topShelfB;
    std::array<WideBiquadState, 2> topShelfBStates {};

    // Processes both buffers in place; left and right may be the same (mono) buffer.
    void process (float* left, float* right, int numSamples) noexcept;
};

// Sets the module rate, recomputes the rate-dependent coefficients (keeping the last
// character), designs the voicing filters and clears the signal state. Drive is kept.
void prepare (WarmthCompressor& stage, double moduleRate);

// Chooses the saturation: clean, its bend at the given factor of the stage's rate (1 or 2)
// between the given half-band filters of the given latency, or classic. The new saturation starts
// from rest; the compressor and the voicings go on as they were.
void chooseSaturation (WarmthCompressor& stage, bool clean, int factor, const HalfBandStage& filters, double filtersLatency) noexcept;

// Resets the detector, the gain, the DC blocker and the filter states, and the clean
// saturation's paths.
void clearState (WarmthCompressor& stage) noexcept;

// False once a non-finite value has entered the detector, the gain, the DC blocker or a filter.
bool hasFiniteState (const WarmthCompressor& stage) noexcept;

// Per-block control. warmthPercent: the smoothed warmth, 0..100.
// characterPercent: the character, -100..100.
void updateControls (WarmthCompressor& stage, float warmthPercent, float characterPercent) noexcept;

// Moves the gliding drive straight to its target.
void startAtTargets (WarmthCompressor& stage) noexcept;

// The level change the listener hears from the stage, linear: its output power against its input
// power. Compression, saturation, voicing and the wet blend all show in it, as they do in what
// comes out. An idle stage changes nothing, whatever gain it last held.
float audibleGain (const WarmthCompressor& stage) noexcept;
