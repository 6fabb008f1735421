#include "dsp/CleanSaturation.h"
#include "engine/HalfBandOversampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

// The clean saturation alone, against the mathematics it stands for.
namespace
{
double curve (double u)
{
    return std::tanh ((u < 0.0 ? 0.85 : 1.15) * u);
}

// The mean of the curve between two inputs, by Gauss-Legendre quadrature on each side of zero,
// where the curve bends.
double meanOfCurve (double u0, double u1)
{
    if (u0 == u1)
        return curve (u0);

    constexpr double nodes[] { -0.9061798459386640, -0.5384693101056831, 0.0, 0.5384693101056831, 0.9061798459386640 };
    constexpr double weights[] { 0.2369268850561891, 0.4786286704993665, 0.5688888888888889, 0.4786286704993665, 0.2369268850561891 };
    constexpr int pieces = 400;

    const auto integral = [&] (double from, double to)
    {
        double sum = 0.0;
        const auto width = (to - from) / pieces;
        for (int p = 0; p < pieces; ++p)
            for (size_t k = 0; k < std::size (nodes); ++k)
                sum += weights[k] * curve (from + width * (p + 0.5 + 0.5 * nodes[k])) * 0.5 * width;
        return sum;
    };

    const auto whole = u0 * u1 < 0.0 ? integral (u0, 0.0) + integral (0.0, u1) : integral (u0, u1);
    return whole / (u1 - u0);
}

CleanSaturation atTheStageRate()
{
    CleanSaturation saturation;
    prepare (saturation, 1, HalfBandStage {}, 0.0);
    return saturation;
}
}

// At the stage's rate each output is the input itself plus the bend's mean over the straight line
// from the input before, the bend being the curve less the input: steps small and large, across
// zero, repeated inputs and inputs far into the flat.
TEST (CleanSaturation, EachOutputIsTheCurvesMeanSinceTheInputBefore)
{
    std::mt19937 random (7);
    std::vector<float> inputs { 0.0f, 0.3f, 0.3f, 0.3000001f, -0.2f, 0.05f, -0.05f, 12.0f, -12.0f, 11.9f, 1.0e-7f, -1.0e-7f };
    std::uniform_real_distribution<float> wide (-4.0f, 4.0f), narrow (-0.01f, 0.01f);
    for (int i = 0; i < 300; ++i)
        inputs.push_back (i % 3 == 0 ? wide (random) : inputs.back() + narrow (random));

    auto saturation = atTheStageRate();
    auto outputs = inputs;
    auto copy = inputs;
    saturate (saturation, outputs.data(), copy.data(), (int) outputs.size());

    for (size_t i = 0; i < inputs.size(); ++i)
    {
        const auto before = i == 0 ? 0.0 : (double) inputs[i - 1];
        const auto meanOfBend = meanOfCurve (before, inputs[i]) - 0.5 * (before + inputs[i]);
        EXPECT_NEAR (outputs[i], inputs[i] + meanOfBend, 1.0e-6) << "input " << i << ": " << before << " to " << inputs[i];
        EXPECT_EQ (outputs[i], copy[i]) << "both channels alike";
    }
}

// Twice the stage's rate: a held input comes out as the curve of it once the filters have settled,
// so the straight part and the bend add up to the curve; one buffer for both channels (mono) gives
// what two equal ones give.
TEST (CleanSaturation, AHeldInputSettlesOnTheCurveAtTwiceTheRate)
{
    HalfBandStage filters;
    const auto filtersLatency = designHostRateStage (filters);

    for (const auto level : { -3.0f, -0.4f, 0.02f, 0.7f, 5.0f })
    {
        CleanSaturation mono, stereo;
        prepare (mono, 2, filters, filtersLatency);
        prepare (stereo, 2, filters, filtersLatency);

        std::vector<float> left (2000, level), right (2000, level), both (2000, level);
        saturate (stereo, left.data(), right.data(), (int) left.size());
        saturate (mono, both.data(), both.data(), (int) both.size());

        EXPECT_NEAR (left.back(), curve (level), 2.0e-6) << level;
        EXPECT_EQ (left, right);
        EXPECT_EQ (left, both);
    }
}

// The delay the straight part waits is whole, small and within the delay's room.
TEST (CleanSaturation, DelaysByAFewWholeSamples)
{
    HalfBandStage filters;
    const auto filtersLatency = designHostRateStage (filters);

    EXPECT_EQ (cleanSaturationDelay (1, filtersLatency), 0);
    const auto doubled = cleanSaturationDelay (2, filtersLatency);
    EXPECT_GE (doubled, (filtersLatency + 0.5) / 2.0);
    EXPECT_LT (doubled, (filtersLatency + 0.5) / 2.0 + 1.0);
    EXPECT_LT (doubled, ShortDelay::capacity);
}
