/*
 * Checks a stereo width stage through its free functions: updateControls maps a focus percentage
 * to gains, prepare sets the bass split and clears its filter state, and applyStereoFocus
 * processes left and right buffers in place. Widening, neutral and very slight narrowing settings
 * are held to plain mid/side scaling with the bass state left untouched. Narrowing is compared
 * sample by sample with the steady-state answer of a 180 Hz one-pole crossover whose low band is
 * folded toward mono.
 */
#include "dsp/StereoFocus.h"
#include "SteadyStateProbe.h"

#include <gtest/gtest.h>

#include <vector>

using namespace SteadyStateProbe;

namespace
{
StereoFocus preparedFocus (double rate, float focusPercent)
{
    StereoFocus stage;
    prepare (stage, rate);
    updateControls (stage, focusPercent);
    return stage;
}

Response bassSplit (double hz, double rate)
{
    // Expected low band of the split: the one-pole coefficient for a 180 Hz corner, 1 −
    // exp(−2π·180 / rate), about 0.0253 at 44.1 kHz. The tests take the upper band as 1 minus this
    // response, so the two bands sum to unity.
    return onePoleLowPass (1.0 - std::exp (-2.0 * pi * 180.0 / rate), hz, rate);
}
}

TEST (StereoFocusControls, GainsFollowTheFocus)
{
    struct Case
    {
        float percent, focus, sideGain, midGain, bassMono;
    };

    // The percentage is clamped to ±100 and divided by 100. The rows fit sideGain = 1 + 0.6 ×
    // focus when narrowing and 1 + 0.4 × focus when widening, midGain = 1 − 0.08 × focus or 1 −
    // 0.04 × focus, and bassMono = −0.4 × focus only when narrowing. For example, −50 % gives 0.7,
    // 1.04 and 0.2.
    for (const auto& c : { Case { -100.0f, -1.0f, 0.4f, 1.08f, 0.4f }, Case { -50.0f, -0.5f, 0.7f, 1.04f, 0.2f },
                           Case { 0.0f, 0.0f, 1.0f, 1.0f, 0.0f }, Case { 25.0f, 0.25f, 1.1f, 0.99f, 0.0f },
                           Case { 100.0f, 1.0f, 1.4f, 0.96f, 0.0f }, Case { 150.0f, 1.0f, 1.4f, 0.96f, 0.0f },
                           Case { -200.0f, -1.0f, 0.4f, 1.08f, 0.4f } })
    {
        StereoFocus stage;
        updateControls (stage, c.percent);
        EXPECT_FLOAT_EQ (stage.focus, c.focus) << c.percent;
        EXPECT_FLOAT_EQ (stage.sideGain, c.sideGain) << c.percent;
        EXPECT_FLOAT_EQ (stage.midGain, c.midGain) << c.percent;
        EXPECT_FLOAT_EQ (stage.bassMono, c.bassMono) << c.percent;
    }
}

TEST (StereoFocusPreparation, SetsTheBassSplitAndClearsItsState)
{
    for (double rate : { 44100.0, 96000.0, 192000.0 })
    {
        StereoFocus stage;
        // Controls are set before prepare to show that preparing keeps them: −70 % must still give
        // sideGain 1 − 0.6 × 0.7 = 0.58 afterwards.
        updateControls (stage, -70.0f);
        stage.bassState = { 0.3f, -0.2f };
        prepare (stage, rate);

        EXPECT_EQ (stage.sampleRate, rate);
        // Turns the coefficient back into a corner frequency, −ln(1 − c) · rate / 2π, which must
        // land within 0.2 Hz of 180 at every rate.
        EXPECT_NEAR (-std::log (1.0 - stage.bassCoeff) * rate / (2.0 * pi), 180.0, 0.2) << rate;
        EXPECT_EQ (stage.bassState[0], 0.0f);
        EXPECT_EQ (stage.bassState[1], 0.0f);
        EXPECT_FLOAT_EQ (stage.sideGain, 0.58f);
    }
}

TEST (StereoFocusWidening, MonoContentComesOutAtTheMidGain)
{
    auto stage = preparedFocus (44100.0, 100.0f);
    const auto input = noise (2000, 1.0f, 8);
    auto left = input, right = input;
    // With left equal to right the side signal is zero, so at +100 % each output is the input
    // times midGain 0.96, identical on both channels.
    applyStereoFocus (stage, left.data(), right.data(), (int) input.size());

    for (size_t i = 0; i < input.size(); ++i)
    {
        ASSERT_NEAR (left[i], 0.96f * input[i], 1e-6f);
        ASSERT_EQ (right[i], left[i]);
    }
}

TEST (StereoFocusWidening, ScalesMidAndSideWithoutTouchingTheBassState)
{
    // -0.2 % narrows too slightly to fold any bass: plain mid/side like widening.
    for (float percent : { 100.0f, 40.0f, -0.2f })
    {
        auto stage = preparedFocus (48000.0, percent);
        const auto inL = noise (3000, 1.0f, 9), inR = noise (3000, 1.0f, 10);
        auto left = inL, right = inR;
        applyStereoFocus (stage, left.data(), right.data(), (int) inL.size());

        for (size_t i = 0; i < inL.size(); ++i)
        {
            const float mid = (inL[i] + inR[i]) * 0.5f * stage.midGain;
            const float side = (inL[i] - inR[i]) * 0.5f * stage.sideGain;
            ASSERT_NEAR (left[i], mid + side, 1e-6f) << percent;
            ASSERT_NEAR (right[i], mid - side, 1e-6f) << percent;
        }
        // Only folding runs the bass filter, so these settings must leave its state at the zero
        // that prepare gave it.
        EXPECT_EQ (stage.bassState[0], 0.0f);
        EXPECT_EQ (stage.bassState[1], 0.0f);
    }
}

TEST (StereoFocusNarrowing, FoldsTheBassAndScalesTheUpperPart)
{
    // Left-channel response for in-phase (L = R) and out-of-phase (L = -R) material: below the
    // 180 Hz split only the fold acts, above it only the mid and side gains.
    struct Case
    {
        float percent;
        bool outOfPhase;
        double bassGain, upperGain;
    };

    for (double rate : { 44100.0, 96000.0 })
        for (const auto& c : { Case { -100.0f, true, 0.6, 0.4 }, Case { -100.0f, false, 1.0, 1.08 },
                               Case { -50.0f, true, 0.8, 0.7 }, Case { -50.0f, false, 1.0, 1.04 } })
            for (double hz : { 20.0, 120.0, 180.0, 500.0, 8000.0 })
            {
                auto stage = preparedFocus (rate, c.percent);
                const auto low = bassSplit (hz, rate);
                // Left-channel answer: the low band at bassGain plus the rest at upperGain. At
                // −100 %, out-of-phase input has no mid, so its upper band comes out at sideGain
                // 0.4 and its bass at 1 − bassMono = 0.6. In-phase bass passes at unity while its
                // upper band gets midGain 1.08.
                const auto expected = c.bassGain * low + c.upperGain * (1.0 - low);
                const float sign = c.outOfPhase ? -1.0f : 1.0f;

                double worst = 0.0;
                const int settle = (int) (0.1 * rate), check = (int) (0.1 * rate);
                for (int n = 0; n < settle + check; ++n)
                {
                    float left = sineSample (0.5, hz, rate, n);
                    float right = sign * left;
                    applyStereoFocus (stage, &left, &right, 1);
                    // Single-sample calls must keep the channels mirrored: right stays equal to
                    // left, or to its negative for out-of-phase input.
                    ASSERT_NEAR (right, sign * left, 1e-6f);
                    if (n >= settle)
                        worst = std::max (worst, std::abs (left - 0.5 * std::abs (expected) * std::sin (2.0 * pi * hz * n / rate + std::arg (expected))));
                }
                EXPECT_LT (worst, 1e-5) << c.percent << "% at " << hz << " Hz, " << rate;
            }

    // Far from the split the first-order filter leaves only a small leak.
    EXPECT_NEAR (std::abs (0.6 * bassSplit (10.0, 44100.0) + 0.4 * (1.0 - bassSplit (10.0, 44100.0))), 0.6, 0.005);
    EXPECT_NEAR (std::abs (0.6 * bassSplit (12000.0, 44100.0) + 0.4 * (1.0 - bassSplit (12000.0, 44100.0))), 0.4, 0.005);
}

TEST (StereoFocusNarrowing, BassStateFreezesWhileNotFolding)
{
    auto stage = preparedFocus (44100.0, -100.0f);
    auto left = noise (1000, 0.8f, 11), right = noise (1000, 0.8f, 12);
    applyStereoFocus (stage, left.data(), right.data(), 1000);
    const auto frozen = stage.bassState;
    // A nonzero state proves that folding ran, so the equality checks that follow are meaningful.
    ASSERT_NE (frozen[0], 0.0f);

    for (float percent : { 60.0f, -0.2f })
    {
        updateControls (stage, percent);
        left = noise (1000, 0.8f, 13);
        right = noise (1000, 0.8f, 14);
        applyStereoFocus (stage, left.data(), right.data(), 1000);
        // While widening, or at −0.2 % where nothing is folded, the bass state must stay
        // bit-for-bit where narrowing left it.
        EXPECT_EQ (stage.bassState, frozen) << percent;
    }

    // Narrowing resumes from the frozen state.
    updateControls (stage, -100.0f);
    float l = 0.5f, r = -0.25f;
    applyStereoFocus (stage, &l, &r, 1);
    // One narrowing sample advances each channel's state by the one-pole step state += bassCoeff ×
    // (input − state). It starts from the frozen value and uses that channel's own input: 0.5 on
    // the left, −0.25 on the right.
    EXPECT_FLOAT_EQ (stage.bassState[0], frozen[0] + stage.bassCoeff * (0.5f - frozen[0]));
    EXPECT_FLOAT_EQ (stage.bassState[1], frozen[1] + stage.bassCoeff * (-0.25f - frozen[1]));
}
