#include "TransientSoftener.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float toneFrequency = 2500.0f;
constexpr float toneQ = 0.7f;

// Gain falls within 1 ms; it rises over 10 ms (attackSmooth 0) to 80 ms (attackSmooth 1).
void updateGainCoefficients (TransientSoftener& stage) noexcept
{
    const auto rate = (float) stage.sampleRate;
    stage.gainAttackCoeff = OnePole::timeConstantCoeff (0.001f, rate);
    stage.gainReleaseCoeff = OnePole::timeConstantCoeff ((10.0f + 70.0f * stage.attackSmoothing) * 0.001f, rate);
}

void followPeak (float& envelope, float x, float attackCoeff, float releaseCoeff) noexcept
{
    OnePole::step (envelope, x, x > envelope ? attackCoeff : releaseCoeff);
}

void updateDepths (TransientSoftener& stage) noexcept
{
    if (stage.softness >= 0.0f)
    {
        stage.cutDb = 30.0f * stage.softness;
        stage.boostDb = 0.0f;
        stage.toneGainDb = -5.0f * stage.softness;
    }
    else
    {
        stage.cutDb = 0.0f;
        stage.boostDb = 12.0f * std::abs (stage.softness);
        stage.toneGainDb = 3.0f * std::abs (stage.softness);
    }
}

float targetGain (const TransientSoftener& stage, float transient) noexcept
{
    if (transient <= 0.001f || std::abs (stage.softness) <= 0.001f)
        return 1.0f;

    const float share = std::min (transient / 0.05f, 1.0f);
    return stage.softness >= 0.0f ? decibelsToGain (-stage.cutDb * share)
                                  : decibelsToGain (stage.boostDb * share);
}
}

// Below about 334 Hz three milliseconds round down to nothing; keep one sample of lookahead.
int lookaheadLength (double moduleRate) noexcept
{
    return std::max (1, (int) (0.003 * moduleRate));
}

void prepare (TransientSoftener& stage, double moduleRate)
{
    stage.sampleRate = moduleRate;

    stage.delayLength = lookaheadLength (moduleRate);
    for (auto& line : stage.delayLine)
        line.assign ((size_t) stage.delayLength, 0.0f);
    stage.writeIndex = 0;

    const auto rate = (float) moduleRate;
    stage.fastAttackCoeff = OnePole::timeConstantCoeff (0.0002f, rate);
    stage.fastReleaseCoeff = OnePole::timeConstantCoeff (0.005f, rate);
    stage.slowAttackCoeff = OnePole::timeConstantCoeff (0.02f, rate);
    stage.slowReleaseCoeff = OnePole::timeConstantCoeff (0.1f, rate);
    updateGainCoefficients (stage);
    stage.softnessSmoothing = 1.0f - OnePole::timeConstantCoeff (0.03f, rate);

    stage.toneFilter = BiquadDesign::peaking (toneFrequency, toneQ, stage.toneGainDb, moduleRate);
    clearState (stage);
}

void clearState (TransientSoftener& stage) noexcept
{
    stage.fastEnvelope = {};
    stage.slowEnvelope = {};
    stage.smoothedGain = 1.0f;
    stage.toneFilterStates = {};
}

bool hasFiniteState (const TransientSoftener& stage) noexcept
{
    return allFinite (stage.fastEnvelope, stage.slowEnvelope, stage.smoothedGain, stage.toneFilterStates);
}

void updateControls (TransientSoftener& stage, float transientSoftnessPercent, float attackSmoothPercent) noexcept
{
    stage.softnessTarget = transientSoftnessPercent / 100.0f * 0.85f;
    stage.attackSmoothing = attackSmoothPercent / 100.0f;
    updateGainCoefficients (stage);
}

void TransientSoftener::process (float* left, float* right, int numSamples) noexcept
{
    if (numSamples < 1)
        return;

    // The tone filter is redesigned every sample as the softness glides; its angle is fixed.
    const auto angle = BiquadDesign::angleOf (toneFrequency, sampleRate);
    const float alpha = angle.s / (2.0f * toneQ);

    for (int i = 0; i < numSamples; ++i)
    {
        const float inL = left[i];
        const float inR = right[i];

        softness += softnessSmoothing * (softnessTarget - softness);
        updateDepths (*this);
        toneFilter = BiquadDesign::peakingFromAlpha (angle.c, alpha, toneGainDb);

        const auto index = (size_t) writeIndex;
        const float delayedL = delayLine[0][index];
        const float delayedR = delayLine[1][index];
        delayLine[0][index] = inL;
        delayLine[1][index] = inR;

        followPeak (fastEnvelope[0], std::abs (inL), fastAttackCoeff, fastReleaseCoeff);
        followPeak (slowEnvelope[0], std::abs (inL), slowAttackCoeff, slowReleaseCoeff);
        followPeak (fastEnvelope[1], std::abs (inR), fastAttackCoeff, fastReleaseCoeff);
        followPeak (slowEnvelope[1], std::abs (inR), slowAttackCoeff, slowReleaseCoeff);

        const float transient = std::max (std::max (fastEnvelope[0] - slowEnvelope[0], 0.0f),
                                          std::max (fastEnvelope[1] - slowEnvelope[1], 0.0f));
        const float target = targetGain (*this, transient);
        OnePole::step (smoothedGain, target, target < smoothedGain ? gainAttackCoeff : gainReleaseCoeff);

        float outL = delayedL * smoothedGain;
        float outR = delayedR * smoothedGain;

        if (std::abs (toneGainDb) >= 0.01f)
        {
            outL = toneFilter.process (outL, toneFilterStates[0]);
            outR = toneFilter.process (outR, toneFilterStates[1]);
        }

        left[i] = outL;
        right[i] = outR;
        writeIndex = (writeIndex + 1) % delayLength;
    }
}
