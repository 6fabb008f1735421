#include "WarmthCompressor.h"

#include <algorithm>
#include <cmath>

namespace
{
using Weights = std::array<float, 5>;

// Gain-computer slopes 1/R - 1 of the ratios 2:1, 3:1, 5:1, 8:1 and 20:1.
constexpr Weights ratioSlopes { -1.0f / 2.0f, -2.0f / 3.0f, -4.0f / 5.0f, -7.0f / 8.0f, -19.0f / 20.0f };

// Ratio weights at character -1, 0 and +1; each row sums to 1.
constexpr Weights gentleWeights { 0.55f, 0.25f, 0.12f, 0.05f, 0.03f };
constexpr Weights neutralWeights { 0.40f, 0.25f, 0.18f, 0.12f, 0.05f };
constexpr Weights firmWeights { 0.20f, 0.20f, 0.25f, 0.20f, 0.15f };

Weights interpolated (const Weights& from, const Weights& to, float t) noexcept
{
    Weights result {};
    for (size_t j = 0; j < result.size(); ++j)
        result[j] = from[j] * (1.0f - t) + to[j] * t;
    return result;
}

float coeffForMilliseconds (double milliseconds, double rate) noexcept
{
    return (float) std::exp (-1.0 / (milliseconds * 0.001 * rate));
}

// Threshold, timing, drive and ratio blend all follow the stage's character (-1..+1).
void applyCharacter (WarmthCompressor& stage) noexcept
{
    const float x = stage.character;
    const double attackMs = x > 0.0f ? 10.0 - 7.0 * x : 30.0 - 20.0 * (x + 1.0);
    const double releaseMs = x > 0.0f ? 100.0 - 50.0 * x : 200.0 - 100.0 * (x + 1.0);

    stage.thresholdDb = -24.0f - 6.0f * x;
    stage.attackCoeff = coeffForMilliseconds (attackMs, stage.sampleRate);
    stage.releaseCoeff = coeffForMilliseconds (releaseMs, stage.sampleRate);
    stage.driveTarget = x > 0.0f ? 0.5f + 0.5f * x : 0.15f + 0.35f * (x + 1.0f);
    stage.ratioWeights = x > 0.0f ? interpolated (neutralWeights, firmWeights, x)
                                  : interpolated (gentleWeights, neutralWeights, x + 1.0f);
}

// Soft-knee gain computer in dB; weightedSlope is the blended sum of w_j * s_j.
float compressionDb (float overDb, float kneeDb, float weightedSlope) noexcept
{
    const float halfKnee = 0.5f * kneeDb;

    if (overDb <= -halfKnee)
        return 0.0f;

    if (overDb >= halfKnee)
        return weightedSlope * overDb;

    const float intoKnee = overDb + halfKnee;
    return weightedSlope * intoKnee * intoKnee / (2.0f * kneeDb);
}

// Both voicings on one channel's compressed sample, crossfaded by character.
float voiced (WarmthCompressor& stage, float x, size_t channel, float voicingBShare) noexcept
{
    const float bodyA = stage.bodyBoostA.process (x, stage.bodyBoostAStates[channel]);
    const float dipA = stage.lowMidDip.process (bodyA, stage.lowMidDipStates[channel]);
    const float a = stage.topShelfA.process (dipA, stage.topShelfAStates[channel]);

    const float bodyB = stage.bodyBoostB.process (x, stage.bodyBoostBStates[channel]);
    const float dipB = stage.lowMidDip.process (bodyB, stage.lowMidDipStates[2 + channel]);
    const float b = stage.topShelfB.process (dipB, stage.topShelfBStates[channel]);

    return a * (1.0f - voicingBShare) + b * voicingBShare;
}

// Negative half-waves are driven less than positive ones, which adds even harmonics.
float saturated (float y, float driveFactor) noexcept
{
    return std::tanh (y * driveFactor * (y < 0.0f ? 0.85f : 1.15f));
}

float withoutDc (WarmthCompressor& stage, float s, size_t channel) noexcept
{
    const float out = s - stage.dcLastIn[channel] + stage.dcCoeff * stage.dcLastOut[channel];
    stage.dcLastIn[channel] = s;
    stage.dcLastOut[channel] = out;
    return out;
}
}

void prepare (WarmthCompressor& stage, double moduleRate)
{
    stage.sampleRate = moduleRate;
    applyCharacter (stage);
    stage.detectorCoeff = coeffForMilliseconds (5.0, moduleRate);
    stage.dcCoeff = 1.0f - BiquadDesign::twoPi * 10.0f / (float) moduleRate;

    stage.bodyBoostA = BiquadDesign::peaking (150.0f, 0.7f, 6.0f, moduleRate);
    stage.lowMidDip = BiquadDesign::peaking (115.0f, 1.5f, -3.0f, moduleRate);
    stage.topShelfA = BiquadDesign::highShelf (2500.0f, BiquadDesign::shelfSlope, -1.0f, moduleRate);
    stage.bodyBoostB = BiquadDesign::peaking (150.0f, 0.7f, 2.0f, moduleRate);
    stage.topShelfB = BiquadDesign::highShelf (2500.0f, BiquadDesign::shelfSlope, -4.0f, moduleRate);
    clearState (stage);
}

void clearState (WarmthCompressor& stage) noexcept
{
    stage.meanSquare = 0.0f;
    stage.smoothedGain = 1.0f;
    stage.dcLastOut = {};
    stage.dcLastIn = {};
    stage.lowMidDipStates = {};
    stage.bodyBoostAStates = {};
    stage.topShelfAStates = {};
    stage.bodyBoostBStates = {};
    stage.topShelfBStates = {};
}

bool hasFiniteState (const WarmthCompressor& stage) noexcept
{
    return allFinite (stage.meanSquare, stage.smoothedGain, stage.dcLastOut, stage.dcLastIn,
                      stage.lowMidDipStates, stage.bodyBoostAStates, stage.topShelfAStates,
                      stage.bodyBoostBStates, stage.topShelfBStates);
}

void updateControls (WarmthCompressor& stage, float warmthPercent, float characterPercent) noexcept
{
    stage.amount = warmthPercent / 100.0f;
    stage.character = std::clamp (characterPercent / 100.0f, -1.0f, 1.0f);
    applyCharacter (stage);
}

void WarmthCompressor::process (float* left, float* right, int numSamples) noexcept
{
    if (amount < 0.001f || numSamples < 1)
        return;

    float weightedSlope = 0.0f;
    for (size_t j = 0; j < ratioSlopes.size(); ++j)
        weightedSlope += ratioWeights[j] * ratioSlopes[j];

    const float makeup = decibelsToGain (0.6f * amount);
    const float voicingBShare = (character + 1.0f) * 0.5f;
    const float wetShare = std::sqrt (amount);

    for (int i = 0; i < numSamples; ++i)
    {
        const float inL = left[i];
        const float inR = right[i];

        const float mid = (inL + inR) * 0.5f;
        meanSquare = detectorCoeff * meanSquare + (1.0f - detectorCoeff) * mid * mid;
        const float levelDb = 20.0f * std::log10 (std::max (std::sqrt (std::max (meanSquare, 1.0e-12f)), 1.0e-12f));

        const float targetGain = decibelsToGain (compressionDb (levelDb - thresholdDb, kneeDb, weightedSlope));
        const float k = targetGain < smoothedGain ? attackCoeff : releaseCoeff;
        smoothedGain = k * smoothedGain + (1.0f - k) * targetGain;

        const float yL = voiced (*this, inL * smoothedGain * makeup, 0, voicingBShare);
        const float yR = voiced (*this, inR * smoothedGain * makeup, 1, voicingBShare);

        drive += (driveTarget - drive) * 0.001f;
        const float driveFactor = 1.2f + 2.5f * drive;

        const float outL = withoutDc (*this, saturated (yL, driveFactor), 0);
        const float outR = withoutDc (*this, saturated (yR, driveFactor), 1);

        left[i] = inL * (1.0f - wetShare) + wetShare * outL;
        right[i] = inR * (1.0f - wetShare) + wetShare * outR;
    }
}
