#include "SpectralTilt.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr float maxPresenceDb = 9.6f;
    constexpr float bandGainDeadZoneDb = 0.5f;
    // Presence at which the band gain and the air share would reach full strength.
    constexpr float presenceFullScaleDb = 12.0f;

    // Follows the 3 kHz band of the presence-shaped signal and returns the gain that turns the
    // whole channel down for every dB the band envelope sits above the threshold.
    float bandDrivenGain (SpectralTilt& stage, float signal, int channel) noexcept
    {
        const float band = std::abs (stage.bandDetector.process (signal, stage.bandDetectorState[(size_t) channel]));
        auto& envelope = stage.bandEnvelope[(size_t) channel];
        OnePole::step (envelope, band, band > envelope ? stage.bandAttackCoeff : stage.bandReleaseCoeff);

        if (envelope <= 0.0001f)
            return 1.0f;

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
