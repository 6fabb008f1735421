#include "SpectralTilt.h"

#include "FilterLanes.h"
#include "SampleRuns.h"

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

namespace
{
    using FilterLanes::One;

    // The lanes of N channels side by side, and of two filters per channel side by side.
    template <size_t N>
    struct LanesOf;

    template <>
    struct LanesOf<1>
    {
        using Channels = One;
        using Pairs = Two;
    };

    template <>
    struct LanesOf<2>
    {
        using Channels = Two;
        using Pairs = Four;
    };

    template <size_t N>
    typename LanesOf<N>::Pairs side (typename LanesOf<N>::Channels first, typename LanesOf<N>::Channels second) noexcept
    {
        typename LanesOf<N>::Pairs pairs {};
        for (size_t k = 0; k < N; ++k)
        {
            pairs[k] = first[k];
            pairs[N + k] = second[k];
        }
        return pairs;
    }

    template <size_t N>
    typename LanesOf<N>::Channels half (typename LanesOf<N>::Pairs pairs, size_t which) noexcept
    {
        typename LanesOf<N>::Channels channels {};
        for (size_t k = 0; k < N; ++k)
            channels[k] = pairs[which * N + k];
        return channels;
    }

    // The stage on N channels as lanes, samples[k] using the filter states and band envelope of
    // channel channels[k]. The shelves run { bright..., dark... }, the presence peaks
    // { boost..., cut... }, band detector and air shelf one lane per channel.
    template <size_t N>
    void processLanes (SpectralTilt& stage, const std::array<float*, N>& samples, const std::array<size_t, N>& channels, int numSamples) noexcept
    {
        using namespace FilterLanes;
        using Channels = typename LanesOf<N>::Channels;
        using Pairs = typename LanesOf<N>::Pairs;

        std::array<BiquadState*, 2 * N> lowShelfStates {}, highShelfStates {}, presenceStates {};
        std::array<const Biquad*, 2 * N> lowShelfSections {}, highShelfSections {}, peakSections {};
        std::array<BiquadState*, N> bandStates {}, airStates {};
        std::array<const Biquad*, N> detectorSections {}, airSections {};

        for (size_t k = 0; k < N; ++k)
        {
            const auto ch = channels[k];
            lowShelfStates[k] = &stage.brightLowShelfState[ch];
            lowShelfStates[N + k] = &stage.darkLowShelfState[ch];
            highShelfStates[k] = &stage.brightHighShelfState[ch];
            highShelfStates[N + k] = &stage.darkHighShelfState[ch];
            presenceStates[k] = &stage.presenceBoostState[ch];
            presenceStates[N + k] = &stage.presenceCutState[ch];
            bandStates[k] = &stage.bandDetectorState[ch];
            airStates[k] = &stage.airShelfState[ch];

            lowShelfSections[k] = &stage.brightLowShelf;
            lowShelfSections[N + k] = &stage.darkLowShelf;
            highShelfSections[k] = &stage.brightHighShelf;
            highShelfSections[N + k] = &stage.darkHighShelf;
            peakSections[k] = &stage.presenceBoost;
            peakSections[N + k] = &stage.presenceCut;
            detectorSections[k] = &stage.bandDetector;
            airSections[k] = &stage.airShelf;
        }

        const auto lowShelves = gather<Pairs> (lowShelfSections);
        const auto highShelves = gather<Pairs> (highShelfSections);
        const auto peaks = gather<Pairs> (peakSections);
        const auto detector = gather<Channels> (detectorSections);
        const auto air = gather<Channels> (airSections);

        auto lowShelfState = gather<Pairs> (lowShelfStates);
        auto highShelfState = gather<Pairs> (highShelfStates);
        auto peakState = gather<Pairs> (presenceStates);
        auto detectorState = gather<Channels> (bandStates);
        auto airState = gather<Channels> (airStates);

        const float p = stage.presenceDb;
        // x (1 + t) - t dark equals x (1 - |t|) + |t| dark to the bit, so one expression serves both
        // directions of the tilt.
        const float tiltShare = std::abs (stage.tilt);
        const size_t tiltShelves = stage.tilt >= 0.0f ? 0 : 1;
        const float presenceShare = std::abs (p) / maxPresenceDb;
        const size_t presencePeak = p < 0.0f ? 1 : 0;
        const bool bandGainActive = std::abs (p) > bandGainDeadZoneDb;
        const float quietBelow = amplitudeSurelyBelow (stage.bandThresholdDb);
        const float airShare = std::clamp (p / presenceFullScaleDb, 0.0f, 1.0f);
        const float attack = stage.bandAttackCoeff, release = stage.bandReleaseCoeff;

        std::array<float, N> envelopes {};
        for (size_t k = 0; k < N; ++k)
            envelopes[k] = stage.bandEnvelope[channels[k]];

        // Short runs of three passes, each with few enough values in flight to keep its filter
        // states in registers: tilt and presence, then the band gain, then the air shelf.
        std::array<Channels, SampleRuns::maxLength> shaped;

        SampleRuns::forEach (numSamples, [&] (int start, int length)
        {

            for (int i = 0; i < length; ++i)
            {
                Channels x {};
                for (size_t k = 0; k < N; ++k)
                    x[k] = samples[k][start + i];

                const auto shelved = process (highShelves, process (lowShelves, side<N> (x, x), lowShelfState), highShelfState);
                const Channels tilted = x * (1.0f - tiltShare) + tiltShare * half<N> (shelved, tiltShelves);
                const auto peaked = process (peaks, side<N> (tilted, tilted), peakState);
                shaped[(size_t) i] = tilted * (1.0f - presenceShare) + half<N> (peaked, presencePeak) * presenceShare;
            }

            if (bandGainActive)
            {
                for (int i = 0; i < length; ++i)
                {
                    const auto band = process (detector, shaped[(size_t) i], detectorState);
                    Channels gains {};
                    for (size_t k = 0; k < N; ++k)
                    {
                        followBand (envelopes[k], std::abs (band[k]), attack, release);
                        gains[k] = gainForBandEnvelope (stage, envelopes[k], quietBelow);
                    }
                    shaped[(size_t) i] *= gains;
                }
            }

            for (int i = 0; i < length; ++i)
            {
                const auto aired = process (air, shaped[(size_t) i], airState);
                const Channels out = shaped[(size_t) i] * (1.0f - airShare) + aired * airShare;
                for (size_t k = 0; k < N; ++k)
                    samples[k][start + i] = out[k];
            }
        });

        for (size_t k = 0; k < N; ++k)
            stage.bandEnvelope[channels[k]] = envelopes[k];

        scatter (lowShelfState, lowShelfStates);
        scatter (highShelfState, highShelfStates);
        scatter (peakState, presenceStates);
        scatter (detectorState, bandStates);
        scatter (airState, airStates);
    }
}

float SpectralTilt::processOneSample (float x, bool isLeft) noexcept
{
    processLanes<1> (*this, { &x }, { isLeft ? 0u : 1u }, 1);
    return x;
}

void SpectralTilt::processMono (float* samples, int numSamples) noexcept
{
    processLanes<1> (*this, { samples }, { 0u }, numSamples);
}

void SpectralTilt::processStereo (float* left, float* right, int numSamples) noexcept
{
    processLanes<2> (*this, { left, right }, { 0u, 1u }, numSamples);
}
