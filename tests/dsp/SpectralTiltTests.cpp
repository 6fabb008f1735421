/*
 * Tests SpectralTilt, whose expected chain is a tilt crossfade between two shelf pairs, then a
 * presence peak and an air shelf, plus a gain on the 3 kHz band driven by an envelope. Linear
 * behaviour is checked against tiltResponse and presenceResponse, which rebuild the designed
 * sections with BiquadDesign and blend their complex responses. Quiet signals keep the band gain
 * asleep, so these models hold. Loud 3 kHz tones test the band gain's dead zone, slope, release
 * and hold through the bandEnvelope fields. Samples go in one at a time through processMono or
 * processStereo, and the stereo and mono paths must agree bit for bit.
 */
#include "dsp/SpectralTilt.h"
#include "SteadyStateProbe.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cstring>
#include <utility>
#include <vector>

using namespace SteadyStateProbe;

namespace
{
// Returns a copy of a stage prepared at the given rate and then given the tilt and presence
// controls.
SpectralTilt preparedTilt (double rate, float tiltPercent, float presenceDb)
{
    SpectralTilt stage;
    prepare (stage, rate);
    updateControls (stage, tiltPercent, presenceDb);
    return stage;
}

// One sample through the left channel's states, as a mono block of one.
float processOneLeftSample (SpectralTilt& stage, float x)
{
    // A one-sample mono block runs on the channel 0 state, which is why bandEnvelope[0] and
    // airShelfState[0] are read after it.
    stage.processMono (&x, 1);
    return x;
}

// One sample of each channel through a stereo stage.
std::pair<float, float> processOneStereoSample (SpectralTilt& stage, float left, float right)
{
    stage.processStereo (&left, &right, 1);
    return { left, right };
}

std::function<float (float)> leftLane (SpectralTilt& stage)
{
    // Captures the stage by reference: the returned function is only valid while that stage lives,
    // and each call advances its state.
    return [&stage] (float x) { return processOneLeftSample (stage, x); };
}

// The linear response of the tilt crossfade: the bright or dark shelf pair blended with the input.
Response tiltResponse (float tilt, double hz, double rate)
{
    using namespace BiquadDesign;
    // Positive tilt blends the dry input with the bright pair (a 200 Hz low shelf at -6.9 dB and a
    // 4 kHz high shelf at +6.9 dB) in proportion to tilt. The blend adds complex responses, so
    // phase shapes the result as well as the dB values.
    if (tilt >= 0.0f)
    {
        const auto bright = responseAt (lowShelf (200.0f, 0.9f, -6.9f, rate), hz, rate)
                            * responseAt (highShelf (4000.0f, 0.9f, 6.9f, rate), hz, rate);
        return (1.0 - tilt) + (double) tilt * bright;
    }

    const auto dark = responseAt (lowShelf (200.0f, 0.9f, 6.9f, rate), hz, rate)
                      * responseAt (highShelf (4000.0f, 0.9f, -6.9f, rate), hz, rate);
    // Negative tilt mirrors this with the dark pair: tilt -0.45 gives 0.55 dry plus 0.45 dark.
    return (1.0 + tilt) - (double) tilt * dark;
}

// The linear response of the presence crossfade and the air blend, without the band-driven gain.
Response presenceResponse (float presenceDb, double hz, double rate)
{
    using namespace BiquadDesign;
    // A presence of 9.6 dB in either direction gives the full ±4.8 dB peak at 3 kHz, and 4.8 dB
    // blends in half of it. Cuts use Q 0.7 and boosts Q 0.58.
    const double share = std::abs (presenceDb) / 9.6;
    const auto peak = presenceDb < 0.0f ? responseAt (peaking (3000.0f, 0.7f, -4.8f, rate), hz, rate)
                                        : responseAt (peaking (3000.0f, 0.58f, 4.8f, rate), hz, rate);
    // Air joins only for positive presence, as presenceDb / 12 of a +3 dB 10 kHz shelf. 9.6 dB
    // gives 0.8 of it, and any cut gives none.
    const double airShare = std::clamp (presenceDb / 12.0, 0.0, 1.0);
    const auto air = responseAt (highShelf (10000.0f, 0.9f, 3.0f, rate), hz, rate);
    return ((1.0 - share) + share * peak) * ((1.0 - airShare) + airShare * air);
}

}

TEST (SpectralTiltControls, ScaleAndClampTheParameters)
{
    struct Case
    {
        float tiltPercent, presence, tilt, presenceDb;
    };

    // Tilt is the percent over 100, held to ±1, and presence is held to ±9.6 dB, so 12 and -20
    // clamp to the ends. updateControls runs here without prepare, so this scaling needs no sample
    // rate.
    for (const auto& c : { Case { 0.0f, 0.0f, 0.0f, 0.0f }, Case { 50.0f, 4.0f, 0.5f, 4.0f },
                           Case { -100.0f, -9.6f, -1.0f, -9.6f }, Case { 150.0f, 12.0f, 1.0f, 9.6f },
                           Case { -130.0f, -20.0f, -1.0f, -9.6f } })
    {
        SpectralTilt stage;
        updateControls (stage, c.tiltPercent, c.presence);
        EXPECT_FLOAT_EQ (stage.tilt, c.tilt);
        EXPECT_FLOAT_EQ (stage.presenceDb, c.presenceDb);
    }
}

TEST (SpectralTiltPreparation, EnvelopeFollowsThirtyMsAttackAndHundredMsRelease)
{
    for (double rate : { 22050.0, 44100.0, 96000.0, 192000.0 })
    {
        const auto stage = preparedTilt (rate, 0.0f, 0.0f);
        // The envelope steps twice a sample.
        EXPECT_NEAR (timeConstantOf (stage.bandAttackCoeff, 2.0 * rate), 0.03, 0.03 * 1e-3) << rate;
        EXPECT_NEAR (timeConstantOf (stage.bandReleaseCoeff, 2.0 * rate), 0.1, 0.1 * 1e-3) << rate;
        // The threshold of -24 dBFS and the ratio of 2 come out the same at every rate.
        EXPECT_EQ (stage.bandThresholdDb, -24.0f);
        EXPECT_EQ (stage.bandRatio, 2.0f);
    }
}

TEST (SpectralTiltNeutral, ZeroTiltAndPresencePassTheInputExactly)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        // Neutral settings must return every input bit unchanged, sample by sample, not merely
        // within rounding.
        auto stage = preparedTilt (rate, 0.0f, 0.0f);
        const auto left = noise (4000, 1.0f, 1);
        const auto right = noise (4000, 1.0f, 2);
        for (size_t i = 0; i < left.size(); ++i)
        {
            auto l = left[i];
            auto r = right[i];
            stage.processStereo (&l, &r, 1);
            ASSERT_EQ (l, left[i]);
            ASSERT_EQ (r, right[i]);
        }
    }
}

TEST (SpectralTiltShelves, FullTiltGivesTheShelfPairs)
{
    // Magnitudes in dB at a low frequency, near the pivot between the shelves and a high one.
    struct Case
    {
        float tiltPercent;
        double lowDb, pivotDb, highDb;
    };

    const double rate = 44100.0;
    for (const auto& c : { Case { 100.0f, -6.9, 0.0, 6.9 }, Case { -100.0f, 6.9, 0.0, -6.9 } })
    {
        const float tilt = c.tiltPercent / 100.0f;
        // First checks the model itself: full tilt gives ±6.9 dB at the extremes and near 0 dB at
        // 900 Hz, between the shelves. The stage must then follow the model at amplitude 0.5.
        EXPECT_NEAR (decibels (std::abs (tiltResponse (tilt, 20.0, rate))), c.lowDb, 0.1);
        EXPECT_NEAR (decibels (std::abs (tiltResponse (tilt, 900.0, rate))), c.pivotDb, 0.5);
        EXPECT_NEAR (decibels (std::abs (tiltResponse (tilt, 18000.0, rate))), c.highDb, 0.3);

        for (double hz : { 20.0, 200.0, 900.0, 4000.0, 18000.0 })
        {
            auto stage = preparedTilt (rate, c.tiltPercent, 0.0f);
            EXPECT_LT (maxSteadyStateError (leftLane (stage), 0.5, hz, rate, tiltResponse (tilt, hz, rate), 22050, 4410), 1e-4)
                << c.tiltPercent << "% at " << hz << " Hz";
        }
    }
}

TEST (SpectralTiltShelves, PartialTiltCrossfadesWithTheInput)
{
    for (double rate : { 48000.0, 96000.0 })
        for (float tiltPercent : { 30.0f, -45.0f, 75.0f })
            for (double hz : { 60.0, 1000.0, 7000.0 })
            {
                auto stage = preparedTilt (rate, tiltPercent, 0.0f);
                // Partial tilt, a negative one included, must match the linear crossfade of the
                // model responses at three frequencies and two rates.
                const auto expected = tiltResponse (tiltPercent / 100.0f, hz, rate);
                EXPECT_LT (maxSteadyStateError (leftLane (stage), 0.5, hz, rate, expected, 24000, 4800), 1e-4)
                    << tiltPercent << "% at " << hz << " Hz, " << rate << " Hz";
            }
}

TEST (SpectralTiltPresence, PeaksAndAirFollowThePresence)
{
    const double rate = 44100.0;
    // A check of the model: a full cut puts exactly -4.8 dB at the peak, since its share is 1 and
    // the air shelf is absent.
    EXPECT_NEAR (decibels (std::abs (presenceResponse (-9.6f, 3000.0, rate))), -4.8, 0.01);

    // Quiet enough that the 3 kHz band stays below the band-gain threshold.
    const double amplitude = 0.01;
    // Six presence values cover full boost and cut, half, and both sides of the ±0.5 dB dead zone.
    // The bound scales with the amplitude, so it is 1e-6 absolute here.
    for (float presence : { 9.6f, -9.6f, 4.8f, -2.0f, 0.3f, -0.4f })
        for (double hz : { 300.0, 3000.0, 8000.0, 14000.0 })
        {
            auto stage = preparedTilt (rate, 0.0f, presence);
            const auto expected = presenceResponse (presence, hz, rate);
            EXPECT_LT (maxSteadyStateError (leftLane (stage), amplitude, hz, rate, expected, 22050, 4410), amplitude * 1e-4)
                << presence << " dB at " << hz << " Hz";
        }
}

TEST (SpectralTiltPresence, TiltFeedsThePresenceStage)
{
    const double rate = 48000.0;
    const double amplitude = 0.01;
    for (double hz : { 100.0, 3000.0, 12000.0 })
    {
        auto stage = preparedTilt (rate, -60.0f, 7.0f);
        // The expected response is the product of the two models, so the stage must apply tilt and
        // presence in series.
        const auto expected = tiltResponse (-0.6f, hz, rate) * presenceResponse (7.0f, hz, rate);
        EXPECT_LT (maxSteadyStateError (leftLane (stage), amplitude, hz, rate, expected, 24000, 4800), amplitude * 1e-4) << hz;
    }
}

TEST (SpectralTiltPresence, FiltersKeepRunningSoControlChangesCauseNoTransient)
{
    struct Case
    {
        float tiltPercent, presenceDb;
    };

    const double rate = 44100.0, amplitude = 0.01;
    // One control at a time: a filter fed by a blend that changes (the presence peaks after the
    // tilt, the air shelf after the presence) rightly rings for a moment.
    for (const auto& c : { Case { 100.0f, 0.0f }, Case { -100.0f, 0.0f }, Case { 0.0f, -9.6f } })
        for (double hz : { 150.0, 3000.0, 11000.0 })
        {
            // Runs neutral for 22050 samples, switches the controls at that sample, then measures
            // the next 200 samples against the new steady sine. The shaping filters have already
            // been running on the signal, so the output should take the new response at once.
            auto stage = preparedTilt (rate, 0.0f, 0.0f);
            const auto expected = tiltResponse (c.tiltPercent / 100.0f, hz, rate) * presenceResponse (c.presenceDb, hz, rate);
            double worst = 0.0;
            for (int n = 0; n < 22050 + 200; ++n)
            {
                if (n == 22050)
                    updateControls (stage, c.tiltPercent, c.presenceDb);

                const float y = processOneLeftSample (stage, sineSample (amplitude, hz, rate, n));
                // The ideal output under the new response: the sine scaled by the response's
                // magnitude and shifted by its phase.
                const double ideal = amplitude * std::abs (expected) * std::sin (2.0 * pi * hz * n / rate + std::arg (expected));
                if (n >= 22050)
                    worst = std::max (worst, std::abs (y - ideal));
            }
            EXPECT_LT (worst, amplitude * 1e-4) << c.tiltPercent << "%, " << c.presenceDb << " dB at " << hz << " Hz";
        }
}

TEST (SpectralTiltBandGain, InactiveWithinHalfADecibelOfPresence)
{
    const double rate = 44100.0, amplitude = 0.9, hz = 3000.0;
    // Amplitude 0.9 drives the 3 kHz band well above -24 dBFS, so only the dead zone can keep the
    // gain off. At ±0.5 dB the output matches the linear model; at ±0.6 it departs by more than
    // 0.01.
    for (float presence : { 0.5f, -0.5f, 0.6f, -0.6f })
    {
        auto stage = preparedTilt (rate, 0.0f, presence);
        const double error = maxSteadyStateError (leftLane (stage), amplitude, hz, rate, presenceResponse (presence, hz, rate), 22050, 4410);
        if (std::abs (presence) <= 0.5f)
            EXPECT_LT (error, amplitude * 1e-4) << presence;
        else
            EXPECT_GT (error, 0.01) << presence;
    }
}

TEST (SpectralTiltBandGain, CutsPerDecibelOfBandEnvelopeAboveThreshold)
{
    // dB of gain per dB by which the 3 kHz band envelope exceeds -24 dBFS.
    struct Case
    {
        float presenceDb;
        double slope;
    };

    // The quiet stage runs the same signal 60 dB lower and is scaled back up, giving the linear
    // output. The dB ratio of the loud output to that linear output is the band gain.
    const double rate = 44100.0, hz = 3000.0, loud = 0.9, scale = 1000.0;
    // In these cases the slope equals |presenceDb| / 24: 9.6 gives 0.4, 4.8 gives 0.2 and -6 gives
    // 0.25. At a slope of 0.4, an envelope 10 dB over the threshold should cut 4 dB.
    for (const auto& c : { Case { 9.6f, 0.4 }, Case { -9.6f, 0.4 }, Case { 4.8f, 0.2 }, Case { -6.0f, 0.25 } })
    {
        auto loudStage = preparedTilt (rate, 0.0f, c.presenceDb);
        auto quietStage = preparedTilt (rate, 0.0f, c.presenceDb);

        double worstDb = 0.0, deepestCutDb = 0.0;
        for (int n = 0; n < 44100; ++n)
        {
            const float x = sineSample (loud, hz, rate, n);
            const float y = processOneLeftSample (loudStage, x);
            const double linear = scale * processOneLeftSample (quietStage, (float) (x / scale));
            // Skips the first 100 ms, and skips samples where the linear output is near a zero
            // crossing, where the ratio would mostly reflect rounding.
            if (n < 4410 || std::abs (linear) < 0.3)
                continue;

            const double excess = decibels (loudStage.bandEnvelope[0]) + 24.0;
            const double measuredDb = decibels (y / linear);
            worstDb = std::max (worstDb, std::abs (measuredDb + c.slope * excess));
            deepestCutDb = std::min (deepestCutDb, measuredDb);
        }

        EXPECT_LT (worstDb, 0.02) << c.presenceDb;
        // The cut must have reached at least 4 dB, scaled by the slope, so a gain that never moved
        // cannot pass the slope check.
        EXPECT_LT (deepestCutDb, -4.0 * c.slope / 0.4) << c.presenceDb;
    }
}

TEST (SpectralTiltBandGain, EnvelopeReleasesWithAHundredMsTimeConstant)
{
    for (double rate : { 44100.0, 96000.0 })
    {
        auto stage = preparedTilt (rate, 0.0f, 9.6f);
        // 0.3 s of tone charges the envelope and 20 ms of silence puts it into release. One 100 ms
        // time constant later it should hold e^-1 of the reference.
        const int toneSamples = (int) (0.3 * rate), gap = (int) (0.02 * rate), span = (int) (0.1 * rate);
        for (int n = 0; n < toneSamples; ++n)
            processOneLeftSample (stage, sineSample (0.9, 3000.0, rate, n));

        for (int n = 0; n < gap; ++n)
            processOneLeftSample (stage, 0.0f);

        const float before = stage.bandEnvelope[0];
        for (int n = 0; n < span; ++n)
            processOneLeftSample (stage, 0.0f);

        // The reference must be substantial, so the ratio measures a real release.
        EXPECT_GT (before, 0.1f);
        EXPECT_NEAR (stage.bandEnvelope[0] / before, std::exp (-1.0), 2e-3) << rate;
    }
}

// The band envelope follows a 3 kHz band-pass of Q 1 fed after the presence peak (and before the
// air shelf, which a cut leaves out): for steady sines its settled level, relative to the level
// at 3 kHz, is that chain's magnitude.
TEST (SpectralTiltBandGain, EnvelopeHearsTheThreeKilohertzBandWithAQOfOne)
{
    for (double rate : { 44100.0, 96000.0 })
    {
        const auto settledEnvelope = [rate] (double hz)
        {
            // Averages over 0.2 s after one second of settling, so any ripple the envelope keeps
            // on a steady sine averages out.
            auto stage = preparedTilt (rate, 0.0f, -9.6f);
            const int settle = (int) rate, average = (int) (0.2 * rate);
            double sum = 0.0;
            for (int n = 0; n < settle + average; ++n)
            {
                processOneLeftSample (stage, sineSample (0.5, hz, rate, n));
                if (n >= settle)
                    sum += stage.bandEnvelope[0];
            }
            return sum / average;
        };

        const auto chain = [rate] (double hz)
        { return std::abs (presenceResponse (-9.6f, hz, rate) * responseAt (BiquadDesign::bandPass (3000.0f, 1.0f, rate), hz, rate)); };

        const auto atCentre = settledEnvelope (3000.0);
        for (double hz : { 750.0, 1500.0, 6000.0, 11000.0 })
            EXPECT_NEAR (settledEnvelope (hz) / atCentre, chain (hz) / chain (3000.0), 0.01 * chain (hz) / chain (3000.0))
                << hz << " Hz at " << rate;
    }
}

TEST (SpectralTiltBandGain, EnvelopeHoldsWhilePresenceIsInsideTheDeadZone)
{
    auto stage = preparedTilt (44100.0, 0.0f, 9.6f);
    for (int n = 0; n < 8820; ++n)
        processOneLeftSample (stage, sineSample (0.9, 3000.0, 44100.0, n));

    // The envelope is read after 0.2 s of loud 3 kHz tone. Presence then moves into the ±0.5 dB
    // dead zone and silence follows, and the envelope must keep its exact value instead of
    // releasing.
    const float held = stage.bandEnvelope[0];
    updateControls (stage, 0.0f, 0.5f);
    for (int n = 0; n < 8820; ++n)
        processOneLeftSample (stage, 0.0f);

    EXPECT_EQ (stage.bandEnvelope[0], held);
}

TEST (SpectralTiltChannels, LeftAndRightKeepSeparateState)
{
    const double rate = 44100.0;
    const auto left = noise (8820, 0.9f, 3);
    std::vector<float> right (left.size());
    for (size_t i = 0; i < right.size(); ++i)
        right[i] = sineSample (0.8, 3000.0, rate, (int) i);

    auto both = preparedTilt (rate, 60.0f, 9.6f);
    auto leftOnly = preparedTilt (rate, 60.0f, 9.6f);
    auto rightOnly = preparedTilt (rate, 60.0f, 9.6f);
    auto leftWithSilentRight = preparedTilt (rate, 60.0f, 9.6f);

    for (size_t i = 0; i < left.size(); ++i)
    {
        // A stage of its own stands for each channel alone.
        const auto [bothLeft, bothRight] = processOneStereoSample (both, left[i], right[i]);
        // The right channel's twin is fed through channel 0 of its own stage, so both stereo
        // channels must process exactly as a mono stage would.
        ASSERT_EQ (bothLeft, processOneLeftSample (leftOnly, left[i]));
        ASSERT_EQ (bothRight, processOneLeftSample (rightOnly, right[i]));
        // Silence on the right must give exact silence out and leave its envelope at zero,
        // whatever the left channel carries.
        ASSERT_EQ (processOneStereoSample (leftWithSilentRight, left[i], 0.0f).second, 0.0f);
    }
    EXPECT_EQ (leftWithSilentRight.bandEnvelope[1], 0.0f);
}

// The stereo block runs both channels as parallel lanes; it must give exactly the bits of each
// channel run alone, sample by sample, on both sides of every crossfade and with the
// band-driven gain working.
TEST (SpectralTiltChannels, StereoBlockGivesTheBitsOfEachChannelAloneSampleBySample)
{
    const double rate = 48000.0;
    const auto left = noise (9600, 0.9f, 5);
    std::vector<float> right (left.size());
    for (size_t i = 0; i < right.size(); ++i)
        right[i] = sineSample (0.8, 3000.0, rate, (int) i) * (i < right.size() / 2 ? 1.0f : 0.01f);

    // The settings straddle the dead zone (0.3 and -0.4 inside, 0.6 outside) and cover both tilt
    // directions, so every crossfade path runs.
    const std::pair<float, float> settings[] { { 60.0f, 9.6f }, { -45.0f, -7.0f }, { 0.0f, 0.3f }, { -100.0f, 0.6f },
                                               { 30.0f, -0.4f }, { 100.0f, -9.6f } };

    for (const auto& [tiltPercent, presence] : settings)
    {
        auto leftAlone = preparedTilt (rate, tiltPercent, presence);
        auto rightAlone = preparedTilt (rate, tiltPercent, presence);
        auto stereo = preparedTilt (rate, tiltPercent, presence);
        auto expectedLeft = left, expectedRight = right, actualLeft = left, actualRight = right;

        for (size_t i = 0; i < left.size(); ++i)
        {
            expectedLeft[i] = processOneLeftSample (leftAlone, expectedLeft[i]);
            expectedRight[i] = processOneLeftSample (rightAlone, expectedRight[i]);
        }

        // Blocks of 100 split the 9600 samples evenly, and the results must match the
        // single-sample mono runs bit for bit.
        for (size_t start = 0; start < left.size(); start += 100)
            stereo.processStereo (actualLeft.data() + start, actualRight.data() + start, (int) std::min<size_t> (100, left.size() - start));

        SCOPED_TRACE (testing::Message() << "tilt " << tiltPercent << " %, presence " << presence << " dB");
        ASSERT_EQ (std::memcmp (actualLeft.data(), expectedLeft.data(), left.size() * sizeof (float)), 0);
        ASSERT_EQ (std::memcmp (actualRight.data(), expectedRight.data(), right.size() * sizeof (float)), 0);
        // Internal state must match as well: the right channel's envelope and air shelf state
        // against channel 0 of its mono twin.
        EXPECT_EQ (stereo.bandEnvelope[0], leftAlone.bandEnvelope[0]);
        EXPECT_EQ (stereo.bandEnvelope[1], rightAlone.bandEnvelope[0]);
        EXPECT_EQ (stereo.airShelfState[1].z1, rightAlone.airShelfState[0].z1);
    }
}

TEST (SpectralTiltLowRates, StaysFiniteWhereFiltersWouldSitAtOrAboveNyquist)
{
    struct Case
    {
        float tiltPercent, presenceDb;
    };

    // The 10 kHz air shelf lies above Nyquist at all three rates, and the 4 kHz shelf sits at
    // Nyquist at 8000 Hz. For noise of amplitude 0.5 the output must stay finite and below 2.
    for (double rate : { 8000.0, 11025.0, 16000.0 })
    {
        const auto input = noise ((int) rate, 0.5f, 4);
        for (const auto& c : { Case { 0.0f, 0.0f }, Case { 100.0f, 9.6f }, Case { -100.0f, -9.6f }, Case { 40.0f, 3.0f } })
        {
            auto stage = preparedTilt (rate, c.tiltPercent, c.presenceDb);
            float peak = 0.0f;
            for (float x : input)
            {
                const float y = processOneLeftSample (stage, x);
                ASSERT_TRUE (std::isfinite (y)) << rate << " Hz, " << c.tiltPercent << "%, " << c.presenceDb << " dB";
                peak = std::max (peak, std::abs (y));
            }
            EXPECT_LT (peak, 2.0f) << rate;
        }

        // Neutral settings must still pass the input exactly at these rates.
        auto neutral = preparedTilt (rate, 0.0f, 0.0f);
        for (float x : input)
            ASSERT_EQ (processOneLeftSample (neutral, x), x) << rate;
    }
}

// The magnitude of the stage's impulse response at the third-octave frequencies, against the
// recorded response of the designed sections and crossfades (evaluated in double precision from
// the single-precision coefficients): however the recursion is arranged, it must keep that
// transfer function. NORVANE_TILT_RESPONSE=write records it anew from the designs.
TEST (SpectralTiltResponse, StaysWithinAHundredthOfADecibelOfTheRecordedOne)
{
    struct Setting
    {
        float tiltPercent, presenceDb;
    };

    constexpr Setting settings[] { { -100.0f, 0.0f }, { -15.0f, 0.0f }, { 100.0f, 0.0f },
                                   { 0.0f, 6.0f }, { 0.0f, -6.0f }, { 0.0f, 0.0f } };
    constexpr double thirdOctaves[] { 20, 25, 31.5, 40, 50, 63, 80, 100, 125, 160, 200, 250, 315, 400, 500, 630, 800, 1000,
                                      1250, 1600, 2000, 2500, 3150, 4000, 5000, 6300, 8000, 10000, 12500, 16000, 20000 };
    // Small enough that the band-driven gain stays asleep: the response is linear.
    constexpr float impulse = 0.01f;
    // The stage's response to a single impulse is recorded over 65536 samples.
    constexpr int length = 1 << 16;
    constexpr double toleranceDb = 0.01;

    const auto fixture = juce::File (NORVANE_DSP_FIXTURES).getChildFile ("spectral-tilt-response.txt");
    // In writing mode the test records the designed model response instead of comparing. Otherwise
    // the fixture must exist and contain lines.
    const bool writing = juce::SystemStats::getEnvironmentVariable ("NORVANE_TILT_RESPONSE", {}) == "write";
    juce::StringArray recorded, lines;
    if (! writing)
    {
        fixture.readLines (recorded);
        // Empty lines are dropped, so the trailing newline added when writing does not shift the
        // indices.
        recorded.removeEmptyStrings();
        ASSERT_FALSE (recorded.isEmpty()) << fixture.getFullPathName();
    }

    for (double rate : { 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 })
        for (const auto& s : settings)
        {
            auto stage = preparedTilt (rate, s.tiltPercent, s.presenceDb);
            std::vector<float> response ((size_t) length);
            for (int n = 0; n < length; ++n)
                response[(size_t) n] = processOneLeftSample (stage, n == 0 ? impulse : 0.0f);

            for (double hz : thirdOctaves)
            {
                // The key joins rate, tilt, presence and frequency. Recorded lines are matched by
                // position, so the loop order must match the order in which the file was written.
                const auto key = juce::String (rate, 0) + " " + juce::String (s.tiltPercent, 0) + " " + juce::String (s.presenceDb, 1) + " " + juce::String (hz, 1);
                if (writing)
                {
                    // Writing stores the model's dB rather than the stage's measurement, so the
                    // fixture pins the designed transfer function.
                    const auto designed = tiltResponse (s.tiltPercent / 100.0f, hz, rate) * presenceResponse (s.presenceDb, hz, rate);
                    lines.add (key + " " + juce::String (decibels (std::abs (designed)), 6));
                    continue;
                }

                // componentAt returns 2 * sum / length, so multiplying by length / 2 recovers the
                // sum: the DFT of the impulse response at hz. Dividing by the impulse size then
                // gives the magnitude of the transfer function.
                const auto db = decibels (std::abs (FilterResponse::componentAt (response.data(), length, hz, rate)) * length / 2.0 / impulse);
                lines.add (key);

                const auto index = lines.size() - 1;
                // Fails if the fixture has fewer entries than this loop produces, or if a line's
                // key is out of step.
                ASSERT_LT (index, recorded.size()) << "no recorded response for " << key;
                ASSERT_TRUE (recorded[index].startsWith (key + " ")) << recorded[index] << " instead of " << key;
                EXPECT_NEAR (db, recorded[index].fromLastOccurrenceOf (" ", false, false).getDoubleValue(), toleranceDb)
                    << rate << " Hz, tilt " << s.tiltPercent << " %, presence " << s.presenceDb << " dB at " << hz << " Hz";
            }
        }

    if (writing)
    {
        // The file is replaced only after every rate and setting has been computed.
        ASSERT_TRUE (fixture.replaceWithText (lines.joinIntoString ("\n") + "\n")) << fixture.getFullPathName();
    }
}
