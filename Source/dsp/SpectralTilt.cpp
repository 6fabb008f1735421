#include "SpectralTilt.h"

#include "AvxClone.h"
#include "FilterLanes.h"
#include "SampleRuns.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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

    template <typename Lanes>
    Lanes magnitudesOf (Lanes x) noexcept
    {
        for (size_t k = 0; k < sizeof (Lanes) / sizeof (float); ++k)
            x[k] = std::abs (x[k]);
        return x;
    }

    // A step of each lane's envelope toward its magnitude: with the attack coefficient where the
    // magnitude is above the envelope, the release coefficient elsewhere.
    template <typename Lanes>
    Lanes followMagnitudes (Lanes envelopes, Lanes magnitudes, float attackCoeff, float releaseCoeff) noexcept
    {
        return OnePole::stepWithEither (envelopes, magnitudes, magnitudes > envelopes, attackCoeff, releaseCoeff);
    }

    // Two half-sample steps: toward the band halfway to the sample before, then toward the band.
    template <typename Lanes>
    Lanes followBand (Lanes envelopes, Lanes halfway, Lanes band, float attackCoeff, float releaseCoeff) noexcept
    {
        envelopes = followMagnitudes (envelopes, magnitudesOf (halfway), attackCoeff, releaseCoeff);
        return followMagnitudes (envelopes, magnitudesOf (band), attackCoeff, releaseCoeff);
    }

    // Eight taps of a Kaiser-windowed sinc (beta 6) for the point halfway between the middle two
    // values: unity gain within 0.02 % up to a quarter of the rate, so the envelope still hears
    // the band as it is.
    constexpr std::array<float, SpectralTilt::bandHistoryLength + 1> halfwayTaps {
        -0.00611204906f, 0.0389239495f, -0.142501251f, 0.60968935f,
        0.60968935f, -0.142501251f, 0.0389239495f, -0.00611204906f
    };

    // The band halfway between bands[i + 3] and bands[i + 4] for each of count values i, as
    // halfways[i]. Eight floats at a time, whatever the channels: a float's halfway value only
    // takes the floats a whole number of sample frames before and after it. The arrays must hold
    // count rounded up to eight floats beyond their starts, the bands seven frames more.
    template <typename Lanes>
    void halfwayValues (const Lanes* bands, Lanes* halfways, size_t count) noexcept
    {
        using Eight = LaneVectors::Float8;
        constexpr size_t frame = sizeof (Lanes) / sizeof (float);
        const auto* in = reinterpret_cast<const float*> (bands);
        auto* out = reinterpret_cast<float*> (halfways);

        for (size_t m = 0; m < count * frame; m += 8)
        {
            Eight sum {};
            for (size_t j = 0; j < halfwayTaps.size(); ++j)
            {
                Eight values;
                std::memcpy (&values, in + m + j * frame, sizeof values);
                sum += halfwayTaps[j] * values;
            }
            std::memcpy (out + m, &sum, sizeof sum);
        }
    }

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

    const auto halfSampleRate = (float) (2.0 * moduleRate);
    stage.bandAttackCoeff = OnePole::timeConstantCoeff (0.03f, halfSampleRate);
    stage.bandReleaseCoeff = OnePole::timeConstantCoeff (0.1f, halfSampleRate);
    clearState (stage);
}

void clearState (SpectralTilt& stage) noexcept
{
    for (auto* states : { &stage.brightLowShelfState, &stage.brightHighShelfState,
                          &stage.darkLowShelfState, &stage.darkHighShelfState,
                          &stage.presenceBoostState, &stage.presenceCutState })
        states->fill ({});

    for (auto* states : { &stage.airShelfState, &stage.bandDetectorState })
        states->fill ({});

    stage.bandEnvelope.fill (0.0f);
    stage.bandHistory = {};
}

bool hasFiniteState (const SpectralTilt& stage) noexcept
{
    return allFinite (stage.brightLowShelfState, stage.brightHighShelfState,
                      stage.darkLowShelfState, stage.darkHighShelfState,
                      stage.presenceBoostState, stage.presenceCutState,
                      stage.airShelfState, stage.bandDetectorState, stage.bandEnvelope, stage.bandHistory);
}

void updateControls (SpectralTilt& stage, float spectralTiltPercent, float presenceDb) noexcept
{
    stage.tilt = std::clamp (spectralTiltPercent / 100.0f, -1.0f, 1.0f);
    stage.presenceDb = std::clamp (presenceDb, -maxPresenceDb, maxPresenceDb);
}

namespace
{
    using FilterLanes::One;
    using FilterLanes::WideOne;
    using FilterLanes::WideTwo;

    // The lanes of N channels side by side, in single and in double precision.
    template <size_t N>
    struct LanesOf;

    template <>
    struct LanesOf<1>
    {
        using Channels = One;
        using WideChannels = WideOne;
        using WidePairs = WideTwo;
    };

    template <>
    struct LanesOf<2>
    {
        using Channels = Two;
        using WideChannels = WideTwo;
        using WidePairs = FilterLanes::WideFour;
    };

    // The state pairs of the given channels, in lane order.
    template <typename State, size_t N>
    std::array<State*, N> statesOf (std::array<State, 2>& states, const std::array<size_t, N>& channels) noexcept
    {
        std::array<State*, N> pointers {};
        for (size_t k = 0; k < N; ++k)
            pointers[k] = &states[channels[k]];
        return pointers;
    }

    // The stage on N channels as lanes, samples[k] using the filter states and band envelope of
    // channel channels[k].
    template <size_t N>
    void processLanes (SpectralTilt& stage, const std::array<float*, N>& samples, const std::array<size_t, N>& channels, int numSamples) noexcept
    {
        using Channels = typename LanesOf<N>::Channels;
        using WideChannels = typename LanesOf<N>::WideChannels;
        using WidePairs = typename LanesOf<N>::WidePairs;
        using Paired = FilterLanes::PairedLanes<WidePairs, WideChannels, N>;
        using PairedSections = FilterLanes::SectionLanes<WidePairs, WideBiquadState, 2 * N>;
        using Section = FilterLanes::SectionLanes<Channels, BiquadState, N>;

        // Bright beside dark, boost beside cut.
        const auto pairedStates = [&channels] (SpectralTilt::WideChannelStates& first, SpectralTilt::WideChannelStates& second)
        { return Paired::states (statesOf (first, channels), statesOf (second, channels)); };

        PairedSections lowShelves (Paired::sections (stage.brightLowShelf, stage.darkLowShelf),
                                   pairedStates (stage.brightLowShelfState, stage.darkLowShelfState));
        PairedSections highShelves (Paired::sections (stage.brightHighShelf, stage.darkHighShelf),
                                    pairedStates (stage.brightHighShelfState, stage.darkHighShelfState));
        PairedSections presencePeaks (Paired::sections (stage.presenceBoost, stage.presenceCut),
                                      pairedStates (stage.presenceBoostState, stage.presenceCutState));
        Section bandDetector (stage.bandDetector, statesOf (stage.bandDetectorState, channels));
        Section airShelf (stage.airShelf, statesOf (stage.airShelfState, channels));

        const float p = stage.presenceDb;
        // x (1 + t) - t dark equals x (1 - |t|) + |t| dark to the bit, so one expression serves both
        // directions of the tilt.
        const float tiltShare = std::abs (stage.tilt);
        const bool darker = stage.tilt < 0.0f;
        const float presenceShare = std::abs (p) / maxPresenceDb;
        const bool cutting = p < 0.0f;
        const bool bandGainActive = std::abs (p) > bandGainDeadZoneDb;
        const float quietBelow = amplitudeSurelyBelow (stage.bandThresholdDb);
        const float airShare = std::clamp (p / presenceFullScaleDb, 0.0f, 1.0f);
        const float attack = stage.bandAttackCoeff, release = stage.bandReleaseCoeff;

        // The band of each run goes behind the last values of the run before, so the halfway
        // values need no history of their own.
        constexpr size_t history = SpectralTilt::bandHistoryLength;
        std::array<Channels, history + SampleRuns::maxLength> bands {};
        std::array<Channels, SampleRuns::maxLength> halfways {};
        Channels envelopes {};
        for (size_t k = 0; k < N; ++k)
        {
            envelopes[k] = stage.bandEnvelope[channels[k]];
            for (size_t j = 0; j < history; ++j)
                bands[j][k] = stage.bandHistory[channels[k]][j];
        }

        // Short runs of passes: tilt, presence and the band detector; the halfway values of the
        // band; the band gain and the air shelf. A pass holds recursions that can run side by
        // side, so none waits alone for its own latency.
        std::array<Channels, SampleRuns::maxLength> shaped;

        SampleRuns::forEach (numSamples, [&] (int start, int length)
        {

            for (int i = 0; i < length; ++i)
            {
                WideChannels x {};
                for (size_t k = 0; k < N; ++k)
                    x[k] = samples[k][start + i];

                const auto shelved = highShelves (lowShelves (Paired::twice (x)));
                const WideChannels tilted = x * (1.0 - tiltShare) + tiltShare * (darker ? Paired::second (shelved) : Paired::first (shelved));
                const auto peaked = presencePeaks (Paired::twice (tilted));
                const WideChannels shapedWide = tilted * (1.0 - presenceShare) + (cutting ? Paired::second (peaked) : Paired::first (peaked)) * presenceShare;
                shaped[(size_t) i] = __builtin_convertvector (shapedWide, Channels);
                if (bandGainActive)
                    bands[history + (size_t) i] = bandDetector (shaped[(size_t) i]);
            }

            const auto air = [&] (size_t i)
            {
                const auto aired = airShelf (shaped[i]);
                const Channels out = shaped[i] * (1.0f - airShare) + aired * airShare;
                for (size_t k = 0; k < N; ++k)
                    samples[k][(size_t) start + i] = out[k];
            };

            if (bandGainActive)
            {
                halfwayValues (bands.data(), halfways.data(), (size_t) length);

                for (size_t i = 0; i < (size_t) length; ++i)
                {
                    envelopes = followBand (envelopes, halfways[i], bands[i + history / 2 + 1], attack, release);
                    // Envelopes surely below the threshold, as they mostly are, leave the gains at 1.
                    if (! FilterLanes::allBelow (envelopes, quietBelow))
                    {
                        Channels gains {};
                        for (size_t k = 0; k < N; ++k)
                            gains[k] = gainForBandEnvelope (stage, envelopes[k], quietBelow);
                        shaped[i] *= gains;
                    }
                    air (i);
                }

                std::copy_n (bands.begin() + length, history, bands.begin());
            }
            else
            {
                for (size_t i = 0; i < (size_t) length; ++i)
                    air (i);
            }
        });

        for (size_t k = 0; k < N; ++k)
        {
            stage.bandEnvelope[channels[k]] = envelopes[k];
            for (size_t j = 0; j < history; ++j)
                stage.bandHistory[channels[k]][j] = bands[j][k];
        }
    }
}

NORVANE_WITH_AVX_CLONE void SpectralTilt::processMono (float* samples, int numSamples) noexcept
{
    processLanes<1> (*this, { samples }, { 0u }, numSamples);
}

NORVANE_WITH_AVX_CLONE void SpectralTilt::processStereo (float* left, float* right, int numSamples) noexcept
{
    processLanes<2> (*this, { left, right }, { 0u, 1u }, numSamples);
}
