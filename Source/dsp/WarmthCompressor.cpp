#include "WarmthCompressor.h"
#include "AvxClone.h"
#include "DcBlocker.h"

#include "FilterLanes.h"
#include "LaneTanh.h"
#include "SampleRuns.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
using Weights = std::array<float, 5>;

// Gain-computer slopes 1/R - 1 of the ratios 2:1, 3:1, 5:1, 8:1 and 20:1.
constexpr Weights ratioSlopes { -1.0f / 2.0f, -2.0f / 3.0f, -4.0f / 5.0f, -7.0f / 8.0f, -19.0f / 20.0f };

// Ratio weights at character -1, 0 and +1; each row sums to 1.
constexpr Weights gentleWeights { 0.55f, 0.25f, 0.12f, 0.05f, 0.03f };
constexpr Weights neutralWeights { 0.40f, 0.25f, 0.18f, 0.12f, 0.05f };
constexpr Weights firmWeights { 0.20f, 0.20f, 0.25f, 0.20f, 0.15f };

// Below this amount the stage passes its input through untouched, or with the clean
// saturation only delayed as the saturated path would be.
bool isIdle (const WarmthCompressor& stage) noexcept
{
    return stage.amount < 0.001f;
}

// The meter's powers follow each block's mean squares with a 300 ms time constant.
void followPower (WarmthCompressor& stage, float inputSquares, float outputSquares, int numSamples) noexcept
{
    const auto keep = (float) std::exp (-numSamples / (0.3 * stage.sampleRate));
    stage.inputPower = keep * stage.inputPower + (1.0f - keep) * inputSquares / (float) numSamples;
    stage.outputPower = keep * stage.outputPower + (1.0f - keep) * outputSquares / (float) numSamples;
}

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

float gainForMeanSquare (float meanSquare, float thresholdDb, float kneeDb, float weightedSlope) noexcept
{
    const float levelDb = 20.0f * std::log10 (std::max (std::sqrt (std::max (meanSquare, 1.0e-12f)), 1.0e-12f));
    return decibelsToGain (compressionDb (levelDb - thresholdDb, kneeDb, weightedSlope));
}

// Both voicings of a sample frame side by side, { A left, A right, B left, B right }, in double
// precision: at 4x the low sections' poles sit so close to z = 1 that single-precision rounding
// would come back as audible noise. The states live in the lanes for the whole call and go back
// to the stage when the object goes.
class VoicingLanes
{
public:
    explicit VoicingLanes (WarmthCompressor& stage) noexcept
        : body (Paired::sections (stage.bodyBoostA, stage.bodyBoostB),
                Paired::states<WideBiquadState> ({ &stage.bodyBoostAStates[0], &stage.bodyBoostAStates[1] },
                                                 { &stage.bodyBoostBStates[0], &stage.bodyBoostBStates[1] })),
          dip (stage.lowMidDip, { &stage.lowMidDipStates[0], &stage.lowMidDipStates[1], &stage.lowMidDipStates[2], &stage.lowMidDipStates[3] }),
          top (Paired::sections (stage.topShelfA, stage.topShelfB),
               Paired::states<WideBiquadState> ({ &stage.topShelfAStates[0], &stage.topShelfAStates[1] },
                                                { &stage.topShelfBStates[0], &stage.topShelfBStates[1] }))
    {
    }

    // The compressed { left, right } through both voicings, crossfaded by bShare.
    FilterLanes::Two process (float left, float right, float bShare) noexcept
    {
        const auto voiced = top (dip (body (Paired::twice (WideTwo { left, right }))));
        return __builtin_convertvector (Paired::first (voiced) * (1.0 - bShare) + Paired::second (voiced) * bShare, FilterLanes::Two);
    }

private:
    using WideTwo = FilterLanes::WideTwo;
    using WideFour = FilterLanes::WideFour;
    using Paired = FilterLanes::PairedLanes<WideFour, WideTwo, 2>;
    using Sections = FilterLanes::SectionLanes<WideFour, WideBiquadState, 4>;

    Sections body, dip, top;
};

using Run = std::array<float, SampleRuns::maxLength>;

// Saturates the first length samples of a run in place, four at a time: a run holds whole groups
// of four, and what lies beyond length is computed and never used. Negative half-waves are driven
// less than positive ones, which adds even harmonics.
void saturateClassic (Run& voiced, const Run& driveFactors, int length) noexcept
{
    using FilterLanes::Four;
    const Four gentler = Four {} + 0.85f, harder = Four {} + 1.15f;

    for (size_t i = 0; i < (size_t) length; i += 4)
    {
        Four y, drive;
        std::memcpy (&y, &voiced[i], sizeof y);
        std::memcpy (&drive, &driveFactors[i], sizeof drive);
        const Four saturated = LaneTanh::tanh (y * drive * (y < 0.0f ? gentler : harder));
        std::memcpy (&voiced[i], &saturated, sizeof saturated);
    }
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
    stage.inputPower = 0.0f;
    stage.outputPower = 0.0f;
    clearState (stage.saturation);
    clearState (stage.inputDelay);
}

void chooseSaturation (WarmthCompressor& stage, bool clean, int factor, const HalfBandStage& filters, double filtersLatency) noexcept
{
    stage.clean = clean;
    prepare (stage.saturation, factor, filters, filtersLatency);
    stage.inputDelay.length = clean ? stage.saturation.straight.length : 0;
    clearState (stage.inputDelay);
}

float audibleGain (const WarmthCompressor& stage) noexcept
{
    // Far below anything audible the ratio says nothing.
    constexpr float silentPower = 1.0e-12f;

    if (isIdle (stage) || stage.inputPower < silentPower)
        return 1.0f;

    return std::sqrt (stage.outputPower / stage.inputPower);
}

bool hasFiniteState (const WarmthCompressor& stage) noexcept
{
    return allFinite (stage.meanSquare, stage.smoothedGain, stage.inputPower, stage.outputPower, stage.dcLastOut, stage.dcLastIn,
                      stage.lowMidDipStates, stage.bodyBoostAStates, stage.topShelfAStates,
                      stage.bodyBoostBStates, stage.topShelfBStates)
           && hasFiniteState (stage.saturation) && allFinite (stage.inputDelay.rings);
}

void updateControls (WarmthCompressor& stage, float warmthPercent, float characterPercent) noexcept
{
    stage.amount = warmthPercent / 100.0f;
    stage.character = std::clamp (characterPercent / 100.0f, -1.0f, 1.0f);
    applyCharacter (stage);
}

// The recursions run on local copies of the state (the sample buffers could alias the fields),
// and both voicings run on left and right lanes. Below the knee the gain computer gives exactly
// unity, and a mean square surely below the knee (by 0.01 dB, beyond the rounding of log10f)
// skips the logarithm. The work goes in short runs of passes: detector and drive; the target
// gains; the smoothed gain and the voicings; saturation, four samples at a time; DC blocker and
// mix. The gain computer's calls into the maths library then have a pass to themselves, with no
// recursion whose state each call would force out of the registers. No value crosses from a
// later pass back into an earlier one.
NORVANE_WITH_AVX_CLONE void WarmthCompressor::process (float* left, float* right, int numSamples) noexcept
{
    if (numSamples < 1)
        return;

    if (isIdle (*this))
    {
        delay (inputDelay, left, right, numSamples);
        return;
    }

    float weightedSlope = 0.0f;
    for (size_t j = 0; j < ratioSlopes.size(); ++j)
        weightedSlope += ratioWeights[j] * ratioSlopes[j];

    const float makeup = decibelsToGain (0.6f * amount);
    const float voicingBShare = (character + 1.0f) * 0.5f;
    const float wetShare = std::sqrt (amount);
    const float quietAmplitude = amplitudeSurelyBelow (thresholdDb - 0.5f * kneeDb);
    const float quietMeanSquare = quietAmplitude * quietAmplitude;
    const float d = detectorCoeff, threshold = thresholdDb, knee = kneeDb;
    const float attack = attackCoeff, release = releaseCoeff, dc = dcCoeff, targetDrive = driveTarget;

    float squareLevel = meanSquare, gain = smoothedGain, driveNow = drive;
    // Once a step no longer moves the drive, no later one will: a run that starts there holds it.
    const auto stepDrive = [targetDrive] (float value) { return value + (targetDrive - value) * 0.001f; };
    float inputSquares = 0.0f, outputSquares = 0.0f;
    FilterLanes::Two dcIn { dcLastIn[0], dcLastIn[1] };
    FilterLanes::Two dcOut { dcLastOut[0], dcLastOut[1] };
    Run meanSquares, targetGains, voicedL {}, voicedR {}, driveFactors {}, stageInL {}, stageInR {};

    VoicingLanes voicings (*this);

    SampleRuns::forEach (numSamples, [&] (int start, int length)
    {
        float* const runLeft = left + start;
        float* const runRight = right + start;
        const bool driveGlides = stepDrive (driveNow) != driveNow;

        for (size_t i = 0; i < (size_t) length; ++i)
        {
            const float inL = runLeft[i];
            const float inR = runRight[i];

            inputSquares += inL * inL + inR * inR;
            const float mid = (inL + inR) * 0.5f;
            squareLevel = d * squareLevel + (1.0f - d) * mid * mid;

            meanSquares[i] = squareLevel;

            if (driveGlides)
                driveNow = stepDrive (driveNow);
            driveFactors[i] = 1.2f + 2.5f * driveNow;
        }

        for (size_t i = 0; i < (size_t) length; ++i)
            targetGains[i] = meanSquares[i] < quietMeanSquare ? 1.0f : gainForMeanSquare (meanSquares[i], threshold, knee, weightedSlope);

        for (size_t i = 0; i < (size_t) length; ++i)
        {
            gain = OnePole::stepWithEither (gain, targetGains[i], targetGains[i] < gain, attack, release);
            const auto voiced = voicings.process (runLeft[i] * gain * makeup, runRight[i] * gain * makeup, voicingBShare);
            voicedL[i] = voiced[0];
            voicedR[i] = voiced[1];
        }

        std::copy (runLeft, runLeft + length, stageInL.begin());
        std::copy (runRight, runRight + length, stageInR.begin());

        if (clean)
        {
            for (size_t i = 0; i < (size_t) length; ++i)
            {
                voicedL[i] *= driveFactors[i];
                voicedR[i] *= driveFactors[i];
            }

            ::saturate (saturation, voicedL.data(), voicedR.data(), length);
            delay (inputDelay, stageInL.data(), stageInR.data(), length);
        }
        else
        {
            saturateClassic (voicedL, driveFactors, length);
            saturateClassic (voicedR, driveFactors, length);
        }

        for (size_t i = 0; i < (size_t) length; ++i)
        {
            const FilterLanes::Two in { stageInL[i], stageInR[i] };
            const auto wet = blockDc (FilterLanes::Two { voicedL[i], voicedR[i] }, dcIn, dcOut, dc);
            const auto out = in * (1.0f - wetShare) + wetShare * wet;

            runLeft[i] = out[0];
            runRight[i] = out[1];
            outputSquares += out[0] * out[0] + out[1] * out[1];
        }
    });

    meanSquare = squareLevel;
    smoothedGain = gain;
    drive = driveNow;
    followPower (*this, inputSquares, outputSquares, numSamples);
    dcLastIn = { dcIn[0], dcIn[1] };
    dcLastOut = { dcOut[0], dcOut[1] };
}

void startAtTargets (WarmthCompressor& stage) noexcept
{
    stage.drive = stage.driveTarget;
}
