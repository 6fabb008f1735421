#include "TransientSoftener.h"

#include "AvxClone.h"
#include "FilterLanes.h"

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

// What the softness alone decides: the transient depths and the tone filter, and the gain of a
// transient at full depth, which loud hits ask for sample after sample.
struct Shaping
{
    float cutDb = 0.0f, boostDb = 0.0f, toneGainDb = 0.0f;
    float fullDepthGain = 1.0f;
    Biquad tone;
};

Shaping shapingFor (float softness, float toneCos, float toneAlpha) noexcept
{
    Shaping shaping;

    if (softness >= 0.0f)
    {
        shaping.cutDb = 30.0f * softness;
        shaping.boostDb = 0.0f;
        shaping.toneGainDb = -5.0f * softness;
    }
    else
    {
        shaping.cutDb = 0.0f;
        shaping.boostDb = 12.0f * std::abs (softness);
        shaping.toneGainDb = 3.0f * std::abs (softness);
    }

    shaping.fullDepthGain = decibelsToGain (softness >= 0.0f ? -shaping.cutDb : shaping.boostDb);
    shaping.tone = BiquadDesign::peakingFromAlpha (toneCos, toneAlpha, shaping.toneGainDb);
    return shaping;
}

float targetGain (float softness, const Shaping& shaping, float transient) noexcept
{
    if (transient <= 0.001f || std::abs (softness) <= 0.001f)
        return 1.0f;

    const float share = std::min (transient / 0.05f, 1.0f);
    if (share == 1.0f)
        return shaping.fullDepthGain;

    return softness >= 0.0f ? decibelsToGain (-shaping.cutDb * share)
                            : decibelsToGain (shaping.boostDb * share);
}

using FilterLanes::Four;
using FilterLanes::Two;

// The four peak envelopes as lanes { fast left, slow left, fast right, slow right }, each
// rising with its attack and falling with its release coefficient.
Four followPeaks (Four envelopes, Four x, Four attack, Four release) noexcept
{
    return OnePole::stepWithEither (envelopes, x, x > envelopes, attack, release);
}
}

// Below about 334 Hz three milliseconds round down to nothing; keep one sample of lookahead.
int lookaheadLength (double moduleRate) noexcept
{
    return std::max (1, (int) (0.003 * moduleRate));
}

void reserveLookahead (TransientSoftener& stage, double highestModuleRate)
{
    for (auto& line : stage.delayLine)
        line.reserve ((size_t) lookaheadLength (highestModuleRate));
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

void startAtTargets (TransientSoftener& stage) noexcept
{
    stage.softness = stage.softnessTarget;
}

// The recursions run on local copies of the state (the sample buffers could alias the fields),
// the four peak envelopes and the two channels of the tone filter as lanes. The depths and the
// tone filter are a function of the softness alone, so they are worked out again only when the
// gliding softness actually moves: once it has settled, never.
NORVANE_WITH_AVX_CLONE void TransientSoftener::process (float* left, float* right, int numSamples) noexcept
{
    if (numSamples < 1)
        return;

    const auto angle = BiquadDesign::angleOf (toneFrequency, sampleRate);
    const float alpha = angle.s / (2.0f * toneQ);

    float* const lineL = delayLine[0].data();
    float* const lineR = delayLine[1].data();
    const int length = delayLength;
    int index = writeIndex;

    const float glide = softnessSmoothing, glideTarget = softnessTarget;
    const Four attacks { fastAttackCoeff, slowAttackCoeff, fastAttackCoeff, slowAttackCoeff };
    const Four releases { fastReleaseCoeff, slowReleaseCoeff, fastReleaseCoeff, slowReleaseCoeff };
    const float gainAttack = gainAttackCoeff, gainRelease = gainReleaseCoeff;
    Four envelopes { fastEnvelope[0], slowEnvelope[0], fastEnvelope[1], slowEnvelope[1] };
    const std::array<BiquadState*, 2> toneStatePointers { &toneFilterStates[0], &toneFilterStates[1] };
    auto toneState = FilterLanes::gather<Two> (toneStatePointers);
    float gain = smoothedGain;
    float soft = softness;
    Shaping shaping;
    FilterLanes::Sections<Two> tone {};

    for (int i = 0; i < numSamples; ++i)
    {
        const float inL = left[i];
        const float inR = right[i];

        const float previous = soft;
        soft += glide * (glideTarget - soft);

        if (i == 0 || ! OnePole::haveSameBits (soft, previous))
        {
            shaping = shapingFor (soft, angle.c, alpha);
            tone = FilterLanes::gather<Two> (std::array<const Biquad*, 2> { &shaping.tone, &shaping.tone });
        }

        const float delayedL = lineL[index];
        const float delayedR = lineR[index];
        lineL[index] = inL;
        lineR[index] = inR;

        const float magnitudeL = std::abs (inL), magnitudeR = std::abs (inR);
        envelopes = followPeaks (envelopes, Four { magnitudeL, magnitudeL, magnitudeR, magnitudeR }, attacks, releases);

        const float transient = std::max (std::max (envelopes[0] - envelopes[1], 0.0f), std::max (envelopes[2] - envelopes[3], 0.0f));
        const float target = targetGain (soft, shaping, transient);
        gain = OnePole::stepWithEither (gain, target, target < gain, gainAttack, gainRelease);

        Two out = Two { delayedL, delayedR } * gain;

        if (std::abs (shaping.toneGainDb) >= 0.01f)
            out = FilterLanes::process (tone, out, toneState);

        left[i] = out[0];
        right[i] = out[1];

        if (++index == length)
            index = 0;
    }

    writeIndex = index;
    softness = soft;
    cutDb = shaping.cutDb;
    boostDb = shaping.boostDb;
    toneGainDb = shaping.toneGainDb;
    toneFilter = shaping.tone;
    fastEnvelope = { envelopes[0], envelopes[2] };
    slowEnvelope = { envelopes[1], envelopes[3] };
    FilterLanes::scatter (toneState, toneStatePointers);
    smoothedGain = gain;
}
