#pragma once

#include "dsp/Biquad.h"

#include <cmath>
#include <complex>

namespace FilterResponse
{
constexpr double pi = 3.14159265358979323846;

// H(e^jw) of a section at a frequency, evaluated in double precision from its coefficients.
inline std::complex<double> responseAt (const Biquad& section, double hz, double rate)
{
    const auto zInv = std::polar (1.0, -2.0 * pi * hz / rate);
    const std::complex<double> numerator = (double) section.b0 + zInv * ((double) section.b1 + zInv * (double) section.b2);
    const std::complex<double> denominator = 1.0 + zInv * ((double) section.a1 + zInv * (double) section.a2);
    return numerator / denominator;
}

// Amplitude and phase of one frequency in a signal, by correlation over whole periods.
inline std::complex<double> componentAt (const float* samples, int count, double hz, double rate)
{
    std::complex<double> sum;
    for (int n = 0; n < count; ++n)
        sum += (double) samples[n] * std::polar (1.0, -2.0 * pi * hz * n / rate);
    return 2.0 * sum / (double) count;
}
}
