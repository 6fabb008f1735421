/*
 * Checks CohesionEngine, a stage whose low, mid and high band gains follow envelopes, against
 * worked numbers. The cohesion percent sets the ratio, threshold, band link and release. prepare
 * sets the split, sub, attack, release and smoothing coefficients and clears state. The level
 * match and the channel handling are also checked. Every stage is built through preparedCohesion,
 * which calls prepare before updateControls, because prepare on its own leaves the release at its
 * 0.2 s base even at full cohesion. Steady signals go through runStereo, and settled envelopes are
 * read from the engine's fields to find input levels that land at chosen distances from the
 * threshold.
 */
#include "dsp/CohesionEngine.h"
#include "SteadyStateProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace SteadyStateProbe;

namespace
{
// Returns a copy of the stage set up in the order the engine needs: prepare first, then controls.
// Reversed, prepare would put the release back to 0.2 s, as CohesionPreparation shows at 100 %.
CohesionEngine preparedCohesion (double rate, float cohesionPercent)
{
    CohesionEngine stage;
    prepare (stage, rate);
    updateControls (stage, cohesionPercent);
    return stage;
}

// Inverts c = 1 - exp(-2 pi fc / rate) to give fc in Hz. Example: a 500 Hz split at 44100 Hz has c
// near 0.0688, and -ln(0.9312) * 44100 / (2 pi) gives 500 again.
double cutoffOf (float stepCoeff, double rate)
{
    return -std::log (1.0 - (double) stepCoeff) * rate / (2.0 * pi);
}

// A tone at half the rate: every band sees a constant magnitude once the splits have settled,
// so each envelope converges to exactly its detector input.
std::vector<float> nyquistTone (int numSamples, float amplitude)
{
    std::vector<float> samples ((size_t) numSamples);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = (i % 2 == 0) ? amplitude : -amplitude;
    return samples;
}

std::vector<float> tone (int numSamples, float amplitude, double hz, double rate)
{
    std::vector<float> samples ((size_t) numSamples);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = sineSample (amplitude, hz, rate, (int) i);
    return samples;
}

// Runs the same signal on both channels, in blocks of 256, and returns the left output.
std::vector<float> runStereo (CohesionEngine& stage, std::vector<float> left)
{
    // The right channel gets its own copy, so both channels carry identical material while only
    // the left result is returned. The last block is shorter when the length is not a multiple of
    // 256: 2000 samples run as seven blocks of 256 and one of 208.
    auto right = left;
    for (size_t start = 0; start < left.size(); start += 256)
        stage.process (left.data() + start, right.data() + start, (int) std::min<size_t> (256, left.size() - start));
    return left;
}

// The envelope that drives the high band's gain once the envelopes are pulled toward their mean.
float linkedHighEnvelope (const CohesionEngine& stage)
{
    // Pulls the high envelope toward the mean of all three by bandLink. Envelopes 0.1, 0.2 and 0.3
    // with bandLink 0.5 give 0.3 * 0.5 + 0.2 * 0.5 = 0.25; at bandLink 1 every band sees the mean.
    const float mean = (stage.lowEnvelope + stage.midEnvelope + stage.highEnvelope) / 3.0f;
    return stage.highEnvelope * (1.0f - stage.bandLink) + mean * stage.bandLink;
}

double rms (const std::vector<float>& samples, size_t from)
{
    // Summed in double and averaged only over the samples from `from` on, so callers can skip the
    // first second while the envelopes and the level match settle.
    double sum = 0.0;
    for (size_t i = from; i < samples.size(); ++i)
        sum += (double) samples[i] * samples[i];
    return std::sqrt (sum / (double) (samples.size() - from));
}
}

TEST (CohesionControls, FollowTheCohesionTable)
{
    struct Case
    {
        float percent, ratio, thresholdDb, bandLink;
        double releaseSeconds;
    };

    // Across 0..100 % the ratio rises linearly from 1 to 6 and the threshold falls from -20 to -40
    // dB. The band link stays 0 up to 25 %, and the release stays at 0.2 s up to 50 % before
    // lengthening to 0.6 s. Percentages outside 0..100 take the values of the nearest end, as the
    // 140 and -10 rows show.
    for (double rate : { 44100.0, 96000.0 })
        for (const auto& c : { Case { 0.0f, 1.0f, -20.0f, 0.0f, 0.2 },
                               Case { 25.0f, 2.25f, -25.0f, 0.0f, 0.2 },
                               Case { 50.0f, 3.5f, -30.0f, 1.0f / 6.0f, 0.2 },
                               Case { 75.0f, 4.75f, -35.0f, 7.0f / 12.0f, 0.434 },
                               Case { 100.0f, 6.0f, -40.0f, 1.0f, 0.6 },
                               Case { 140.0f, 6.0f, -40.0f, 1.0f, 0.6 },
                               Case { -10.0f, 1.0f, -20.0f, 0.0f, 0.2 } })
        {
            const auto stage = preparedCohesion (rate, c.percent);
            EXPECT_FLOAT_EQ (stage.amount, std::clamp (c.percent / 100.0f, 0.0f, 1.0f)) << c.percent;
            EXPECT_FLOAT_EQ (stage.ratio, c.ratio) << c.percent;
            EXPECT_NEAR (stage.thresholdDb, c.thresholdDb, 1e-5f) << c.percent;
            EXPECT_NEAR (stage.bandLink, c.bandLink, 1e-6f) << c.percent;
            // The release is held to 0.3 % of its time constant at two rates, so the coefficient
            // has to follow the sample rate.
            EXPECT_NEAR (timeConstantOf (stage.releaseCoeff, rate), c.releaseSeconds, c.releaseSeconds * 3e-3) << c.percent << "% at " << rate;
        }
}

TEST (CohesionPreparation, SetsCoefficientsAndClearsState)
{
    for (double rate : { 44100.0, 88200.0, 192000.0 })
    {
        CohesionEngine stage;
        // Loud material is run at full cohesion before prepare, so every state field checked below
        // has first been moved away from its reset value.
        auto dirty = nyquistTone (2000, 0.9f);
        updateControls (stage, 100.0f);
        runStereo (stage, dirty);

        prepare (stage, rate);
        EXPECT_EQ (stage.sampleRate, rate);
        // The split cutoffs are 500 Hz and 2 kHz and the sub filter sits at 90 Hz, each with a
        // tolerance of 0.1 %.
        EXPECT_NEAR (cutoffOf (stage.lowSplitCoeff, rate), 500.0, 0.5);
        EXPECT_NEAR (cutoffOf (stage.midSplitCoeff, rate), 2000.0, 2.0);
        EXPECT_NEAR (cutoffOf (stage.subCoeff, rate), 90.0, 0.1);
        EXPECT_NEAR (timeConstantOf (stage.attackCoeff, rate), 0.05, 0.05e-3);
        EXPECT_NEAR (timeConstantOf (stage.releaseCoeff, rate), 0.2, 0.2e-3);
        // gainSmoothing is stored as one minus a one-pole coefficient with a 3 ms time constant.
        // powerSmoothing is stored as the pole itself for 50 ms: exp(-1 / (0.05 * 44100)) is about
        // 0.99955.
        EXPECT_NEAR (timeConstantOf (1.0f - stage.gainSmoothing, rate), 0.003, 0.003e-2);
        EXPECT_EQ (stage.powerSmoothing, (float) std::exp (-1.0 / (0.05 * rate)));

        for (float s : stage.lowSplitState)
            EXPECT_EQ (s, 0.0f);
        for (float s : stage.midSplitState)
            EXPECT_EQ (s, 0.0f);
        EXPECT_EQ (stage.subState[0] + stage.subState[1], 0.0f);
        EXPECT_EQ (stage.lowEnvelope + stage.midEnvelope + stage.highEnvelope, 0.0f);
        EXPECT_EQ (stage.inputPower + stage.outputPower, 0.0f);
        EXPECT_EQ (stage.lowBandGain, 1.0f);
        EXPECT_EQ (stage.midBandGain, 1.0f);
        EXPECT_EQ (stage.highBandGain, 1.0f);
        EXPECT_EQ (stage.autoGain, 1.0f);
        // amount stays at 1 from the earlier updateControls call: prepare resets the signal state
        // but keeps the cohesion setting.
        EXPECT_EQ (stage.amount, 1.0f);
    }
}

TEST (CohesionPassThrough, BandsSumBackWhenNoGainActs)
{
    // Cohesion 0 leaves every band gain at unity; a signal far below the silence floor of the
    // envelopes does the same at full cohesion. Either way only rounding separates output and input.
    struct Case
    {
        float percent, amplitude;
    };

    for (double rate : { 44100.0, 96000.0 })
        for (const auto& c : { Case { 0.0f, 1.0f }, Case { 100.0f, 3.0e-5f } })
        {
            auto left = noise (20000, c.amplitude, 5);
            left[0] = c.amplitude; // an impulse at the start
            auto right = noise (20000, c.amplitude, 6);
            auto outL = left, outR = right;

            auto stage = preparedCohesion (rate, c.percent);
            stage.process (outL.data(), outR.data(), (int) outL.size());

            for (size_t i = 0; i < left.size(); ++i)
            {
                // The tolerance scales with the amplitude, so the 3e-5 case is held to the same
                // relative precision, 2e-5, as the full-scale one.
                ASSERT_NEAR (outL[i], left[i], c.amplitude * 2e-5f) << i;
                ASSERT_NEAR (outR[i], right[i], c.amplitude * 2e-5f) << i;
            }
            EXPECT_NEAR (stage.autoGain, 1.0f, 1e-5f);
            // The product must be exactly 1: no band gain may drift from unity in either case, not
            // even by rounding.
            EXPECT_EQ (stage.lowBandGain * stage.midBandGain * stage.highBandGain, 1.0f);
        }
}

TEST (CohesionGain, StepsUpAboveThresholdThenCompresses)
{
    // Gain of the high band when its linked envelope sits `excessDb` above the threshold.
    struct Case
    {
        float percent;
        double excessDb, gainDb;
    };

    const double rate = 44100.0;
    // Below the threshold the gain is 0 dB. Just above it each band steps up by an amount set by
    // the cohesion (6 dB at 100 %), then loses excess * (1 - 1/ratio) * sqrt(amount). At 100 %, 12
    // dB over gives 6 - 12 * 5/6 = -4 dB; at 25 %, 0.75 - 0.5 * 12 * 1.25/2.25 is about -2.58 dB.
    for (const auto& c : { Case { 25.0f, 0.01, 0.75 }, Case { 50.0f, 0.01, 2.12 }, Case { 75.0f, 0.01, 3.90 },
                           Case { 100.0f, 0.01, 6.0 }, Case { 100.0f, 12.0, 6.0 - 12.0 * 5.0 / 6.0 },
                           Case { 25.0f, 12.0, 0.75 - 0.5 * 12.0 * 1.25 / 2.25 }, Case { 100.0f, -0.05, 0.0 } })
    {
        // The envelopes scale with the input, so one probe finds the amplitude for the wanted level.
        const float probeAmplitude = 0.01f;
        auto probe = preparedCohesion (rate, c.percent);
        runStereo (probe, nyquistTone (44100, probeAmplitude));
        const double probeDb = decibels (linkedHighEnvelope (probe));
        // Envelopes scale linearly with the amplitude, so the probe amplitude is moved by the dB
        // difference. A reading of -50 dB with a -40 dB target gives 0.01 * 10^(10/20), about
        // 0.0316.
        const auto amplitude = (float) (probeAmplitude * std::pow (10.0, (probe.thresholdDb + c.excessDb - probeDb) / 20.0));

        auto stage = preparedCohesion (rate, c.percent);
        runStereo (stage, nyquistTone (44100, amplitude));
        // Asserting the level first, to within 5e-3 dB, means a gain mismatch below cannot come
        // from a missed input level.
        ASSERT_NEAR (decibels (linkedHighEnvelope (stage)), stage.thresholdDb + c.excessDb, 5e-3);
        EXPECT_NEAR (decibels (stage.highBandGain), c.gainDb, 0.02) << c.percent << "%, " << c.excessDb << " dB over";
    }
}

TEST (CohesionGain, LowBandIsJudgedSixDecibelsLower)
{
    // A 100 Hz tone whose low envelope reads 18 dB above the threshold is compressed as if it
    // were 12 dB above: 0.75 dB step at 25 %, less 12 dB * (1 - 1/2.25) * sqrt (0.25).
    const double rate = 44100.0;
    // The same probing approach, applied to the low envelope, with the 25 % threshold of -25 dB
    // written out.
    auto probe = preparedCohesion (rate, 25.0f);
    runStereo (probe, tone (44100, 0.01f, 100.0, rate));
    const double probeDb = decibels (probe.lowEnvelope);
    const auto amplitude = (float) (0.01 * std::pow (10.0, (-25.0 + 18.0 - probeDb) / 20.0));

    auto stage = preparedCohesion (rate, 25.0f);
    runStereo (stage, tone (44100, amplitude, 100.0, rate));
    ASSERT_NEAR (decibels (stage.lowEnvelope), -25.0 + 18.0, 0.2);
    // The expected -2.58 dB is 0.75 - 12 * 0.556 * 0.5. Judged at the full 18 dB it would be about
    // -4.25 dB, far outside the 0.1 dB tolerance.
    EXPECT_NEAR (decibels (stage.lowBandGain), 0.75 - 12.0 * (1.0 - 1.0 / 2.25) * 0.5, 0.1);
}

TEST (CohesionEnvelopes, RiseWithFiftyMsAttack)
{
    for (double rate : { 44100.0, 96000.0 })
    {
        auto stage = preparedCohesion (rate, 60.0f);
        // One attack time constant in samples is 2205 at 44100 Hz. A one-pole starting from zero
        // reaches 1 - e^-1, about 0.632, of its settled value after that span.
        const auto attack = (size_t) std::lround (0.05 * rate);
        auto first = nyquistTone ((int) attack, 0.5f);
        runStereo (stage, first);
        const float afterAttack = stage.highEnvelope;
        // A further second of the same tone lets the envelope settle, and that settled value is
        // the denominator.
        runStereo (stage, nyquistTone ((int) rate, 0.5f));

        EXPECT_NEAR (afterAttack / stage.highEnvelope, 1.0 - std::exp (-1.0), 3e-3) << rate;
    }
}

TEST (CohesionEnvelopes, ReleaseFollowsTheCohesionSetting)
{
    struct Case
    {
        float percent;
        double releaseSeconds;
    };

    for (double rate : { 44100.0, 48000.0 })
        for (const auto& c : { Case { 0.0f, 0.2 }, Case { 75.0f, 0.434 }, Case { 100.0f, 0.6 } })
        {
            auto stage = preparedCohesion (rate, c.percent);
            // Half a second of 1 kHz charges the mid envelope, then 30 ms of silence puts it into
            // release before the reference is read.
            runStereo (stage, tone ((int) (0.5 * rate), 0.5f, 1000.0, rate));
            runStereo (stage, std::vector<float> ((size_t) (0.03 * rate)));
            const float before = stage.midEnvelope;
            // One release time constant later the envelope should be e^-1, about 0.368, of the
            // reference.
            runStereo (stage, std::vector<float> ((size_t) std::lround (c.releaseSeconds * rate)));

            EXPECT_NEAR (stage.midEnvelope / before, std::exp (-1.0), 3e-3) << c.percent << "% at " << rate;
        }
}

TEST (CohesionEnvelopes, SubBassMovesTheLowDetectorLessThanTheLowMids)
{
    const double rate = 44100.0;
    const auto lowEnvelopeFor = [rate] (double hz)
    {
        auto stage = preparedCohesion (rate, 50.0f);
        runStereo (stage, tone ((int) rate, 0.5f, hz, rate));
        return (double) stage.lowEnvelope;
    };

    // The low band's two 500 Hz one-poles and the 90 Hz first-order high-pass in front of its detector.
    const auto detectorMagnitude = [rate] (double hz)
    {
        // Uses the same c = 1 - exp(-2 pi fc / rate) mapping that cutoffOf inverts. Squaring the
        // magnitude of one 500 Hz pole stands for the two in cascade.
        const double split = std::abs (std::pow (onePoleLowPass (1.0 - std::exp (-2.0 * pi * 500.0 / rate), hz, rate), 2));
        const double highPass = std::abs (1.0 - onePoleLowPass (1.0 - std::exp (-2.0 * pi * 90.0 / rate), hz, rate));
        return split * highPass;
    };

    // At 40 Hz the high-pass in front of the detector removes much of the level. The ratio
    // therefore falls below 0.6 and tracks the analytic ratio to within 0.05.
    const double ratio = lowEnvelopeFor (40.0) / lowEnvelopeFor (200.0);
    EXPECT_LT (ratio, 0.6);
    EXPECT_NEAR (ratio, detectorMagnitude (40.0) / detectorMagnitude (200.0), 0.05);
}

TEST (CohesionLevelMatch, LiftsAtMostEightTimesAndLowersWithoutLimit)
{
    const double rate = 44100.0;

    // Full scale at full cohesion: the bands are cut by far more than 18 dB.
    auto heavy = preparedCohesion (rate, 100.0f);
    const auto loud = tone (2 * 44100, 1.0f, 1000.0, rate);
    const auto heavyOut = runStereo (heavy, loud);
    // autoGain is pinned at its ceiling of 8, about +18 dB, even though the 1 kHz band alone is
    // cut by more than 20 dB. The output therefore stays below 0.7 of the input in RMS.
    EXPECT_NEAR (heavy.autoGain, 8.0f, 1e-3f);
    EXPECT_LT (heavy.midBandGain, 1.0f / 10.0f);
    EXPECT_LT (rms (heavyOut, 44100) / rms (loud, 44100), 0.7);

    // Just above the threshold the bands are lifted by up to 6 dB; the level match takes it back.
    auto lifted = preparedCohesion (rate, 100.0f);
    const auto quiet = nyquistTone (2 * 44100, 0.032f);
    const auto liftedOut = runStereo (lifted, quiet);
    ASSERT_GT (decibels (lifted.highBandGain), 4.0);
    // Below 0.65, about -3.7 dB, the level match cuts to offset the band lift, and the output RMS
    // ends within 0.05 dB of the input.
    EXPECT_LT (lifted.autoGain, 0.65f);
    EXPECT_NEAR (decibels (rms (liftedOut, 44100) / rms (quiet, 44100)), 0.0, 0.05);
}

// Each channel has band splits of its own, and the detectors hear both channels alike: different
// material on the two sides, swapped, comes out swapped, block after block.
TEST (CohesionStereo, SwappedChannelsComeOutSwapped)
{
    auto forward = preparedCohesion (48000.0, 90.0f);
    // Copies the prepared stage, so both runs start from identical state.
    auto swapped = forward;
    const auto a = noise (9000, 0.9f, 8);
    auto b = nyquistTone (9000, 0.5f);
    for (size_t i = 0; i < b.size(); ++i)
        b[i] += 0.4f * (float) std::sin (0.02 * (double) i);

    auto forwardLeft = a, forwardRight = b, swappedLeft = b, swappedRight = a;
    // Blocks of 300 divide the 9000 samples exactly.
    for (size_t start = 0; start < a.size(); start += 300)
    {
        forward.process (forwardLeft.data() + start, forwardRight.data() + start, 300);
        swapped.process (swappedLeft.data() + start, swappedRight.data() + start, 300);
    }

    float worst = 0.0f;
    for (size_t i = 0; i < a.size(); ++i)
        worst = std::max ({ worst, std::abs (forwardLeft[i] - swappedRight[i]), std::abs (forwardRight[i] - swappedLeft[i]) });
    // The swapped run must agree to within 1e-6 per sample. The following inequality shows the
    // stage really altered the signal, so the match is not a plain pass-through.
    EXPECT_LT (worst, 1.0e-6f);
    EXPECT_NE (forwardLeft, a);
}

TEST (CohesionMono, OneBufferGivesTheLeftOutputOfDuplicatedStereo)
{
    for (float percent : { 30.0f, 80.0f, 100.0f })
    {
        const auto input = noise (9000, 0.9f, 7);
        auto stereo = preparedCohesion (48000.0, percent);
        const auto expected = runStereo (stereo, input);

        auto mono = preparedCohesion (48000.0, percent);
        auto buffer = input;
        for (size_t start = 0; start < buffer.size(); start += 300)
            mono.process (buffer.data() + start, buffer.data() + start, (int) std::min<size_t> (300, buffer.size() - start));

        for (size_t i = 0; i < buffer.size(); ++i)
            ASSERT_EQ (buffer[i], expected[i]) << i;
    }
}
