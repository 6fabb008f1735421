#pragma once

#include "FilterResponse.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <random>
#include <vector>

// Helpers that compare a stage's output with the steady-state answer of a linear response.
namespace SteadyStateProbe
{
    using Response = std::complex<double>;

    using FilterResponse::pi;
    using FilterResponse::responseAt;

    inline Response unitDelayAt (double hz, double rate)
    {
        return std::polar (1.0, -2.0 * pi * hz / rate);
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

    // Time constant in seconds of a one-pole coefficient y = c * y + (1 - c) * x.
    inline double timeConstantOf (float coeff, double rate)
    {
        return -1.0 / (rate * std::log ((double) coeff));
    }

    // Repeatable uniform white noise between -amplitude and +amplitude.
    inline std::vector<float> noise (int numSamples, float amplitude, unsigned seed)
    {
        std::mt19937 generator (seed);
        std::uniform_real_distribution<float> distribution (-amplitude, amplitude);
        std::vector<float> samples ((size_t) numSamples);
        for (auto& s : samples)
            s = distribution (generator);
        return samples;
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
