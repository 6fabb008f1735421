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
    // Everything that only changes with the block's controls is worked out once.
    struct BandGainComputer
    {
        explicit BandGainComputer (const CohesionEngine& stage) noexcept
            : threshold (stage.thresholdDb),
              ratio (stage.ratio),
              strength (std::sqrt (stage.amount)),
              step (1.2f * (stage.ratio - 1.0f)),
              quietBelow (amplitudeSurelyBelow (stage.thresholdDb))
        {
        }

        float gain (float envelope) const noexcept
        {
            if (envelope < silenceFloor || envelope < quietBelow)
                return 1.0f;

            const float level = 20.0f * std::log10 (envelope);

            if (level <= threshold)
                return 1.0f;

            return decibelsToGain (strength * ((threshold + (level - threshold) / ratio) - level + step));
        }

        float threshold, ratio, strength, step, quietBelow;
    };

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

    stage.lowSplitState.fill (0.0f);
    stage.midSplitState.fill (0.0f);
    stage.subState.fill (0.0f);
    stage.lowEnvelope = stage.midEnvelope = stage.highEnvelope = 0.0f;
    stage.lowBandGain = stage.midBandGain = stage.highBandGain = 1.0f;
    stage.autoGain = 1.0f;
    stage.inputPower = stage.outputPower = 0.0f;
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

// The recursions run on local copies of the state: the sample buffers could alias the fields,
// and the compiler would otherwise store and reload every one of them for every sample.
void CohesionEngine::process (float* left, float* right, int numSamples) noexcept
{
    const float p = powerSmoothing;
    const float lowCoeff = lowSplitCoeff, midCoeff = midSplitCoeff, sub = subCoeff;
    const float attack = attackCoeff, release = releaseCoeff, smoothing = gainSmoothing, link = bandLink;
    const BandGainComputer computer (*this);

    auto lowStates = lowSplitState;
    auto midStates = midSplitState;
    auto subs = subState;
    float lowEnv = lowEnvelope, midEnv = midEnvelope, highEnv = highEnvelope;
    float lowGain = lowBandGain, midGain = midBandGain, highGain = highBandGain;
    float inPower = inputPower, outPower = outputPower, levelMatch = autoGain;

    for (int i = 0; i < numSamples; ++i)
    {
        const float inL = left[i];
        const float inR = right[i];

        OnePole::step (inPower, (inL * inL + inR * inR) * 0.5f, p);

        const auto bandsL = splitBands (inL, &lowStates[0], &midStates[0], lowCoeff, midCoeff);
        const auto bandsR = splitBands (inR, &lowStates[2], &midStates[2], lowCoeff, midCoeff);

        const float detectLowL = lowDetectorInput (bandsL.low, subs[0], sub);
        const float detectLowR = lowDetectorInput (bandsR.low, subs[1], sub);
        followEnvelope (lowEnv, std::max (detectLowL, detectLowR), attack, release);
        followEnvelope (midEnv, std::max (std::abs (bandsL.mid), std::abs (bandsR.mid)), attack, release);
        followEnvelope (highEnv, std::max (std::abs (bandsL.high), std::abs (bandsR.high)), attack, release);

        // The low detector reads about 6 dB low, so the lows are compressed less.
        const float mean = (lowEnv + midEnv + highEnv) / 3.0f;
        const float linkedLow = (lowEnv * (1.0f - link) + mean * link) * 0.5f;
        const float linkedMid = midEnv * (1.0f - link) + mean * link;
        const float linkedHigh = highEnv * (1.0f - link) + mean * link;

        OnePole::cutoffStep (lowGain, computer.gain (linkedLow), smoothing);
        OnePole::cutoffStep (midGain, computer.gain (linkedMid), smoothing);
        OnePole::cutoffStep (highGain, computer.gain (linkedHigh), smoothing);

        const float outL = bandsL.low * lowGain + bandsL.mid * midGain + bandsL.high * highGain;
        const float outR = bandsR.low * lowGain + bandsR.mid * midGain + bandsR.high * highGain;

        OnePole::step (outPower, (outL * outL + outR * outR) * 0.5f, p);
        const float levelRatio = std::sqrt (std::max (inPower, powerFloor)) / std::sqrt (std::max (outPower, powerFloor));
        OnePole::step (levelMatch, std::min (levelRatio, maxLevelMatchGain), p);

        left[i] = outL * levelMatch;
        right[i] = outR * levelMatch;
    }

    lowSplitState = lowStates;
    midSplitState = midStates;
    subState = subs;
    lowEnvelope = lowEnv;
    midEnvelope = midEnv;
    highEnvelope = highEnv;
    lowBandGain = lowGain;
    midBandGain = midGain;
    highBandGain = highGain;
    inputPower = inPower;
    outputPower = outPower;
    autoGain = levelMatch;
}
