#pragma once

#include "EngineTestUtils.h"

#include <cmath>

// Steady sines through the whole processor, read back as a magnitude at their own frequency.
namespace SineProbe
{
constexpr double pi = juce::MathConstants<double>::pi;

// A host sample rate and an oversampling mode, the two things a case of these tests varies.
struct RateAndMode
{
    double rate;
    int mode;
};

inline std::ostream& operator<< (std::ostream& stream, const RateAndMode& c)
{
    return stream << c.rate << " Hz, mode " << c.mode;
}

inline juce::AudioBuffer<float> sine (int numChannels, int numSamples, double hz, double rate, float amplitude)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (c, i, (float) (amplitude * std::sin (2.0 * pi * hz * i / rate)));
    return buffer;
}

// The magnitude of one channel's component at hz over the last `length` samples (a single
// bin of a Fourier transform; the length should hold whole cycles or many of them).
inline double magnitudeAt (const juce::AudioBuffer<float>& buffer, int channel, double hz, double rate, int length)
{
    double re = 0.0, im = 0.0;
    const auto start = buffer.getNumSamples() - length;
    for (int i = start; i < buffer.getNumSamples(); ++i)
    {
        const auto phase = 2.0 * pi * hz * i / rate;
        re += buffer.getSample (channel, i) * std::cos (phase);
        im += buffer.getSample (channel, i) * std::sin (phase);
    }
    return 2.0 * std::sqrt (re * re + im * im) / length;
}

inline double decibels (double gain)
{
    return 20.0 * std::log10 (gain);
}
}
