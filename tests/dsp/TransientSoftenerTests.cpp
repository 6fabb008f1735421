/*
 * Exercises a stereo transient shaper that delays both channels by a 3 ms lookahead, multiplies
 * them by one shared smoothed gain driven by fast and slow envelopes, and passes them through a
 * 2.5 kHz peaking filter whose gain follows the softness. The tests set the controls with
 * updateControls, fix the rate with prepare, and then call process; the delay position, the
 * softness glide and the gain all carry over between calls. Positive softness cuts transients,
 * negative softness boosts them, and zero leaves an exact delay.
 */
#include "dsp/TransientSoftener.h"
#include "SteadyStateProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
using SteadyStateProbe::noise;

// Softness still starts at zero after this (EmptyCallChangesNothing relies on it). It only glides
// toward softnessTarget as samples are processed, which is why several tests call settleSoftness
// first.
TransientSoftener preparedStage (double rate, float softnessPercent, float attackSmoothPercent)
{
    TransientSoftener stage;
    updateControls (stage, softnessPercent, attackSmoothPercent);
    prepare (stage, rate);
    return stage;
}

// Runs the stage one sample at a time on a stereo input and records the shared gain.
std::vector<float> gainTrace (TransientSoftener& stage, const std::vector<float>& left, const std::vector<float>& right)
{
    std::vector<float> gains;
    for (size_t n = 0; n < left.size(); ++n)
    {
        float l = left[n], r = right[n];
        stage.process (&l, &r, 1);
        // Read after each single-sample call, so gains[n] is the gain applied to output n, which
        // carries the input from one lookahead earlier.
        gains.push_back (stage.smoothedGain);
    }
    return gains;
}

void settleSoftness (TransientSoftener& stage)
{
    // 0.6 s is twenty of the 30 ms softness time constants, long enough for the glide to reach its
    // target to within single-precision rounding.
    std::vector<float> silence ((size_t) (0.6 * stage.sampleRate), 0.0f);
    auto copy = silence;
    stage.process (silence.data(), copy.data(), (int) silence.size());
}

int samplesFor (double seconds, double rate) { return (int) std::lround (seconds * rate); }

double decibels (double gain) { return 20.0 * std::log10 (gain); }
}

TEST (TransientSoftener, NeutralSoftnessIsAPureDelayOfThreeMilliseconds)
{
    struct Case
    {
        double rate;
        int expectedDelay;
    };

    // The lookahead is 3 ms in whole samples: 132.3 at 44.1 kHz becomes 132, while 48, 192 and 8
    // kHz divide exactly.
    for (const auto& c : { Case { 44100.0, 132 }, Case { 48000.0, 144 }, Case { 192000.0, 576 }, Case { 8000.0, 24 } })
    {
        for (float attackSmooth : { 0.0f, 100.0f })
        {
            SCOPED_TRACE (testing::Message() << c.rate << " Hz, attackSmooth " << attackSmooth);
            auto stage = preparedStage (c.rate, 0.0f, attackSmooth);
            EXPECT_EQ (stage.delayLength, c.expectedDelay);

            const auto inLeft = noise (3000, 0.5f, 1), inRight = noise (3000, 0.5f, 2);
            auto left = inLeft, right = inRight;

            // Uneven blocks: the read/write position carries over between calls.
            for (int start = 0, block = 1; start < 3000; start += block, block = block * 3 % 257 + 1)
            {
                // Block sizes follow block × 3 mod 257 + 1, giving 1, 4, 13, 40, 121, 107, …; the
                // last block is cut to whatever remains of the 3000 samples.
                const int count = std::min (block, 3000 - start);
                stage.process (left.data() + start, right.data() + start, count);
            }

            for (int n = 0; n < 3000; ++n)
            {
                const float expectedLeft = n < c.expectedDelay ? 0.0f : inLeft[(size_t) (n - c.expectedDelay)];
                const float expectedRight = n < c.expectedDelay ? 0.0f : inRight[(size_t) (n - c.expectedDelay)];
                // Exact equality: at zero softness the gain must stay exactly 1 and the tone
                // filter must add nothing. That leaves a bit-exact delay with silence for the
                // first delayLength samples.
                ASSERT_EQ (left[(size_t) n], expectedLeft) << "sample " << n;
                ASSERT_EQ (right[(size_t) n], expectedRight) << "sample " << n;
            }
        }
    }
}

TEST (TransientSoftener, LookaheadKeepsAtLeastOneSampleAtVeryLowRates)
{
    auto stage = preparedStage (300.0, 0.0f, 0.0f);
    // At 300 Hz, 3 ms is only 0.9 samples, yet the delay must still be one sample: output n is
    // input n − 1 and the first output is silence.
    ASSERT_EQ (stage.delayLength, 1);

    auto left = noise (64, 0.5f, 3), right = noise (64, 0.5f, 4);
    const auto input = left;
    stage.process (left.data(), right.data(), 64);

    EXPECT_EQ (left[0], 0.0f);
    for (size_t n = 1; n < 64; ++n)
        ASSERT_EQ (left[n], input[n - 1]);
}

TEST (TransientSoftener, RepreparationStartsSilentForTheLookahead)
{
    auto stage = preparedStage (44100.0, 60.0f, 30.0f);
    auto left = noise (5000, 0.5f, 5), right = noise (5000, 0.5f, 6);
    stage.process (left.data(), right.data(), 5000);

    // Preparing again at a new rate must drop the earlier run: the gain goes back to 1, the
    // envelopes to zero, and the delay line holds silence rather than old audio.
    prepare (stage, 48000.0);
    EXPECT_EQ (stage.smoothedGain, 1.0f);
    EXPECT_EQ (stage.fastEnvelope[0], 0.0f);
    EXPECT_EQ (stage.slowEnvelope[1], 0.0f);

    left = noise (1000, 0.5f, 7);
    right = noise (1000, 0.5f, 8);
    stage.process (left.data(), right.data(), 1000);
    // 144 is the 3 ms lookahead at 48 kHz, so the first new input sample appears at output 144.
    for (int n = 0; n < 144; ++n)
    {
        ASSERT_EQ (left[(size_t) n], 0.0f) << n;
        ASSERT_EQ (right[(size_t) n], 0.0f) << n;
    }
    EXPECT_NE (left[144], 0.0f);
}

TEST (TransientSoftener, ControlsSetCoefficientsFromTheirTimeConstants)
{
    for (double rate : { 44100.0, 96000.0 })
    {
        for (float attackSmooth : { 0.0f, 50.0f, 100.0f })
        {
            SCOPED_TRACE (testing::Message() << rate << " Hz, attackSmooth " << attackSmooth);
            auto stage = preparedStage (rate, 40.0f, attackSmooth);
            // One-pole coefficient exp(−1 / (τ · rate)) for a time constant τ in seconds.
            const auto coeff = [rate] (double seconds) { return std::exp (-1.0 / (seconds * rate)); };

            // softnessTarget is 0.85 × percent / 100, so 40 % gives 0.34.
            EXPECT_NEAR (stage.softnessTarget, 0.34f, 1.0e-6f);
            EXPECT_NEAR (stage.fastAttackCoeff, coeff (0.0002), 2.0e-7);
            EXPECT_NEAR (stage.fastReleaseCoeff, coeff (0.005), 2.0e-7);
            EXPECT_NEAR (stage.slowAttackCoeff, coeff (0.02), 2.0e-7);
            EXPECT_NEAR (stage.slowReleaseCoeff, coeff (0.1), 2.0e-7);
            EXPECT_NEAR (stage.gainAttackCoeff, coeff (0.001), 2.0e-7);
            // The release time grows linearly with attackSmooth: 10 ms at 0, 45 ms at 50 and 80 ms
            // at 100.
            EXPECT_NEAR (stage.gainReleaseCoeff, coeff ((10.0 + 0.7 * attackSmooth) * 0.001), 2.0e-7);
            // softnessSmoothing is stored as the step weight 1 − coefficient, the fraction of the
            // remaining distance the softness covers per sample.
            EXPECT_NEAR (stage.softnessSmoothing, 1.0 - coeff (0.03), 2.0e-7);
        }
    }
}

TEST (TransientSoftener, FullSoftnessCutsAClickByTwentyFiveAndAHalfDecibels)
{
    for (double rate : { 44100.0, 96000.0 })
    {
        for (float attackSmooth : { 0.0f, 100.0f })
        {
            SCOPED_TRACE (testing::Message() << rate << " Hz, attackSmooth " << attackSmooth);
            auto stage = preparedStage (rate, 100.0f, attackSmooth);
            settleSoftness (stage);
            // A single-precision glide stops a few ulps short of its target.
            EXPECT_NEAR (stage.cutDb, 25.5f, 5.0e-3f);
            // Full softness gives cutDb 30 × 0.85 = 25.5 and a tone-filter gain of −5 × 0.85 =
            // −4.25 dB.
            EXPECT_NEAR (stage.toneGainDb, -4.25f, 1.0e-3f);

            // A 20 ms burst, then silence.
            const int burst = samplesFor (0.02, rate);
            std::vector<float> input ((size_t) samplesFor (0.5, rate), 0.0f);
            std::fill (input.begin(), input.begin() + burst, 1.0f);
            const auto gains = gainTrace (stage, input, input);

            const double cut = std::pow (10.0, -25.5 / 20.0);
            const int oneMs = samplesFor (0.001, rate);
            // The gain falls toward the cut, 10^(−25.5/20) ≈ 0.053, with the 1 ms gain attack, so
            // after one millisecond it has covered 1 − e^−1 of the way.
            EXPECT_NEAR (gains[(size_t) oneMs - 1], cut + (1.0 - cut) * std::exp (-1.0), 2.0e-3);
            EXPECT_NEAR (decibels (gains[(size_t) burst - 1]), -25.5, 0.01);

            // Once the burst's lead has faded (about 5 ms) the gain recovers with the attackSmooth
            // time: to -1 dB from -25.5 dB takes ln(0.947 / 0.109) = 2.16 time constants.
            const size_t recovered = (size_t) (std::find_if (gains.begin() + burst, gains.end(),
                                                             [] (float g) { return decibels (g) > -1.0; })
                                               - gains.begin() - burst);
            const double releaseMs = 10.0 + 0.7 * attackSmooth;
            const double recoveryMs = 1000.0 * (double) recovered / rate;
            // This gives 20–30 ms for attackSmooth 0 and 160–184 ms for 100. The extra 8 ms covers
            // the burst's lead fading from the envelopes before the gain can rise.
            EXPECT_GT (recoveryMs, 2.0 * releaseMs);
            EXPECT_LT (recoveryMs, 2.2 * releaseMs + 8.0);
        }
    }
}

TEST (TransientSoftener, SmallTransientsAreCutInProportion)
{
    // A step leads the slow envelope by less than its height h, so at most h / 0.05 of the depth.
    struct Case
    {
        float step;
        double shallowestDb;
    };

    for (const auto& c : { Case { 0.02f, -6.0 }, Case { 0.005f, -1.0 } })
    {
        SCOPED_TRACE (c.step);
        auto stage = preparedStage (48000.0, 100.0f, 0.0f);
        settleSoftness (stage);

        std::vector<float> input (4800, c.step);
        const auto gains = gainTrace (stage, input, input);
        const double deepest = decibels (*std::min_element (gains.begin(), gains.end()));
        // Worked bounds: a 0.02 step may cut at most 25.5 × 0.4 = 10.2 dB but must cut more than 6
        // dB. A 0.005 step may cut at most 2.55 dB but more than 1 dB. The 0.01 allows for
        // rounding.
        EXPECT_GT (deepest, -25.5 * c.step / 0.05 - 0.01);
        EXPECT_LT (deepest, c.shallowestDb);
    }
}

TEST (TransientSoftener, FullSharpeningBoostsAClickByTenPointTwoDecibels)
{
    for (float attackSmooth : { 0.0f, 100.0f })
    {
        SCOPED_TRACE (attackSmooth);
        const double rate = 48000.0;
        auto stage = preparedStage (rate, -100.0f, attackSmooth);
        settleSoftness (stage);
        // Negative softness gives boostDb 12 × 0.85 = 10.2 and a tone gain of 3 × 0.85 = 2.55 dB.
        EXPECT_NEAR (stage.boostDb, 10.2f, 5.0e-3f);
        EXPECT_NEAR (stage.toneGainDb, 2.55f, 1.0e-3f);

        const int burst = samplesFor (0.03, rate);
        std::vector<float> input ((size_t) samplesFor (0.1, rate), 0.0f);
        std::fill (input.begin(), input.begin() + burst, 1.0f);
        const auto gains = gainTrace (stage, input, input);

        // The boost rises with the attackSmooth time constant...
        const double boost = std::pow (10.0, 10.2 / 20.0);
        const double releaseSeconds = (10.0 + 0.7 * attackSmooth) * 0.001;
        const int tenMs = samplesFor (0.01, rate);
        // A rising gain uses the release coefficient, here as in recovery after a cut. After 10
        // ms, what is left of the distance from 1 to the boost of about 3.24 is e^−1 at
        // attackSmooth 0 and e^−0.125 at 100.
        EXPECT_NEAR (gains[(size_t) tenMs - 1], boost - (boost - 1.0) * std::exp (-0.01 / releaseSeconds), 2.0e-3);

        // ...and falls back quickly once the burst's lead is gone.
        EXPECT_LT (gains[(size_t) (burst + samplesFor (0.012, rate))], 1.01f);
        // Twelve milliseconds after the burst the falling gain, driven by the 1 ms attack, is back
        // within 1 % of unity. The last sample must not sit below 1.
        EXPECT_GE (gains.back(), 1.0f);
    }
}

TEST (TransientSoftener, GainRecoversExactlyWithTheReleaseTimeConstant)
{
    for (float attackSmooth : { 0.0f, 50.0f, 100.0f })
    {
        const double rate = 44100.0;
        auto stage = preparedStage (rate, 100.0f, attackSmooth);
        // In silence the target is unity, so from 0.2 the gain reaches 1 − 0.8 · e^−1 ≈ 0.706
        // after one release time constant.
        stage.smoothedGain = 0.2f;

        const double releaseSeconds = (10.0 + 0.7 * attackSmooth) * 0.001;
        std::vector<float> silence ((size_t) samplesFor (releaseSeconds, rate), 0.0f);
        gainTrace (stage, silence, silence);
        EXPECT_NEAR (stage.smoothedGain, 1.0 - 0.8 * std::exp (-1.0), 1.0e-4) << attackSmooth;
    }
}

TEST (TransientSoftener, TransientOnOneChannelMovesBothChannels)
{
    const double rate = 48000.0;
    auto stage = preparedStage (rate, 100.0f, 0.0f);

    // The left channel is steady, so its own envelopes agree.
    const int settle = samplesFor (1.0, rate), burst = samplesFor (0.02, rate);
    // Left is a steady 0.1 for one second; right is silent and then jumps to 1.0 for the last 20
    // ms.
    std::vector<float> left ((size_t) (settle + burst), 0.1f), right ((size_t) (settle + burst), 0.0f);
    std::fill (right.begin() + settle, right.end(), 1.0f);
    stage.process (left.data(), right.data(), (int) left.size());

    EXPECT_NEAR (left[(size_t) settle - 1], 0.1f, 1.0e-4f);
    // The gain is shared, so the right channel's burst alone must pull the left output 25.5 dB
    // below its 0.1 level, although the left input never changed.
    EXPECT_NEAR (decibels (left.back() / 0.1), -25.5, 0.1);
}

TEST (TransientSoftener, SoftnessGlidesWithThirtyMillisecondsAndSweepsTheToneFilter)
{
    for (float softness : { 100.0f, -100.0f })
    {
        SCOPED_TRACE (softness);
        const double rate = 44100.0;
        auto stage = preparedStage (rate, 0.0f, 0.0f);
        updateControls (stage, softness, 0.0f);

        std::vector<float> silence ((size_t) samplesFor (0.03, rate), 0.0f);
        gainTrace (stage, silence, silence);

        // 30 ms at 44.1 kHz is 1323 steps of weight 1 − e^(−1/1323), which leaves e^−1 of the way.
        // Softness therefore reaches ±0.85 × 0.632 ≈ ±0.537.
        const float expected = 0.85f * softness / 100.0f * (1.0f - std::exp (-1.0f));
        EXPECT_NEAR (stage.softness, expected, 2.0e-4f);

        const float magnitude = std::abs (stage.softness);
        // The sign picks which of cutDb and boostDb is nonzero, and both scale with the current
        // softness, not with its target.
        EXPECT_NEAR (stage.cutDb, softness > 0.0f ? 30.0f * magnitude : 0.0f, 1.0e-5f);
        EXPECT_NEAR (stage.boostDb, softness > 0.0f ? 0.0f : 12.0f * magnitude, 1.0e-5f);
        EXPECT_NEAR (stage.toneGainDb, softness > 0.0f ? -5.0f * magnitude : 3.0f * magnitude, 1.0e-5f);

        // The tone filter must match a fresh design from the current tone gain: peaking at 2.5 kHz
        // with Q 0.7.
        const auto designed = BiquadDesign::peaking (2500.0f, 0.7f, stage.toneGainDb, rate);
        EXPECT_NEAR (stage.toneFilter.b0, designed.b0, 1.0e-6f);
        EXPECT_NEAR (stage.toneFilter.b1, designed.b1, 1.0e-6f);
        EXPECT_NEAR (stage.toneFilter.b2, designed.b2, 1.0e-6f);
        EXPECT_NEAR (stage.toneFilter.a1, designed.a1, 1.0e-6f);
        EXPECT_NEAR (stage.toneFilter.a2, designed.a2, 1.0e-6f);
    }
}

TEST (TransientSoftener, ToneFilterFollowsTheGainAndIsSkippedBelowAHundredthOfADecibel)
{
    const double rate = 48000.0;
    for (float softness : { 0.85f, -0.85f })
    {
        SCOPED_TRACE (softness);
        auto stage = preparedStage (rate, 0.0f, 0.0f);
        // Setting the softness equal to its target skips the glide, so the filter gain is −4.25 or
        // +2.55 dB from the first sample.
        stage.softness = stage.softnessTarget = softness;

        const auto inLeft = noise (4000, 0.5f, 9), inRight = noise (4000, 0.5f, 10);
        const auto tone = BiquadDesign::peaking (2500.0f, 0.7f, softness > 0.0f ? -4.25f : 2.55f, rate);
        BiquadState leftState, rightState;

        for (size_t n = 0; n < inLeft.size(); ++n)
        {
            float l = inLeft[n], r = inRight[n];
            stage.process (&l, &r, 1);
            const float delayedL = n < 144 ? 0.0f : inLeft[n - 144];
            const float delayedR = n < 144 ? 0.0f : inRight[n - 144];
            // Reference model: delay by 144 samples, multiply by this sample's shared gain, then
            // run the peaking filter on each channel with its own state.
            ASSERT_NEAR (l, tone.process (delayedL * stage.smoothedGain, leftState), 1.0e-5f) << n;
            ASSERT_NEAR (r, tone.process (delayedR * stage.smoothedGain, rightState), 1.0e-5f) << n;
        }
    }

    // 0.0015 moves the gain but gives the filter only -0.0075 dB.
    auto stage = preparedStage (rate, 0.0f, 0.0f);
    stage.softness = stage.softnessTarget = 0.0015f;
    auto left = noise (4000, 0.5f, 11), right = noise (4000, 0.5f, 12);
    const auto gains = gainTrace (stage, left, right);
    EXPECT_LT (*std::min_element (gains.begin(), gains.end()), 1.0f);
    // −0.0075 dB is under the hundredth-of-a-decibel threshold, so the filter is skipped and its
    // state stays at zero even while the gain moves.
    EXPECT_EQ (stage.toneFilterStates[0].z1, 0.0f);
    EXPECT_EQ (stage.toneFilterStates[1].z2, 0.0f);
}

TEST (TransientSoftener, StaysStableWhereTheToneFrequencyPassesNyquist)
{
    // The 2.5 kHz peak lies above Nyquist at 4 kHz, exactly on it at 5 kHz and below it at 8 kHz.
    // In each case the last 10000 of 40000 noise samples must stay finite and under 4.
    for (double rate : { 4000.0, 5000.0, 8000.0 })
    {
        for (float softness : { 100.0f, -100.0f })
        {
            SCOPED_TRACE (testing::Message() << rate << " Hz, softness " << softness);
            auto stage = preparedStage (rate, softness, 50.0f);
            auto left = noise (40000, 0.5f, 13), right = noise (40000, 0.5f, 14);
            stage.process (left.data(), right.data(), 40000);

            float peak = 0.0f;
            for (size_t n = 30000; n < left.size(); ++n)
                peak = std::max ({ peak, std::abs (left[n]), std::abs (right[n]) });
            EXPECT_TRUE (std::isfinite (peak));
            EXPECT_LT (peak, 4.0f);
        }
    }
}

TEST (TransientSoftener, MonoBufferMatchesProcessingTheChannelAlone)
{
    auto stereo = preparedStage (48000.0, 70.0f, 20.0f);
    // The copy is taken before any processing, so both stages start from identical state.
    auto mono = stereo;
    const auto input = noise (6000, 0.5f, 15);

    auto left = input, right = input;
    stereo.process (left.data(), right.data(), (int) left.size());

    auto shared = input;
    // The same pointer serves as both channels, and this aliased buffer must come out exactly as
    // each channel of the stereo call with identical inputs.
    mono.process (shared.data(), shared.data(), (int) shared.size());

    EXPECT_EQ (left, right);
    EXPECT_EQ (shared, left);
}

TEST (TransientSoftener, EmptyCallChangesNothing)
{
    auto stage = preparedStage (48000.0, 100.0f, 0.0f);
    float sample = 0.5f;
    // Zero samples must not advance the softness glide or the write position, nor touch the
    // buffer, even when both pointers alias one sample.
    stage.process (&sample, &sample, 0);
    EXPECT_EQ (stage.softness, 0.0f);
    EXPECT_EQ (stage.writeIndex, 0);
    EXPECT_EQ (sample, 0.5f);
}
