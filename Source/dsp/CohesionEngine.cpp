#include "CohesionEngine.h"

#include "Biquad.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr float silenceFloor = 0.0001f;
    constexpr float powerFloor = 1.0e-12f;
    constexpr float maxLevelMatchGain = 8.0f;

    struct Bands
    {
        float low, mid, high;
    };

    // Two cascaded one-poles at each split; the rest is taken by subtraction, so the three bands
    // always add back up to the input.
    Bands splitBands (float x, float* lowStages, float* midStages, float lowCoeff, float midCoeff) noexcept
    {
        OnePole::cutoffStep (lowStages[0], x, lowCoeff);
        OnePole::cutoffStep (lowStages[1], lowStages[0], lowCoeff);
        const float low = lowStages[1];
        const float rest = x - low;

        OnePole::cutoffStep (midStages[0], rest, midCoeff);
        OnePole::cutoffStep (midStages[1], midStages[0], midCoeff);
        const float mid = midStages[1];
        return { low, mid, rest - mid };
    }

    // The low band through a first-order high-pass, so sub-bass drives the low detector less.
    float lowDetectorInput (float low, float& subState, float subCoeff) noexcept
    {
        OnePole::cutoffStep (subState, low, subCoeff);
        return std::abs (low - subState);
    }

    void followEnvelope (float& envelope, float detectorInput, float attackCoeff, float releaseCoeff) noexcept
    {
        OnePole::step (envelope, detectorInput, detectorInput > envelope ? attackCoeff : releaseCoeff);
    }

    // Above the threshold the band is compressed by the ratio and lifted by a fixed step that
    // grows with the ratio, so a band just over the threshold is raised rather than cut.
    float bandGain (const CohesionEngine& stage, float envelope) noexcept
    {
        if (envelope < silenceFloor)
            return 1.0f;

        const float level = 20.0f * std::log10 (envelope);
        const float threshold = stage.thresholdDb;

        if (level <= threshold)
            return 1.0f;

        const float ratio = stage.ratio;
        const float gainDb = std::sqrt (stage.amount)
                             * ((threshold + (level - threshold) / ratio) - level + 1.2f * (ratio - 1.0f));
        return decibelsToGain (gainDb);
    }

    float releaseSeconds (float cohesion) noexcept
    {
        if (cohesion <= 0.5f)
            return 0.2f;

        return (200.0f + 400.0f * std::log2 (2.0f * (cohesion - 0.5f) + 1.0f)) * 0.001f;
    }
}

void prepare (CohesionEngine& stage, double moduleRate)
{
    const auto rate = (float) moduleRate;
    stage.sampleRate = moduleRate;

    stage.lowSplitCoeff = OnePole::cutoffCoeff (500.0f, rate);
    stage.midSplitCoeff = OnePole::cutoffCoeff (2000.0f, rate);
    stage.subCoeff = OnePole::cutoffCoeff (90.0f, rate);

    stage.attackCoeff = OnePole::timeConstantCoeff (0.05f, rate);
    stage.releaseCoeff = OnePole::timeConstantCoeff (0.2f, rate);
    stage.gainSmoothing = 1.0f - OnePole::timeConstantCoeff (0.003f, rate);
    // Both meters and the level match run at this coefficient for long stretches; it is
    // evaluated in double precision.
    stage.powerSmoothing = (float) std::exp (-1.0 / (0.05 * moduleRate));
    clearState (stage);
}

void clearState (CohesionEngine& stage) noexcept
{
    stage.lowSplitState.fill (0.0f);
    stage.midSplitState.fill (0.0f);
    stage.subState.fill (0.0f);
    stage.lowEnvelope = stage.midEnvelope = stage.highEnvelope = 0.0f;
    stage.lowBandGain = stage.midBandGain = stage.highBandGain = 1.0f;
    stage.autoGain = 1.0f;
    stage.inputPower = stage.outputPower = 0.0f;
}

bool hasFiniteState (const CohesionEngine& stage) noexcept
{
    return allFinite (stage.lowSplitState, stage.midSplitState, stage.subState,
                      stage.lowEnvelope, stage.midEnvelope, stage.highEnvelope,
                      stage.lowBandGain, stage.midBandGain, stage.highBandGain,
                      stage.autoGain, stage.inputPower, stage.outputPower);
}

void updateControls (CohesionEngine& stage, float cohesionPercent) noexcept
{
    const float c = std::clamp (cohesionPercent / 100.0f, 0.0f, 1.0f);
    stage.amount = c;
    stage.ratio = 1.0f + 5.0f * c;
    stage.thresholdDb = 20.0f * (1.0f - c) - 40.0f;
    stage.bandLink = std::max ((c - 0.4f) / 0.6f, 0.0f);
    stage.releaseCoeff = OnePole::timeConstantCoeff (releaseSeconds (c), (float) stage.sampleRate);
}

void CohesionEngine::process (float* left, float* right, int numSamples) noexcept
{
    const float p = powerSmoothing;

    for (int i = 0; i < numSamples; ++i)
    {
        const float inL = left[i];
        const float inR = right[i];

        OnePole::step (inputPower, (inL * inL + inR * inR) * 0.5f, p);

        const auto bandsL = splitBands (inL, &lowSplitState[0], &midSplitState[0], lowSplitCoeff, midSplitCoeff);
        const auto bandsR = splitBands (inR, &lowSplitState[2], &midSplitState[2], lowSplitCoeff, midSplitCoeff);

        const float detectLowL = lowDetectorInput (bandsL.low, subState[0], subCoeff);
        const float detectLowR = lowDetectorInput (bandsR.low, subState[1], subCoeff);
        followEnvelope (lowEnvelope, std::max (detectLowL, detectLowR), attackCoeff, releaseCoeff);
        followEnvelope (midEnvelope, std::max (std::abs (bandsL.mid), std::abs (bandsR.mid)), attackCoeff, releaseCoeff);
        followEnvelope (highEnvelope, std::max (std::abs (bandsL.high), std::abs (bandsR.high)), attackCoeff, releaseCoeff);

        // The low detector reads about 6 dB low, so the lows are compressed less.
        const float mean = (lowEnvelope + midEnvelope + highEnvelope) / 3.0f;
        const float link = bandLink;
        const float linkedLow = (lowEnvelope * (1.0f - link) + mean * link) * 0.5f;
        const float linkedMid = midEnvelope * (1.0f - link) + mean * link;
        const float linkedHigh = highEnvelope * (1.0f - link) + mean * link;

        OnePole::cutoffStep (lowBandGain, bandGain (*this, linkedLow), gainSmoothing);
        OnePole::cutoffStep (midBandGain, bandGain (*this, linkedMid), gainSmoothing);
        OnePole::cutoffStep (highBandGain, bandGain (*this, linkedHigh), gainSmoothing);

        const float outL = bandsL.low * lowBandGain + bandsL.mid * midBandGain + bandsL.high * highBandGain;
        const float outR = bandsR.low * lowBandGain + bandsR.mid * midBandGain + bandsR.high * highBandGain;

        OnePole::step (outputPower, (outL * outL + outR * outR) * 0.5f, p);
        const float levelRatio = std::sqrt (std::max (inputPower, powerFloor)) / std::sqrt (std::max (outputPower, powerFloor));
        OnePole::step (autoGain, std::min (levelRatio, maxLevelMatchGain), p);

        left[i] = outL * autoGain;
        right[i] = outR * autoGain;
    }
}
