#include "SpectralTilt.h"

#include "FilterLanes.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr float maxPresenceDb = 9.6f;
    constexpr float bandGainDeadZoneDb = 0.5f;
    // Presence at which the band gain and the air share would reach full strength.
    constexpr float presenceFullScaleDb = 12.0f;

    // The gain that turns the whole channel down for every dB the 3 kHz band envelope sits above
    // the threshold, for an envelope above the silence floor.
    float gainForAudibleBand (const SpectralTilt& stage, float envelope) noexcept
    {
        const float level = 20.0f * std::log10 (envelope);
        const float threshold = stage.bandThresholdDb;

        if (level <= threshold)
            return 1.0f;

        const float p = stage.presenceDb;
        const float strength = std::min (std::abs (p) / presenceFullScaleDb, 1.0f);
        const float ratio = stage.bandRatio;
        const float gainDb = p > 0.0f ? strength * ((threshold + (level - threshold) / ratio) - level)
                                      : -0.5f * strength * (ratio - 1.0f) * (level - threshold);
        return decibelsToGain (gainDb);
    }

    // An envelope surely below the threshold skips the logarithm (and the call).
    float gainForBandEnvelope (const SpectralTilt& stage, float envelope, float quietBelow) noexcept
    {
        return envelope <= 0.0001f || envelope < quietBelow ? 1.0f : gainForAudibleBand (stage, envelope);
    }

    void followBand (float& envelope, float band, float attackCoeff, float releaseCoeff) noexcept
    {
        OnePole::step (envelope, band, band > envelope ? attackCoeff : releaseCoeff);
    }

    // Follows the 3 kHz band of the presence-shaped signal and returns the channel's gain.
    float bandDrivenGain (SpectralTilt& stage, float signal, int channel) noexcept
    {
        const float band = std::abs (stage.bandDetector.process (signal, stage.bandDetectorState[(size_t) channel]));
        auto& envelope = stage.bandEnvelope[(size_t) channel];
        followBand (envelope, band, stage.bandAttackCoeff, stage.bandReleaseCoeff);
        return gainForBandEnvelope (stage, envelope, 0.0f);
    }

    using Four = FilterLanes::Four;
    using Two = FilterLanes::Two;
}

void prepare (SpectralTilt& stage, double moduleRate)
{
    using namespace BiquadDesign;

    stage.sampleRate = moduleRate;

    stage.brightLowShelf = lowShelf (200.0f, shelfSlope, -6.9f, moduleRate);
    stage.brightHighShelf = highShelf (4000.0f, shelfSlope, 6.9f, moduleRate);
    stage.darkLowShelf = lowShelf (200.0f, shelfSlope, 6.9f, moduleRate);
    stage.darkHighShelf = highShelf (4000.0f, shelfSlope, -6.9f, moduleRate);
    stage.presenceBoost = peaking (3000.0f, 0.58f, 4.8f, moduleRate);
    stage.presenceCut = peaking (3000.0f, 0.7f, -4.8f, moduleRate);
    stage.airShelf = highShelf (10000.0f, shelfSlope, 3.0f, moduleRate);
    stage.bandDetector = bandPass (3000.0f, 1.0f, moduleRate);

    const auto rate = (float) moduleRate;
    stage.bandAttackCoeff = OnePole::timeConstantCoeff (0.03f, rate);
    stage.bandReleaseCoeff = OnePole::timeConstantCoeff (0.1f, rate);
    clearState (stage);
}

void clearState (SpectralTilt& stage) noexcept
{
    for (auto* states : { &stage.brightLowShelfState, &stage.brightHighShelfState,
                          &stage.darkLowShelfState, &stage.darkHighShelfState,
                          &stage.presenceBoostState, &stage.presenceCutState,
                          &stage.airShelfState, &stage.bandDetectorState })
        states->fill ({});

    stage.bandEnvelope.fill (0.0f);
}

bool hasFiniteState (const SpectralTilt& stage) noexcept
{
    return allFinite (stage.brightLowShelfState, stage.brightHighShelfState,
                      stage.darkLowShelfState, stage.darkHighShelfState,
                      stage.presenceBoostState, stage.presenceCutState,
                      stage.airShelfState, stage.bandDetectorState, stage.bandEnvelope);
}

void updateControls (SpectralTilt& stage, float spectralTiltPercent, float presenceDb) noexcept
{
    stage.tilt = std::clamp (spectralTiltPercent / 100.0f, -1.0f, 1.0f);
    stage.presenceDb = std::clamp (presenceDb, -maxPresenceDb, maxPresenceDb);
}

float SpectralTilt::processOneSample (float x, bool isLeft) noexcept
{
    const size_t ch = isLeft ? 0 : 1;

    const float bright = brightHighShelf.process (brightLowShelf.process (x, brightLowShelfState[ch]), brightHighShelfState[ch]);
    const float dark = darkHighShelf.process (darkLowShelf.process (x, darkLowShelfState[ch]), darkHighShelfState[ch]);
    const float t = tilt;
    const float tilted = t >= 0.0f ? x * (1.0f - t) + t * bright
                                   : x * (1.0f + t) - t * dark;

    const float boosted = presenceBoost.process (tilted, presenceBoostState[ch]);
    const float cut = presenceCut.process (tilted, presenceCutState[ch]);
    const float p = presenceDb;
    const float presenceShare = std::abs (p) / maxPresenceDb;
    float shaped = tilted * (1.0f - presenceShare) + (p < 0.0f ? cut : boosted) * presenceShare;

    if (std::abs (p) > bandGainDeadZoneDb)
        shaped *= bandDrivenGain (*this, shaped, (int) ch);

    const float air = airShelf.process (shaped, airShelfState[ch]);
    const float airShare = std::clamp (p / presenceFullScaleDb, 0.0f, 1.0f);
    return shaped * (1.0f - airShare) + air * airShare;
}

// Lanes: the shelves run { bright left, bright right, dark left, dark right }, the presence peaks
// { boost left, boost right, cut left, cut right }, band detector and air shelf { left, right }.
// Every lane repeats processOneSample's arithmetic in its order.
void SpectralTilt::processStereo (float* left, float* right, int numSamples) noexcept
{
    using namespace FilterLanes;

    const std::array<BiquadState*, 4> lowShelfStates { &brightLowShelfState[0], &brightLowShelfState[1], &darkLowShelfState[0], &darkLowShelfState[1] };
    const std::array<BiquadState*, 4> highShelfStates { &brightHighShelfState[0], &brightHighShelfState[1], &darkHighShelfState[0], &darkHighShelfState[1] };
    const std::array<BiquadState*, 4> presenceStates { &presenceBoostState[0], &presenceBoostState[1], &presenceCutState[0], &presenceCutState[1] };
    const std::array<BiquadState*, 2> bandStates { &bandDetectorState[0], &bandDetectorState[1] };
    const std::array<BiquadState*, 2> airStates { &airShelfState[0], &airShelfState[1] };

    const auto lowShelves = gather<Four> (std::array<const Biquad*, 4> { &brightLowShelf, &brightLowShelf, &darkLowShelf, &darkLowShelf });
    const auto highShelves = gather<Four> (std::array<const Biquad*, 4> { &brightHighShelf, &brightHighShelf, &darkHighShelf, &darkHighShelf });
    const auto peaks = gather<Four> (std::array<const Biquad*, 4> { &presenceBoost, &presenceBoost, &presenceCut, &presenceCut });
    const auto detector = gather<Two> (std::array<const Biquad*, 2> { &bandDetector, &bandDetector });
    const auto air = gather<Two> (std::array<const Biquad*, 2> { &airShelf, &airShelf });

    auto lowShelfState = gather<Four> (lowShelfStates);
    auto highShelfState = gather<Four> (highShelfStates);
    auto peakState = gather<Four> (presenceStates);
    auto detectorState = gather<Two> (bandStates);
    auto airState = gather<Two> (airStates);
    auto envelopes = bandEnvelope;

    const float t = tilt;
    const float p = presenceDb;
    const float presenceShare = std::abs (p) / maxPresenceDb;
    const bool cutting = p < 0.0f;
    const bool bandGainActive = std::abs (p) > bandGainDeadZoneDb;
    const float quietBelow = amplitudeSurelyBelow (bandThresholdDb);
    const float airShare = std::clamp (p / presenceFullScaleDb, 0.0f, 1.0f);
    const float attack = bandAttackCoeff, release = bandReleaseCoeff;

    for (int i = 0; i < numSamples; ++i)
    {
        const Two x { left[i], right[i] };
        const auto shelved = process (highShelves, process (lowShelves, Four { x[0], x[1], x[0], x[1] }, lowShelfState), highShelfState);
        const Two bright { shelved[0], shelved[1] };
        const Two dark { shelved[2], shelved[3] };
        const Two tilted = t >= 0.0f ? x * (1.0f - t) + t * bright
                                     : x * (1.0f + t) - t * dark;

        const auto peaked = process (peaks, Four { tilted[0], tilted[1], tilted[0], tilted[1] }, peakState);
        const Two chosen = cutting ? Two { peaked[2], peaked[3] } : Two { peaked[0], peaked[1] };
        Two shaped = tilted * (1.0f - presenceShare) + chosen * presenceShare;

        if (bandGainActive)
        {
            const auto band = process (detector, shaped, detectorState);
            followBand (envelopes[0], std::abs (band[0]), attack, release);
            followBand (envelopes[1], std::abs (band[1]), attack, release);
            shaped *= Two { gainForBandEnvelope (*this, envelopes[0], quietBelow), gainForBandEnvelope (*this, envelopes[1], quietBelow) };
        }

        const auto aired = process (air, shaped, airState);
        const Two out = shaped * (1.0f - airShare) + aired * airShare;
        left[i] = out[0];
        right[i] = out[1];
    }

    scatter (lowShelfState, lowShelfStates);
    scatter (highShelfState, highShelfStates);
    scatter (peakState, presenceStates);
    scatter (detectorState, bandStates);
    scatter (airState, airStates);
    bandEnvelope = envelopes;
}
