#pragma once

#include "dsp/Biquad.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>

// Helpers that compare a stage's output with the steady-state answer of a linear response.
namespace SteadyStateProbe
{
    using Response = std::complex<double>;

    constexpr double pi = 3.14159265358979323846;

    inline Response unitDelayAt (double hz, double rate)
    {
        return std::polar (1.0, -2.0 * pi * hz / rate);
    }

    // Closed-form response of a section (its b and a coefficients) at a frequency.
    inline Response responseOf (const Biquad& section, double hz, double rate)
    {
        const auto z1 = unitDelayAt (hz, rate);
        const auto z2 = z1 * z1;
        return ((double) section.b0 + (double) section.b1 * z1 + (double) section.b2 * z2)
               / (1.0 + (double) section.a1 * z1 + (double) section.a2 * z2);
    }

    // Closed-form response of the cutoff-form one-pole low-pass y += a * (x - y).
    inline Response onePoleLowPass (double a, double hz, double rate)
    {
        return a / (1.0 - (1.0 - a) * unitDelayAt (hz, rate));
    }

    inline double decibels (double gain)
    {
        return 20.0 * std::log10 (gain);
    }

    inline float sineSample (double amplitude, double hz, double rate, int n)
    {
        return (float) (amplitude * std::sin (2.0 * pi * hz * n / rate));
    }

    // Feeds a sine through process() and returns the largest difference, after settleSamples,
    // between each output sample and the steady-state answer amplitude * |H| * sin (wn + arg H).
    inline double maxSteadyStateError (const std::function<float (float)>& process, double amplitude,
                                       double hz, double rate, Response expected,
                                       int settleSamples, int checkSamples)
    {
        double worst = 0.0;
        for (int n = 0; n < settleSamples + checkSamples; ++n)
        {
            const float y = process (sineSample (amplitude, hz, rate, n));
            if (n < settleSamples)
                continue;

            const double ideal = amplitude * std::abs (expected) * std::sin (2.0 * pi * hz * n / rate + std::arg (expected));
            worst = std::max (worst, std::abs ((double) y - ideal));
        }
        return worst;
    }
}
