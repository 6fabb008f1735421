#pragma once

#include <cmath>
#include <complex>
#include <utility>
#include <vector>

// What a steady tone through the processing comes out with beside itself: the energy from 20 Hz
// to 20 kHz that is neither the tone nor one of its harmonics, against the whole output. That is
// the rounding noise of the filters and what distortion folds back (aliases).
namespace ToneSpectrum
{
// A Kaiser window whose side lobes sit near -190 dB, far below what is measured; its main lobe
// spans about 6.5 bins to either side of a component.
constexpr double kaiserBeta = 20.0;
constexpr int componentHalfWidthBins = 12;

using Complex = std::complex<double>;

// In-place radix-2 FFT in double precision, so the analysis adds no noise of its own.
inline void fft (std::vector<Complex>& data)
{
    const auto n = data.size();
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        auto bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap (data[i], data[j]);
    }

    for (size_t length = 2; length <= n; length <<= 1)
    {
        const auto step = std::polar (1.0, -2.0 * M_PI / (double) length);
        for (size_t start = 0; start < n; start += length)
        {
            Complex w = 1.0;
            for (size_t k = 0; k < length / 2; ++k, w *= step)
            {
                const auto even = data[start + k];
                const auto odd = data[start + k + length / 2] * w;
                data[start + k] = even + odd;
                data[start + k + length / 2] = even - odd;
            }
        }
    }
}

inline double besselI0 (double x)
{
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 200 && term > 1e-20 * sum; ++k)
    {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
    }
    return sum;
}

inline bool isToneOrHarmonic (double binHz, double binWidthHz, double toneHz)
{
    const auto harmonic = std::round (binHz / toneHz);
    return harmonic >= 1.0 && std::abs (binHz - harmonic * toneHz) <= componentHalfWidthBins * binWidthHz;
}

// The energy beside the tone in `length` samples (a power of two) of `output`, in dB.
inline double besideTheToneDb (const float* output, int length, double rate, double toneHz)
{
    std::vector<Complex> spectrum ((size_t) length);
    const auto denominator = besselI0 (kaiserBeta);
    for (int n = 0; n < length; ++n)
    {
        const auto position = 2.0 * n / (length - 1) - 1.0;
        const auto window = besselI0 (kaiserBeta * std::sqrt (1.0 - position * position)) / denominator;
        spectrum[(size_t) n] = window * (double) output[n];
    }
    fft (spectrum);

    const auto binWidthHz = rate / length;
    double total = 0.0, beside = 0.0;
    for (int bin = 0; bin <= length / 2; ++bin)
    {
        const auto energy = std::norm (spectrum[(size_t) bin]);
        total += energy;
        const auto hz = bin * binWidthHz;
        if (hz >= 20.0 && hz <= 20000.0 && ! isToneOrHarmonic (hz, binWidthHz, toneHz))
            beside += energy;
    }
    return 10.0 * std::log10 (beside / total);
}
} // namespace ToneSpectrum
