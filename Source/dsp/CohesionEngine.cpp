#include "CohesionEngine.h"

#include "AvxClone.h"
#include "Biquad.h"
#include "FilterLanes.h"
#include "SampleRuns.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr float silenceFloor = 0.0001f;
    constexpr float powerFloor = 1.0e-12f;
    constexpr float maxLevelMatchGain = 8.0f;

    using FilterLanes::Four;
    using FilterLanes::Two;

    // Both channels as lanes { left, right }.
    struct Bands
    {
        Two low, mid, high;
    };

    // Two cascaded one-poles at each split; the rest is taken by subtraction, so the three bands
    // always add back up to the input.
    struct BandSplitter
    {
        Bands split (Two x) noexcept
        {
            lowStage1 += lowCoeff * (x - lowStage1);
            lowStage2 += lowCoeff * (lowStage1 - lowStage2);
            const Two rest = x - lowStage2;

            midStage1 += midCoeff * (rest - midStage1);
            midStage2 += midCoeff * (midStage1 - midStage2);
            return { lowStage2, midStage2, rest - midStage2 };
        }

        // The low band through a first-order high-pass, so sub-bass drives the low detector less.
        Two lowDetectorInput (Two low) noexcept
        {
            sub += subCoeff * (low - sub);
            return low - sub;
        }

        float lowCoeff, midCoeff, subCoeff;
        Two lowStage1, lowStage2, midStage1, midStage2, sub;
    };

    float louder (Two lanes) noexcept
    {
        return std::max (std::abs (lanes[0]), std::abs (lanes[1]));
    }

    // The three band envelopes as lanes { low, mid, high }; the fourth lane idles at 0.
    Four followEnvelopes (Four envelopes, Four detectorInputs, float attackCoeff, float releaseCoeff) noexcept
    {
        const Four attack { attackCoeff, attackCoeff, attackCoeff, attackCoeff };
        const Four release { releaseCoeff, releaseCoeff, releaseCoeff, releaseCoeff };
        const Four k = detectorInputs > envelopes ? attack : release;
        return k * envelopes + (1.0f - k) * detectorInputs;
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

        // The gains of the bands { low, mid, high } in the first three lanes, 1 in the fourth (whose
        // envelope idles at 0). Bands all surely below the threshold, as they mostly are, give 1
        // without a look at each.
        Four gains (Four envelopes) const noexcept
        {
            if (FilterLanes::allBelow (envelopes, quietBelow))
                return Four { 1.0f, 1.0f, 1.0f, 1.0f };

            return Four { gain (envelopes[0]), gain (envelopes[1]), gain (envelopes[2]), 1.0f };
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

// The recursions run on local copies of the state (the sample buffers could alias the fields),
// the two channels and the three bands as lanes. The work goes in short runs of three passes,
// each with few enough values in flight to keep its recursions in registers: bands and envelopes,
// then the band gains, then the recombined signal and its level match.
NORVANE_WITH_AVX_CLONE void CohesionEngine::process (float* left, float* right, int numSamples) noexcept
{
    const float p = powerSmoothing;
    const float attack = attackCoeff, release = releaseCoeff, smoothing = gainSmoothing, link = bandLink;
    const BandGainComputer computer (*this);

    BandSplitter splitter { lowSplitCoeff, midSplitCoeff, subCoeff,
                            Two { lowSplitState[0], lowSplitState[2] }, Two { lowSplitState[1], lowSplitState[3] },
                            Two { midSplitState[0], midSplitState[2] }, Two { midSplitState[1], midSplitState[3] },
                            Two { subState[0], subState[1] } };
    Four envelopes { lowEnvelope, midEnvelope, highEnvelope, 0.0f };
    Four gains { lowBandGain, midBandGain, highBandGain, 1.0f };
    float inPower = inputPower, outPower = outputPower, levelMatch = autoGain;

    std::array<Bands, SampleRuns::maxLength> bands;
    std::array<Four, SampleRuns::maxLength> bandEnvelopes, bandGains;
    std::array<float, SampleRuns::maxLength> inputPowers;

    SampleRuns::forEach (numSamples, [&] (int start, int length)
    {
        float* const runLeft = left + start;
        float* const runRight = right + start;

        for (size_t i = 0; i < (size_t) length; ++i)
        {
            const float inL = runLeft[i];
            const float inR = runRight[i];
            OnePole::step (inPower, (inL * inL + inR * inR) * 0.5f, p);
            inputPowers[i] = inPower;

            bands[i] = splitter.split (Two { inL, inR });
            const float lowDetector = louder (splitter.lowDetectorInput (bands[i].low));
            envelopes = followEnvelopes (envelopes, Four { lowDetector, louder (bands[i].mid), louder (bands[i].high), 0.0f }, attack, release);
            bandEnvelopes[i] = envelopes;
        }

        for (size_t i = 0; i < (size_t) length; ++i)
        {
            // The low detector reads about 6 dB low, so the lows are compressed less.
            const Four& levels = bandEnvelopes[i];
            const float mean = (levels[0] + levels[1] + levels[2]) * (1.0f / 3.0f);
            Four linked = levels * (1.0f - link) + mean * link;
            linked[0] *= 0.5f;

            gains += smoothing * (computer.gains (linked) - gains);
            bandGains[i] = gains;
        }

        for (size_t i = 0; i < (size_t) length; ++i)
        {
            const Four& g = bandGains[i];
            const Two out = bands[i].low * g[0] + bands[i].mid * g[1] + bands[i].high * g[2];
            const float outL = out[0], outR = out[1];

            OnePole::step (outPower, (outL * outL + outR * outR) * 0.5f, p);
            const float levelRatio = std::sqrt (std::max (inputPowers[i], powerFloor) / std::max (outPower, powerFloor));
            OnePole::step (levelMatch, std::min (levelRatio, maxLevelMatchGain), p);

            runLeft[i] = outL * levelMatch;
            runRight[i] = outR * levelMatch;
        }
    });

    lowSplitState = { splitter.lowStage1[0], splitter.lowStage2[0], splitter.lowStage1[1], splitter.lowStage2[1] };
    midSplitState = { splitter.midStage1[0], splitter.midStage2[0], splitter.midStage1[1], splitter.midStage2[1] };
    subState = { splitter.sub[0], splitter.sub[1] };
    lowEnvelope = envelopes[0];
    midEnvelope = envelopes[1];
    highEnvelope = envelopes[2];
    lowBandGain = gains[0];
    midBandGain = gains[1];
    highBandGain = gains[2];
    inputPower = inPower;
    outputPower = outPower;
    autoGain = levelMatch;
}
