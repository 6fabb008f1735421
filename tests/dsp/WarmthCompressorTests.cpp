/*
 * Tests a stereo compressor stage: a level detector on the mid signal, a soft-knee static curve,
 * an attack/release gain smoother, two EQ voicings blended by character, asymmetric tanh
 * saturation with a gliding drive, a DC blocker, and a dry/wet blend set by warmth. Each stage is
 * built by setting controls first and then preparing it at a sample rate. The tests read and prime
 * its internal fields directly, for example priming the detector so one sample shows the static
 * gain. Frequency responses are measured over the second half of a two-second run, after filters
 * and glides have settled, and compared with responses built from the same biquad designs.
 */
#include "dsp/WarmthCompressor.h"
#include "FilterResponse.h"
#include "SteadyStateProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <utility>
#include <vector>

namespace
{
using Complex = std::complex<double>;
using FilterResponse::componentAt;
using FilterResponse::pi;
using FilterResponse::responseAt;
using SteadyStateProbe::noise;

// Controls are set before prepare, so the coefficients come out at the given rate for the chosen
// character. The stage is returned by value, so each test owns an independent copy.
WarmthCompressor preparedStage (double rate, float warmthPercent, float characterPercent)
{
    WarmthCompressor stage;
    updateControls (stage, warmthPercent, characterPercent);
    prepare (stage, rate);
    return stage;
}

// Weighted sum of (1/ratio - 1), the gain change in dB per dB over threshold. With the neutral row
// 0.40, 0.25, 0.18, 0.12, 0.05 this gives -0.2 - 0.1667 - 0.144 - 0.105 - 0.0475 = -0.663.
double slopeOf (const std::array<float, 5>& weights)
{
    const double ratios[] = { 2.0, 3.0, 5.0, 8.0, 20.0 };
    double slope = 0.0;
    for (size_t j = 0; j < weights.size(); ++j)
        slope += weights[j] * (1.0 / ratios[j] - 1.0);
    return slope;
}

// Folds the slope into one ratio: with a slope of -0.663 this is 1 / 0.337 ≈ 2.97, the character-0
// row of the first test.
double effectiveRatio (const std::array<float, 5>& weights) { return 1.0 / (1.0 + slopeOf (weights)); }

// One-pole coefficient that covers 1 - 1/e of a step in the given time. For example, 10 ms at
// 48000 Hz gives exp(-1/480) ≈ 0.99792.
double coeffFor (double seconds, double rate) { return std::exp (-1.0 / (seconds * rate)); }

// Gain computed for a steady mid level: the detector is primed with that level and the gain
// smoother is made instantaneous, so one sample shows the static curve.
double staticGainDb (WarmthCompressor stage, double levelDb)
{
    const auto amplitude = (float) std::pow (10.0, levelDb / 20.0);
    // The stage arrives as a copy, so priming its detector and zeroing both smoother coefficients
    // leaves the caller's stage untouched and lets the gain jump straight to its target.
    stage.meanSquare = amplitude * amplitude;
    stage.attackCoeff = 0.0f;
    stage.releaseCoeff = 0.0f;
    float left = amplitude, right = amplitude;
    // With equal channels the detected level stays at the primed amplitude.
    stage.process (&left, &right, 1);
    return 20.0 * std::log10 ((double) stage.smoothedGain);
}

// Every field that carries signal history from one sample to the next.
std::vector<double> runningState (const WarmthCompressor& stage)
{
    // Order matters: meanSquare, smoothedGain and drive come first, at indices 0, 1 and 2, which
    // the preparation test relies on when it erases them.
    std::vector<double> state { stage.meanSquare, stage.smoothedGain, stage.drive,
                                stage.dcLastOut[0], stage.dcLastOut[1], stage.dcLastIn[0], stage.dcLastIn[1] };
    // Appends z1 and z2 of every per-channel state of each filter in turn.
    const auto add = [&] (const auto& pairs)
    {
        for (const auto& pair : pairs)
        {
            state.push_back (pair.z1);
            state.push_back (pair.z2);
        }
    };
    add (stage.lowMidDipStates);
    add (stage.bodyBoostAStates);
    add (stage.topShelfAStates);
    add (stage.bodyBoostBStates);
    add (stage.topShelfBStates);
    return state;
}

// Phase starts at zero on sample 0, so a second call with the same arguments rebuilds the
// untouched input for comparison.
std::vector<float> sine (double hz, double amplitude, double rate, int length)
{
    std::vector<float> samples ((size_t) length);
    for (int n = 0; n < length; ++n)
        samples[(size_t) n] = (float) (amplitude * std::sin (2.0 * pi * hz * n / rate));
    return samples;
}

// Takes the length from the left buffer, so the right buffer must be at least as long.
void processStereo (WarmthCompressor& stage, std::vector<float>& left, std::vector<float>& right)
{
    stage.process (left.data(), right.data(), (int) left.size());
}
}

TEST (WarmthCompressor, CharacterSetsThresholdRatioTimingAndDrive)
{
    struct Row
    {
        float character;
        float thresholdDb;
        double ratio;
        double attackMs, releaseMs;
        double driveFactor;
    };

    // Threshold falls 3 dB per 25 points of character. Attack, release and drive move linearly
    // within each half: -50 lies midway between -100 and 0, and 50 midway between 0 and 100. Drive
    // factors 1.575, 2.45 and 3.7 correspond to drive 0.15, 0.5 and 1.0.
    const Row rows[] = {
        { -100.0f, -18.0f, 2.56, 30.0, 200.0, 1.575 },
        { -50.0f, -21.0f, 2.75, 20.0, 150.0, 2.01 },
        { 0.0f, -24.0f, 2.97, 10.0, 100.0, 2.45 },
        { 50.0f, -27.0f, 3.41, 6.5, 75.0, 3.075 },
        { 100.0f, -30.0f, 4.01, 3.0, 50.0, 3.7 },
    };

    for (double rate : { 44100.0, 96000.0 })
    {
        for (const auto& row : rows)
        {
            SCOPED_TRACE (testing::Message() << "character " << row.character << " at " << rate);
            // Preparing at character 0 and then changing character checks that updateControls
            // alone recomputes the coefficients after prepare, and it starts the drive away from
            // most targets.
            auto stage = preparedStage (rate, 100.0f, 0.0f);
            updateControls (stage, 100.0f, row.character);

            EXPECT_NEAR (stage.thresholdDb, row.thresholdDb, 1.0e-5f);
            EXPECT_NEAR (effectiveRatio (stage.ratioWeights), row.ratio, 0.006);
            EXPECT_NEAR (stage.attackCoeff, coeffFor (row.attackMs * 0.001, rate), 1.0e-7);
            EXPECT_NEAR (stage.releaseCoeff, coeffFor (row.releaseMs * 0.001, rate), 1.0e-7);

            // The drive glides by 0.001 of the distance per sample.
            std::vector<float> left (20000, 0.0f), right (20000, 0.0f);
            // After 20000 samples the remaining distance is 0.999^20000 ≈ e^-20, so the drive has
            // reached its target.
            processStereo (stage, left, right);
            EXPECT_NEAR (1.2 + 2.5 * stage.drive, row.driveFactor, 0.003);
        }
    }
}

TEST (WarmthCompressor, RatioWeightsAreTheTableRowsAndBlendLinearly)
{
    const std::array<float, 5> gentle { 0.55f, 0.25f, 0.12f, 0.05f, 0.03f };
    const std::array<float, 5> neutral { 0.40f, 0.25f, 0.18f, 0.12f, 0.05f };
    const std::array<float, 5> firm { 0.20f, 0.20f, 0.25f, 0.20f, 0.15f };

    struct Case
    {
        float character;
        std::array<float, 5> from, to;
        float t;
    };

    // Between -100 and 0 the weights blend gentle to neutral with t = (character + 100) / 100, so
    // -75 gives t = 0.25. Between 0 and 100 they blend neutral to firm with t = character / 100. A
    // character of 250 is clamped to t = 1.
    const Case cases[] = { { -100.0f, gentle, neutral, 0.0f }, { -75.0f, gentle, neutral, 0.25f },
                           { 0.0f, gentle, neutral, 1.0f },    { 30.0f, neutral, firm, 0.3f },
                           { 100.0f, neutral, firm, 1.0f },    { 250.0f, neutral, firm, 1.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.character);
        WarmthCompressor stage;
        // No prepare is needed: the weights depend only on character.
        updateControls (stage, 50.0f, c.character);

        float sum = 0.0f;
        for (size_t j = 0; j < 5; ++j)
        {
            EXPECT_NEAR (stage.ratioWeights[j], c.from[j] * (1.0f - c.t) + c.to[j] * c.t, 1.0e-6f);
            sum += stage.ratioWeights[j];
        }
        // Each table row sums to 1, so any linear blend of two rows does too.
        EXPECT_NEAR (sum, 1.0f, 1.0e-6f);
    }
}

TEST (WarmthCompressor, StaticCurveHasASixDecibelSoftKnee)
{
    for (float character : { 0.0f, 100.0f })
    {
        const auto stage = preparedStage (48000.0, 100.0f, character);
        const double slope = slopeOf (stage.ratioWeights);
        const double threshold = stage.thresholdDb;

        struct Point
        {
            double overDb, expectedDb;
        };

        // The knee is 6 dB wide. Below -3 dB over there is no gain change; inside the knee the
        // gain is slope * (over + 3)^2 / 12; above +3 dB it is slope * over. At +3 both branches
        // give 3 * slope, and at the threshold with slope -0.663 the gain is about -0.50 dB.
        const Point points[] = {
            { -20.0, 0.0 },
            { -4.5, 0.0 },
            { -3.0, 0.0 },
            { -1.5, slope * 1.5 * 1.5 / 12.0 },
            { 0.0, slope * 9.0 / 12.0 },
            { 2.0, slope * 5.0 * 5.0 / 12.0 },
            { 3.0, slope * 3.0 },
            { 10.0, slope * 10.0 },
            { 30.0, slope * 30.0 },
        };

        for (const auto& p : points)
        {
            SCOPED_TRACE (testing::Message() << "character " << character << ", " << p.overDb << " dB over");
            // Each point starts from the same prepared stage, because staticGainDb works on a
            // copy.
            EXPECT_NEAR (staticGainDb (stage, threshold + p.overDb), p.expectedDb, 2.0e-3);
        }

        // The knee meets the flat and the linear branches without a step.
        for (double edge : { -3.0, 3.0 })
            EXPECT_NEAR (staticGainDb (stage, threshold + edge - 0.001), staticGainDb (stage, threshold + edge + 0.001), 0.003);
    }
}

TEST (WarmthCompressor, GainFallsWithAttackAndRecoversWithRelease)
{
    const double rate = 48000.0;
    auto stage = preparedStage (rate, 100.0f, 0.0f);
    const double levelDb = -6.0;
    // At character 0 the threshold is -24 dB, so -6 dB is 18 dB over. That gives about -11.9 dB, a
    // gain near 0.25, and the assert keeps the approach large enough to measure.
    const double targetGain = std::pow (10.0, staticGainDb (stage, levelDb) / 20.0);
    ASSERT_LT (targetGain, 0.5);

    // A steady level holds the detector, so the smoother alone sets the approach.
    const auto amplitude = (float) std::pow (10.0, levelDb / 20.0);
    stage.meanSquare = amplitude * amplitude;
    // 10 ms is the character-0 attack time; 480 samples at 48000 Hz.
    const int oneAttack = (int) std::lround (0.010 * rate);
    std::vector<float> left ((size_t) oneAttack, amplitude), right ((size_t) oneAttack, amplitude);
    processStereo (stage, left, right);
    // The prepared gain of 1 falls toward the target, and after one time constant a distance of
    // e^-1 is left.
    EXPECT_NEAR (stage.smoothedGain, targetGain + (1.0 - targetGain) * std::exp (-1.0), 2.0e-4);

    const float start = 0.1f;
    // Starting below the target makes the gain rise, so the 100 ms release coefficient governs the
    // approach.
    stage.smoothedGain = start;
    const int oneRelease = (int) std::lround (0.100 * rate);
    left.assign ((size_t) oneRelease, amplitude);
    right.assign ((size_t) oneRelease, amplitude);
    processStereo (stage, left, right);
    EXPECT_NEAR (stage.smoothedGain, targetGain + (start - targetGain) * std::exp (-1.0), 2.0e-4);
}

TEST (WarmthCompressor, DetectorHearsTheMidSignal)
{
    const auto run = [] (float left, float right)
    {
        auto stage = preparedStage (48000.0, 100.0f, 0.0f);
        // Half a second of constant input, long enough for the detector and smoother to settle.
        std::vector<float> l (24000, left), r (24000, right);
        processStereo (stage, l, r);
        return stage.smoothedGain;
    };

    // Opposite channels cancel in the mid signal, so no gain reduction at all takes place.
    EXPECT_EQ (run (0.5f, -0.5f), 1.0f);
    // One channel at 0.5 gives the same mid level as both channels at 0.25, about -12 dBFS, which
    // is 12 dB over the -24 dB threshold.
    EXPECT_LT (run (0.5f, 0.0f), 0.6f);
    EXPECT_NEAR (run (0.5f, 0.0f), run (0.25f, 0.25f), 1.0e-5f);
}

TEST (WarmthCompressor, VoicingsFollowCharacterBelowThreshold)
{
    const double rate = 48000.0;
    const auto voicingA = [&] (double hz)
    {
        return responseAt (BiquadDesign::peaking (150.0f, 0.7f, 6.0f, rate), hz, rate)
               * responseAt (BiquadDesign::peaking (115.0f, 1.5f, -3.0f, rate), hz, rate)
               * responseAt (BiquadDesign::highShelf (2500.0f, 0.9f, -1.0f, rate), hz, rate);
    };
    const auto voicingB = [&] (double hz)
    {
        return responseAt (BiquadDesign::peaking (150.0f, 0.7f, 2.0f, rate), hz, rate)
               * responseAt (BiquadDesign::peaking (115.0f, 1.5f, -3.0f, rate), hz, rate)
               * responseAt (BiquadDesign::highShelf (2500.0f, 0.9f, -4.0f, rate), hz, rate);
    };

    for (float character : { -100.0f, 0.0f, 100.0f })
    {
        for (double hz : { 60.0, 150.0, 400.0, 1000.0, 6000.0 })
        {
            SCOPED_TRACE (testing::Message() << "character " << character << " at " << hz << " Hz");
            auto stage = preparedStage (rate, 100.0f, character);
            // Blend weight of voicing B: 0 at character -100, 0.5 at 0, 1 at 100.
            const double v = (character / 100.0 + 1.0) * 0.5;
            const double makeup = std::pow (10.0, 0.6 / 20.0);
            // By the measured second, 48000 samples of glide have brought the drive to
            // driveTarget.
            const double driveFactor = 1.2 + 2.5 * stage.driveTarget;
            // DC blocker transfer (1 - z^-1) / (1 - c z^-1) evaluated at the test frequency. At
            // warmth 100 the whole output is wet, so no dry term enters.
            const auto dcBlocker = (1.0 - std::polar (1.0, -2.0 * pi * hz / rate))
                                   / (1.0 - (double) stage.dcCoeff * std::polar (1.0, -2.0 * pi * hz / rate));
            // Halves driven by 0.85 and 1.15 give the fundamental the mean drive.
            const Complex expected = makeup * driveFactor * dcBlocker * ((1.0 - v) * voicingA (hz) + v * voicingB (hz));

            // At -60 dBFS the level stays far below threshold and tanh is linear.
            const int second = (int) rate;
            auto left = sine (hz, 0.001, rate, 2 * second);
            auto right = left;
            processStereo (stage, left, right);

            const auto input = sine (hz, 0.001, rate, 2 * second);
            // Ratio of complex components gives both magnitude and phase of the stage's response.
            const auto gain = componentAt (left.data() + second, second, hz, rate)
                              / componentAt (input.data() + second, second, hz, rate);
            EXPECT_NEAR (20.0 * std::log10 (std::abs (gain)), 20.0 * std::log10 (std::abs (expected)), 0.02);
            EXPECT_NEAR (std::arg (gain / expected), 0.0, 0.003);
            // Exactly 1 confirms the detector never engaged at this level.
            EXPECT_EQ (stage.smoothedGain, 1.0f);
        }
    }
}

TEST (WarmthCompressor, SaturationDrivesPositiveHalfWavesHarder)
{
    const double rate = 48000.0;
    auto bare = preparedStage (rate, 100.0f, 40.0f);
    // Clearing the voicing filters and raising the threshold to 200 dB leaves the single sample
    // shaped only by makeup, drive and the asymmetric tanh.
    bare.bodyBoostA = bare.lowMidDip = bare.topShelfA = bare.bodyBoostB = bare.topShelfB = Biquad {};
    bare.thresholdDb = 200.0f;

    const double makeup = std::pow (10.0, 0.6 / 20.0);
    // Drive starts at 0.5 and moves 0.001 of the way to its target within the one sample. At
    // character 40 the target is 0.7, giving 0.5002.
    const double driveFactor = 1.2 + 2.5 * (0.5 + (bare.driveTarget - 0.5) * 0.001);

    for (float x : { 0.3f, -0.3f })
    {
        auto stage = bare;
        float left = x, right = x;
        stage.process (&left, &right, 1);
        // Positive samples are driven by 1.15, negative ones by 0.85.
        const double q = x < 0.0f ? 0.85 : 1.15;
        EXPECT_NEAR (left, std::tanh (x * makeup * driveFactor * q), 1.0e-6);
        EXPECT_EQ (right, left);
    }

    // With its voicings in place a symmetric sine gains a second harmonic of about -24 dB.
    auto stage = preparedStage (rate, 100.0f, 0.0f);
    auto left = sine (1000.0, 0.01, rate, 96000);
    auto right = left;
    processStereo (stage, left, right);
    // Components are taken over the second half, after one second of settling.
    const auto fundamental = std::abs (componentAt (left.data() + 48000, 48000, 1000.0, rate));
    const auto second = std::abs (componentAt (left.data() + 48000, 48000, 2000.0, rate));
    const double secondDb = 20.0 * std::log10 (second / fundamental);
    EXPECT_GT (secondDb, -28.0);
    EXPECT_LT (secondDb, -20.0);
}

TEST (WarmthCompressor, DcBlockerRemovesDcFromTheWetShareOnly)
{
    for (double rate : { 44100.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        // Coefficient for a 10 Hz corner; at 44100 Hz this is 1 - 0.001425 ≈ 0.998575.
        EXPECT_NEAR (preparedStage (rate, 100.0f, 0.0f).dcCoeff, 1.0 - 2.0 * pi * 10.0 / rate, 1.0e-7);

        for (float warmth : { 100.0f, 25.0f })
        {
            auto stage = preparedStage (rate, warmth, 0.0f);
            const int length = (int) (2.0 * rate);
            std::vector<float> left ((size_t) length, 0.25f), right ((size_t) length, 0.25f);
            processStereo (stage, left, right);

            // Warmth 25 gives a dry share of 1 - 0.5 = 0.5, so a steady 0.25 settles at 0.125. At
            // warmth 100 it settles at 0.
            const float dryShare = 1.0f - std::sqrt (warmth / 100.0f);
            EXPECT_NEAR (left.back(), 0.25f * dryShare, 1.0e-5f);
            EXPECT_NEAR (right.back(), 0.25f * dryShare, 1.0e-5f);
        }
    }
}

TEST (WarmthCompressor, IdleBelowATenthOfAPercentLeavesBuffersAndStateUntouched)
{
    // A first noisy block leaves nonzero history, so an untouched state is distinguishable from a
    // cleared one.
    auto stage = preparedStage (44100.0, 60.0f, -30.0f);
    auto left = noise (4000, 0.5f, 1), right = noise (4000, 0.5f, 2);
    processStereo (stage, left, right);

    // 0.09 % is under the 0.1 % idle limit, so the stage must skip processing entirely.
    updateControls (stage, 0.09f, -30.0f);
    const auto stateBefore = runningState (stage);
    const auto idleLeft = noise (512, 0.5f, 3), idleRight = noise (512, 0.5f, 4);
    left = idleLeft;
    right = idleRight;
    processStereo (stage, left, right);

    EXPECT_EQ (left, idleLeft);
    EXPECT_EQ (right, idleRight);
    EXPECT_EQ (runningState (stage), stateBefore);

    // Exactly 0.1 % is processed again.
    updateControls (stage, 0.1f, -30.0f);
    processStereo (stage, left, right);
    EXPECT_NE (left, idleLeft);
    EXPECT_NE (runningState (stage), stateBefore);
}

TEST (WarmthCompressor, MonoBufferGetsTheSameResultAsEqualStereoChannels)
{
    auto stereo = preparedStage (48000.0, 70.0f, 35.0f);
    auto mono = stereo;
    const auto input = noise (6000, 0.5f, 5);

    auto left = input, right = input;
    processStereo (stereo, left, right);

    auto shared = input;
    // Passing one buffer as both channels requires each sample's two inputs to be read before
    // either output is written.
    mono.process (shared.data(), shared.data(), (int) shared.size());

    EXPECT_EQ (left, right);
    EXPECT_EQ (shared, left);
}

// The detector hears both channels alike, and each channel has voicings, saturation and a DC
// blocker of its own: different material on the two sides, swapped, comes out swapped, block
// after block.
TEST (WarmthCompressor, SwappedChannelsComeOutSwapped)
{
    const double rate = 48000.0;
    auto forward = preparedStage (rate, 80.0f, 30.0f);
    auto swapped = forward;
    const auto a = noise (6000, 0.5f, 12);
    // The 0.1 offset puts DC on one side only, so the two DC blockers hold different state.
    auto b = sine (220.0, 0.6, rate, 6000);
    for (auto& sample : b)
        sample += 0.1f;

    auto forwardLeft = a, forwardRight = b, swappedLeft = b, swappedRight = a;
    for (size_t start = 0; start < a.size(); start += 500)
    {
        forward.process (forwardLeft.data() + start, forwardRight.data() + start, 500);
        swapped.process (swappedLeft.data() + start, swappedRight.data() + start, 500);
    }

    float worst = 0.0f;
    for (size_t i = 0; i < a.size(); ++i)
        worst = std::max ({ worst, std::abs (forwardLeft[i] - swappedRight[i]), std::abs (forwardRight[i] - swappedLeft[i]) });
    EXPECT_LT (worst, 1.0e-6f);
    // Confirms processing changed the signal, so the match is not trivial.
    EXPECT_NE (forwardLeft, a);
}

TEST (WarmthCompressor, PreparationKeepsCharacterAndDriveAndClearsSignalState)
{
    auto stage = preparedStage (44100.0, 80.0f, 100.0f);
    auto left = noise (3000, 0.5f, 6), right = noise (3000, 0.5f, 7);
    processStereo (stage, left, right);
    const float drive = stage.drive;

    // A rate change recomputes the coefficients at 96000 Hz, here for character 100 with a 3 ms
    // attack and 5 ms detector.
    prepare (stage, 96000.0);

    EXPECT_EQ (stage.sampleRate, 96000.0);
    EXPECT_EQ (stage.character, 1.0f);
    EXPECT_EQ (stage.amount, 0.8f);
    EXPECT_EQ (stage.drive, drive);
    EXPECT_NEAR (stage.attackCoeff, coeffFor (0.003, 96000.0), 1.0e-7);
    EXPECT_NEAR (stage.detectorCoeff, coeffFor (0.005, 96000.0), 1.0e-7);
    EXPECT_EQ (stage.thresholdDb, -30.0f);

    auto cleared = runningState (stage);
    // Index 0 is meanSquare, cleared to 0. Index 1 is smoothedGain, reset to unity. Index 2, the
    // drive, is kept and skipped by the erase.
    EXPECT_EQ (cleared[0], 0.0f);
    EXPECT_EQ (cleared[1], 1.0f);
    cleared.erase (cleared.begin(), cleared.begin() + 3);
    for (double value : cleared)
        EXPECT_EQ (value, 0.0f);
}

// After a Type change the drive glides to its new target sample by sample, and the saturation
// follows it sample by sample, whatever lengths the block is cut into. One sample at a time is
// the reference: each call then saturates with that sample's own drive.
TEST (WarmthCompressor, SaturationFollowsTheDriveGlideSampleBySampleAfterATypeChange)
{
    for (double rate : { 44100.0, 96000.0 })
    {
        for (const auto& [from, to] : { std::pair { -100.0f, 100.0f }, std::pair { 100.0f, -100.0f } })
        {
            SCOPED_TRACE (testing::Message() << "character " << from << " to " << to << " at " << rate);
            auto stage = preparedStage (rate, 100.0f, from);
            startAtTargets (stage);
            auto left = noise (4000, 0.5f, 8), right = noise (4000, 0.5f, 9);
            processStereo (stage, left, right);

            updateControls (stage, 100.0f, to);
            // The copy taken right after the character change is the sample-by-sample reference.
            auto sampleBySample = stage;
            const auto inputLeft = noise (2048, 0.5f, 10), inputRight = noise (2048, 0.5f, 11);
            left = inputLeft;
            right = inputRight;
            // Four blocks of 512 cover the 2048 samples.
            for (int start = 0; start < (int) left.size(); start += 512)
                stage.process (left.data() + start, right.data() + start, 512);

            auto referenceLeft = inputLeft, referenceRight = inputRight;
            for (size_t i = 0; i < referenceLeft.size(); ++i)
                sampleBySample.process (&referenceLeft[i], &referenceRight[i], 1);

            float worst = 0.0f;
            for (size_t i = 0; i < left.size(); ++i)
                worst = std::max ({ worst, std::abs (left[i] - referenceLeft[i]), std::abs (right[i] - referenceRight[i]) });
            EXPECT_LT (worst, 1.0e-6f);
        }
    }
}
