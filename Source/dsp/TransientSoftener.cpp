#include "TransientSoftener.h"

#include "AvxClone.h"
#include "FilterLanes.h"
#include "LaneExp2.h"
#include "SampleRuns.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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

// What the softness alone decides: the transient depths and the tone filter.
struct Shaping
{
    float cutDb = 0.0f, boostDb = 0.0f, toneGainDb = 0.0f;
    Biquad tone;
};

// The depths of a transient's shaping: a cut for positive softness, a boost for negative.
float cutDbFor (float softness) noexcept
{
    return softness >= 0.0f ? 30.0f * softness : 0.0f;
}

float boostDbFor (float softness) noexcept
{
    return softness >= 0.0f ? 0.0f : 12.0f * std::abs (softness);
}

Shaping shapingFor (float softness, float toneCos, float toneAlpha) noexcept
{
    Shaping shaping;
    shaping.cutDb = cutDbFor (softness);
    shaping.boostDb = boostDbFor (softness);
    shaping.toneGainDb = softness >= 0.0f ? -5.0f * softness : 3.0f * std::abs (softness);
    shaping.tone = BiquadDesign::peakingFromAlpha (toneCos, toneAlpha, shaping.toneGainDb);
    return shaping;
}

// The gain of a transient at full depth, in dB.
float fullDepthDb (float softness) noexcept
{
    return softness >= 0.0f ? -cutDbFor (softness) : boostDbFor (softness);
}

// The target gain as a power of two: its exponent, 0 (unity) where there is no transient to shape.
float targetGainExponent (float softness, float transient) noexcept
{
    if (transient <= 0.001f || std::abs (softness) <= 0.001f)
        return 0.0f;

    const float share = std::min (transient / 0.05f, 1.0f);
    return fullDepthDb (softness) * share * log2TenOverTwenty;
}

using Run = std::array<float, SampleRuns::maxLength>;

// Turns the first length exponents of a run into gains in place, four at a time: a run holds
// whole groups of four, and what lies beyond length is computed and never used.
void raiseTwoTo (Run& exponents, int length) noexcept
{
    for (size_t i = 0; i < (size_t) length; i += 4)
    {
        FilterLanes::Four x;
        std::memcpy (&x, &exponents[i], sizeof x);
        const auto gains = LaneExp2::exp2 (x);
        std::memcpy (&exponents[i], &gains, sizeof gains);
    }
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
// the four peak envelopes and the two channels of the tone filter as lanes. The work goes in
// short runs of three passes: the gliding softness, the envelopes and each target gain's
// exponent; the target gains, four at a time; the lookahead, the smoothed gain and the tone
// filter. The depths and the tone filter are a function of the softness alone, so they are
// worked out again only when the gliding softness actually moves: once it has settled, never.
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
    // Once a step no longer moves the softness, no later one will: a run that starts there holds it.
    const auto stepSoftness = [glide, glideTarget] (float value) { return value + glide * (glideTarget - value); };
    const Four attacks { fastAttackCoeff, slowAttackCoeff, fastAttackCoeff, slowAttackCoeff };
    const Four releases { fastReleaseCoeff, slowReleaseCoeff, fastReleaseCoeff, slowReleaseCoeff };
    const float gainAttack = gainAttackCoeff, gainRelease = gainReleaseCoeff;
    Four envelopes { fastEnvelope[0], slowEnvelope[0], fastEnvelope[1], slowEnvelope[1] };
    const std::array<BiquadState*, 2> toneStatePointers { &toneFilterStates[0], &toneFilterStates[1] };
    auto toneState = FilterLanes::gather<Two> (toneStatePointers);
    float gain = smoothedGain;
    float soft = softness;
    Shaping shaping = shapingFor (soft, angle.c, alpha);
    float shapedSoftness = soft;
    auto tone = FilterLanes::gather<Two> (std::array<const Biquad*, 2> { &shaping.tone, &shaping.tone });
    Run softnesses, targets {};

    SampleRuns::forEach (numSamples, [&] (int start, int runLength)
    {
        float* const runLeft = left + start;
        float* const runRight = right + start;
        const bool glides = stepSoftness (soft) != soft;

        for (size_t i = 0; i < (size_t) runLength; ++i)
        {
            if (glides)
                soft = stepSoftness (soft);
            softnesses[i] = soft;

            const float magnitudeL = std::abs (runLeft[i]), magnitudeR = std::abs (runRight[i]);
            envelopes = followPeaks (envelopes, Four { magnitudeL, magnitudeL, magnitudeR, magnitudeR }, attacks, releases);

            const float transient = std::max (std::max (envelopes[0] - envelopes[1], 0.0f), std::max (envelopes[2] - envelopes[3], 0.0f));
            targets[i] = targetGainExponent (soft, transient);
        }

        raiseTwoTo (targets, runLength);

        for (size_t i = 0; i < (size_t) runLength; ++i)
        {
            if (! OnePole::haveSameBits (softnesses[i], shapedSoftness))
            {
                shapedSoftness = softnesses[i];
                shaping = shapingFor (shapedSoftness, angle.c, alpha);
                tone = FilterLanes::gather<Two> (std::array<const Biquad*, 2> { &shaping.tone, &shaping.tone });
            }

            const float delayedL = lineL[index];
            const float delayedR = lineR[index];
            lineL[index] = runLeft[i];
            lineR[index] = runRight[i];

            gain = OnePole::stepWithEither (gain, targets[i], targets[i] < gain, gainAttack, gainRelease);
            Two out = Two { delayedL, delayedR } * gain;

            if (std::abs (shaping.toneGainDb) >= 0.01f)
                out = FilterLanes::process (tone, out, toneState);

            runLeft[i] = out[0];
            runRight[i] = out[1];

            if (++index == length)
                index = 0;
        }
    });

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
