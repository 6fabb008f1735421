/*
 * Checks the biquad designs and one-pole helpers from dsp/Biquad.h against the mathematics behind
 * them. Each design in programDesigns is compared with its analog prototype, evaluated through the
 * prewarped bilinear map, in both magnitude and phase. Separate tests pin the cookbook gains at
 * DC, centre and Nyquist, check stability and decay over a wide span of rates, and check the
 * handling of requests at Nyquist and of non-positive rates. The section's float recursion is
 * checked against the difference equation run in double, with noise supplying the test signal and
 * responseAt the complex response.
 */
#include "dsp/Biquad.h"
#include "FilterResponse.h"
#include "SteadyStateProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <vector>

namespace
{
using Complex = std::complex<double>;
using FilterResponse::pi;
using FilterResponse::responseAt;
using SteadyStateProbe::noise;

// A zero magnitude gives negative infinity here, so the band-pass nulls below are checked with
// std::abs instead.
double decibels (Complex h) { return 20.0 * std::log10 (std::abs (h)); }

// The cookbook designs are bilinear transforms of analog prototypes, prewarped so that the
// prototype's normalised frequency 1 lands on f0: a digital frequency f maps to
// tan(pi f / r) / tan(pi f0 / r). Comparing with the prototype checks every coefficient.
struct Prototype
{
    const char* name;
    // design builds the digital section for a given sample rate, and analog evaluates the
    // prototype at a point of the s-plane.
    std::function<Biquad (double rate)> design;
    float f0;
    std::function<Complex (Complex s)> analog;
};

// The shelf's 1/Q from A and slope, sqrt((A + 1/A)(1/S - 1) + 2): with slope 1 it is sqrt(2) for
// any A.
double shelfInvQ (double A, double slope) { return std::sqrt ((A + 1.0 / A) * (1.0 / slope - 1.0) + 2.0); }

Prototype peakingPrototype (float f0, float q, float gainDb)
{
    // A is the square root of the linear gain, so at s = j the prototype gives (A/q) / (1/(Aq)) =
    // A squared: +6 dB gives A ≈ 1.41 and a centre gain of about 2.
    const double A = std::pow (10.0, gainDb / 40.0);
    return { "peaking",
             [=] (double rate) { return BiquadDesign::peaking (f0, q, gainDb, rate); },
             f0,
             [=] (Complex s) { return (s * s + s * (A / q) + 1.0) / (s * s + s / (A * q) + 1.0); } };
}

Prototype lowShelfPrototype (float f0, float gainDb)
{
    const double A = std::pow (10.0, gainDb / 40.0);
    // k is the s coefficient shared by numerator and denominator. The prototype gives A squared at
    // s = 0, 1 as s grows without bound, and magnitude A (half the gain in dB) at s = j whatever k
    // is.
    const double k = std::sqrt (A) * shelfInvQ (A, BiquadDesign::shelfSlope);
    return { "low shelf",
             [=] (double rate) { return BiquadDesign::lowShelf (f0, BiquadDesign::shelfSlope, gainDb, rate); },
             f0,
             [=] (Complex s) { return A * (s * s + k * s + A) / (A * s * s + k * s + 1.0); } };
}

Prototype highShelfPrototype (float f0, float gainDb)
{
    const double A = std::pow (10.0, gainDb / 40.0);
    const double k = std::sqrt (A) * shelfInvQ (A, BiquadDesign::shelfSlope);
    // Mirror of the low shelf: 1 at s = 0 and A squared as s grows without bound, so the gain
    // lands on the high side.
    return { "high shelf",
             [=] (double rate) { return BiquadDesign::highShelf (f0, BiquadDesign::shelfSlope, gainDb, rate); },
             f0,
             [=] (Complex s) { return A * (A * s * s + k * s + 1.0) / (s * s + k * s + A); } };
}

Prototype bandPassPrototype (float f0, float q)
{
    // At s = j this is (j/q) / (j/q) = 1, a unity peak with zero phase, and it falls to zero at s
    // = 0 and at infinity.
    return { "band-pass",
             [=] (double rate) { return BiquadDesign::bandPass (f0, q, rate); },
             f0,
             [=] (Complex s) { return (s / (double) q) / (s * s + s / (double) q + 1.0); } };
}

std::vector<Prototype> programDesigns()
{
    // Eleven sections, and every loop over this list covers all of them at each rate.
    return { peakingPrototype (150.0f, 0.7f, 6.0f),
             peakingPrototype (115.0f, 1.5f, -3.0f),
             peakingPrototype (2500.0f, 0.7f, -4.25f),
             peakingPrototype (2500.0f, 0.7f, 2.55f),
             highShelfPrototype (2500.0f, -1.0f),
             highShelfPrototype (2500.0f, -4.0f),
             highShelfPrototype (8000.0f, 3.0f),
             lowShelfPrototype (200.0f, 4.5f),
             lowShelfPrototype (300.0f, -6.0f),
             bandPassPrototype (3000.0f, 1.0f),
             bandPassPrototype (1000.0f, 0.5f) };
}

// The conditions take the denominator with a0 at one, the same form the difference-equation test
// below uses.
bool polesInsideUnitCircle (const Biquad& section)
{
    // Jury conditions for 1 + a1 z^-1 + a2 z^-2.
    return std::abs (section.a2) < 1.0f && std::abs (section.a1) < 1.0f + section.a2;
}
}

TEST (BiquadDesigns, MatchTheirAnalogPrototypesInMagnitudeAndPhase)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        for (const auto& prototype : programDesigns())
        {
            const auto section = prototype.design (rate);
            // Dividing by tan(pi f0 / r) puts the prototype's frequency 1 on f0: for 2500 Hz at 48
            // kHz warp is tan(0.1636) ≈ 0.165.
            const double warp = std::tan (pi * prototype.f0 / rate);

            for (double ratio : { 0.1, 0.3, 0.7, 1.0, 1.4, 3.0, 6.0 })
            {
                const double hz = prototype.f0 * ratio;
                // tan grows without bound toward Nyquist, so points near it are skipped: the 8000
                // Hz shelf at ratio 3 is 24000 Hz, above 0.49 × 44100 = 21609, but it is kept at
                // 96 kHz.
                if (hz >= 0.49 * rate)
                    continue;

                SCOPED_TRACE (testing::Message() << prototype.name << " f0 " << prototype.f0
                                                 << " at " << hz << " Hz, rate " << rate);
                // The prototype is taken on the imaginary axis at the warped digital frequency.
                const auto expected = prototype.analog ({ 0.0, std::tan (pi * hz / rate) / warp });
                const auto actual = responseAt (section, hz, rate);
                // Single-precision coefficients shift low sections at high rates by about 0.01 dB.
                EXPECT_NEAR (decibels (actual), decibels (expected), 0.02);
                // Phase is compared in radians, and the analog and digital phases use the same
                // branch of std::arg.
                EXPECT_NEAR (std::arg (actual), std::arg (expected), 0.003);
            }
        }
    }
}

TEST (BiquadDesigns, HaveTheCookbookGainsAtDcCentreAndNyquist)
{
    const double rate = 48000.0;
    const double nyquist = 0.5 * rate;

    struct Case
    {
        const char* name;
        Biquad section;
        float f0;
        double dcDb, centreDb, nyquistDb;
    };

    // Bilinear maps DC to s = 0 and Nyquist to infinity, so those gains are exact, and a shelf's
    // f0 gain is half its gain in dB for any slope, 0.9 included.
    const Case cases[] = {
        { "peaking +6", BiquadDesign::peaking (150.0f, 0.7f, 6.0f, rate), 150.0f, 0.0, 6.0, 0.0 },
        { "peaking -3", BiquadDesign::peaking (115.0f, 1.5f, -3.0f, rate), 115.0f, 0.0, -3.0, 0.0 },
        { "low shelf +4", BiquadDesign::lowShelf (200.0f, 0.9f, 4.0f, rate), 200.0f, 4.0, 2.0, 0.0 },
        { "high shelf -4", BiquadDesign::highShelf (2500.0f, 0.9f, -4.0f, rate), 2500.0f, 0.0, -2.0, -4.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_NEAR (decibels (responseAt (c.section, 0.0, rate)), c.dcDb, 0.01);
        EXPECT_NEAR (decibels (responseAt (c.section, c.f0, rate)), c.centreDb, 0.01);
        EXPECT_NEAR (decibels (responseAt (c.section, nyquist, rate)), c.nyquistDb, 0.01);
    }

    // The peaking section's phase returns to zero at its centre.
    EXPECT_NEAR (std::arg (responseAt (cases[0].section, 150.0, rate)), 0.0, 1.0e-3);
}

TEST (BiquadDesigns, BandPassHasUnityPeakAndNoGainAtTheEnds)
{
    const double rate = 44100.0;
    const auto section = BiquadDesign::bandPass (3000.0f, 1.0f, rate);

    EXPECT_NEAR (std::abs (responseAt (section, 3000.0, rate)), 1.0, 1.0e-4);
    EXPECT_NEAR (std::arg (responseAt (section, 3000.0, rate)), 0.0, 1.0e-3);
    // DC and Nyquist map to the band-pass prototype's zeros, so only rounding is left.
    EXPECT_NEAR (std::abs (responseAt (section, 0.0, rate)), 0.0, 1.0e-6);
    EXPECT_NEAR (std::abs (responseAt (section, 0.5 * rate, rate)), 0.0, 1.0e-6);

    // A steady 3000 Hz sine comes out at the amplitude it went in with.
    BiquadState state;
    double inputEnergy = 0.0, outputEnergy = 0.0;
    for (int n = 0; n < 44100; ++n)
    {
        const auto x = (float) std::sin (2.0 * pi * 3000.0 * n / rate);
        const auto y = section.process (x, state);
        // The first 4410 samples (0.1 s) are left out so the start-up transient does not count,
        // and the energy ratio's square root is the RMS gain.
        if (n >= 4410)
        {
            inputEnergy += (double) x * x;
            outputEnergy += (double) y * y;
        }
    }
    EXPECT_NEAR (std::sqrt (outputEnergy / inputEnergy), 1.0, 1.0e-3);
}

TEST (BiquadDesigns, StayStableAcrossModuleRates)
{
    // At 4000 Hz several of the designs sit at or above Nyquist and are moved down, as the next
    // test checks, so those sections are stable too.
    const double rates[] = { 4000.0, 8000.0, 11025.0, 16000.0, 22050.0, 32000.0, 44100.0, 48000.0,
                             88200.0, 96000.0, 176400.0, 192000.0, 352800.0, 384000.0, 705600.0, 768000.0 };

    for (double rate : rates)
    {
        for (const auto& prototype : programDesigns())
        {
            SCOPED_TRACE (testing::Message() << prototype.name << " f0 " << prototype.f0 << " rate " << rate);
            const auto section = prototype.design (rate);
            EXPECT_TRUE (polesInsideUnitCircle (section));

            BiquadState state;
            // One impulse then 59999 zeros: a low section at 768 kHz has poles close to the unit
            // circle, and it must still decay below 1e-3 in that length.
            float y = section.process (1.0f, state);
            for (int n = 1; n < 60000; ++n)
                y = section.process (0.0f, state);
            EXPECT_LT (std::abs (y), 1.0e-3f);
        }
    }
}

TEST (BiquadDesigns, RequestsAtOrAboveNyquistAreDesignedAtFortyFivePercentOfTheRate)
{
    const double rate = 4000.0;
    const auto expectSame = [] (const Biquad& a, const Biquad& b)
    {
        EXPECT_EQ (a.b0, b.b0);
        EXPECT_EQ (a.b1, b.b1);
        EXPECT_EQ (a.b2, b.b2);
        EXPECT_EQ (a.a1, b.a1);
        EXPECT_EQ (a.a2, b.a2);
    };

    // At 4000 Hz, 45% of the rate is 1800 Hz and 2000 Hz is Nyquist itself, so both 2500 and 2000
    // must give the 1800 Hz coefficients bit for bit.
    expectSame (BiquadDesign::peaking (2500.0f, 0.7f, -4.0f, rate), BiquadDesign::peaking (1800.0f, 0.7f, -4.0f, rate));
    expectSame (BiquadDesign::peaking (2000.0f, 0.7f, -4.0f, rate), BiquadDesign::peaking (1800.0f, 0.7f, -4.0f, rate));
    expectSame (BiquadDesign::highShelf (2500.0f, 0.9f, -1.0f, rate), BiquadDesign::highShelf (1800.0f, 0.9f, -1.0f, rate));
    expectSame (BiquadDesign::lowShelf (3000.0f, 0.9f, 2.0f, rate), BiquadDesign::lowShelf (1800.0f, 0.9f, 2.0f, rate));
    expectSame (BiquadDesign::bandPass (2500.0f, 1.0f, rate), BiquadDesign::bandPass (1800.0f, 1.0f, rate));

    // Just below Nyquist the request is honoured: the peak sits where it was asked for.
    const auto nearNyquist = BiquadDesign::peaking (1960.0f, 0.7f, 6.0f, rate);
    // 1960 Hz lies above 1800 but below Nyquist, so it is not moved, and the +6 dB peak stays at
    // 1960.
    EXPECT_NEAR (decibels (responseAt (nearNyquist, 1960.0, rate)), 6.0, 0.01);
}

TEST (BiquadDesigns, NonPositiveRateGivesTheIdentitySection)
{
    // Both a zero and a negative rate must give b0 = a0 = 1 with every other coefficient zero.
    for (double rate : { 0.0, -48000.0 })
    {
        for (const auto& section : { BiquadDesign::peaking (1000.0f, 0.7f, 6.0f, rate),
                                     BiquadDesign::lowShelf (1000.0f, 0.9f, 6.0f, rate),
                                     BiquadDesign::highShelf (1000.0f, 0.9f, 6.0f, rate),
                                     BiquadDesign::bandPass (1000.0f, 1.0f, rate) })
        {
            EXPECT_EQ (section.b0, 1.0f);
            EXPECT_EQ (section.b1, 0.0f);
            EXPECT_EQ (section.b2, 0.0f);
            EXPECT_EQ (section.a0, 1.0f);
            EXPECT_EQ (section.a1, 0.0f);
            EXPECT_EQ (section.a2, 0.0f);
        }
    }
}

TEST (BiquadSection, IdentityPassesInputExactlyAndKeepsItsStatesAtZero)
{
    const Biquad identity;
    BiquadState state;

    // Exact equality plus zero states after 1000 noise samples show the identity section carries
    // nothing over between calls.
    for (float x : noise (1000, 1.0f, 17))
        ASSERT_EQ (identity.process (x, state), x);

    EXPECT_EQ (state.z1, 0.0f);
    EXPECT_EQ (state.z2, 0.0f);
}

TEST (BiquadSection, ZeroDecibelPeakingIsAnIdentityUpToRounding)
{
    // With A = 1 the numerator equals the denominator, so the output differs from the input only
    // by float rounding.
    const auto section = BiquadDesign::peaking (1000.0f, 0.7f, 0.0f, 44100.0);
    BiquadState state;

    for (float x : noise (10000, 1.0f, 17))
        ASSERT_NEAR (section.process (x, state), x, 1.0e-5f);
}

TEST (BiquadSection, RecursionMatchesTheDifferenceEquation)
{
    const auto section = BiquadDesign::peaking (2500.0f, 0.7f, 6.0f, 44100.0);
    BiquadState state;
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;

    for (float x : noise (5000, 1.0f, 17))
    {
        // The reference feeds back its own double result, not the float output, so the 1e-5 bound
        // also limits drift over 5000 samples.
        const double expected = section.b0 * (double) x + section.b1 * x1 + section.b2 * x2
                                - section.a1 * y1 - section.a2 * y2;
        ASSERT_NEAR (section.process (x, state), expected, 1.0e-5);
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = expected;
    }
}

TEST (OnePoleForms, CoefficientsMatchTheirDefinitions)
{
    // 0.05 s at 44100 Hz is 2205 samples, so the coefficient is exp(-1/2205) per sample, and
    // cutoffCoeff is the fraction 1 - exp(-2 pi fc / r).
    EXPECT_FLOAT_EQ (OnePole::timeConstantCoeff (0.05f, 44100.0f), (float) std::exp (-1.0 / 2205.0));
    EXPECT_FLOAT_EQ (OnePole::cutoffCoeff (500.0f, 44100.0f), (float) (1.0 - std::exp (-2.0 * pi * 500.0 / 44100.0)));
}

TEST (OnePoleForms, StepsSettleWithTheirTimeConstants)
{
    for (float rate : { 44100.0f, 96000.0f })
    {
        const float k = OnePole::timeConstantCoeff (0.01f, rate);
        float y = 0.0f;
        // 0.01 s is 441 samples at 44.1 kHz, and 441 steps of the coefficient exp(-1/441) leave
        // e^-1 of the gap, so y reaches 1 - e^-1 ≈ 0.632.
        for (int n = 0; n < (int) std::lround (0.01f * rate); ++n)
            OnePole::step (y, 1.0f, k);

        EXPECT_NEAR (y, 1.0f - std::exp (-1.0f), 1.0e-3f);
    }

    const float a = OnePole::cutoffCoeff (100.0f, 48000.0f);
    float y = 0.0f;
    for (int n = 0; n < 480; ++n)
        OnePole::cutoffStep (y, 1.0f, a);

    // A 100 Hz cutoff has a time constant of 1 / (2*pi*100) s, so 480 samples at 48 kHz are 2*pi of them.
    EXPECT_NEAR (y, 1.0f - std::exp (-2.0f * 3.14159265f), 1.0e-4f);
}
