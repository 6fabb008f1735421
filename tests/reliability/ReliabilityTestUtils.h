#pragma once

#include "PluginProcessor.h"
#include "ParameterLayout.h"

#include <cmath>

namespace ReliabilityTest
{
// For material within full scale, the gains, the transient boost, the shelves and peaks, the
// level match and the gain matching together stay far below this (about 10 at the most
// extreme settings); an unstable recursion does not.
constexpr float outputBound = 64.0f;

enum class Extreme
{
    minimum,
    maximum
};

inline const char* nameOf (Extreme extreme)
{
    return extreme == Extreme::minimum ? "minimum" : "maximum";
}

// Every parameter but the oversampling choice at one end of its range.
inline void setEveryParameterTo (NorvaneProcessor& processor, Extreme extreme)
{
    for (auto* parameter : processor.getParameters())
        if (dynamic_cast<juce::RangedAudioParameter&> (*parameter).paramID != ParameterLayout::IDs::oversampling)
            parameter->setValueNotifyingHost (extreme == Extreme::maximum ? 1.0f : 0.0f);
}

// Every parameter but the oversampling choice to a random point of its range.
inline void automateEveryParameter (NorvaneProcessor& processor, juce::Random& random)
{
    for (auto* parameter : processor.getParameters())
        if (dynamic_cast<juce::RangedAudioParameter&> (*parameter).paramID != ParameterLayout::IDs::oversampling)
            parameter->setValueNotifyingHost (random.nextFloat());
}

inline void setOversampling (NorvaneProcessor& processor, int mode)
{
    chooseOversampling (processor, mode);
}

inline bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (c, i)))
                return false;

    return true;
}

inline float peakOf (const juce::AudioBuffer<float>& buffer, int start = 0)
{
    float peak = 0.0f;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = start; i < buffer.getNumSamples(); ++i)
            peak = juce::jmax (peak, std::abs (buffer.getSample (c, i)));
    return peak;
}

// Endless, deterministic program-like material, block by block: a bass line and chords
// whose notes change every half second, noise, drum-like hits with sharp attacks, level
// moves between about -40 dBFS and full scale, and now and then a stretch of silence. The
// two channels differ. Every sample lies within [-1, 1].
class ProgramMaterial
{
public:
    ProgramMaterial (double sampleRateToUse, juce::int64 seed) : sampleRate (sampleRateToUse), random (seed) {}

    void fill (juce::AudioBuffer<float>& buffer)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            if (samplesToNextNote-- <= 0)
                startNextNote();

            const auto hit = hitLevel * (random.nextFloat() * 2.0f - 1.0f);
            hitLevel *= hitDecay;

            for (int c = 0; c < buffer.getNumChannels(); ++c)
            {
                auto& phases = notePhases[(size_t) (c & 1)];
                float tone = 0.0f;

                for (size_t n = 0; n < phases.size(); ++n)
                {
                    phases[n] += noteIncrements[n] * (1.0 + 0.002 * c);
                    if (phases[n] > juce::MathConstants<double>::twoPi)
                        phases[n] -= juce::MathConstants<double>::twoPi;

                    tone += noteGains[n] * (float) std::sin (phases[n]);
                }

                const auto noise = 0.05f * (random.nextFloat() * 2.0f - 1.0f);
                const auto sample = level * (0.55f * tone + noise) + (c == 0 ? hit : 0.8f * hit);
                buffer.setSample (c, i, juce::jlimit (-1.0f, 1.0f, sample));
            }
        }
    }

private:
    void startNextNote()
    {
        samplesToNextNote = (int) (0.5 * sampleRate);
        const auto root = 55.0 * std::pow (2.0, random.nextInt (24) / 12.0);
        const double ratios[] { 1.0, 2.0, 2.5198, 2.9966 };

        for (size_t n = 0; n < noteIncrements.size(); ++n)
        {
            noteIncrements[n] = juce::MathConstants<double>::twoPi * juce::jmin (root * ratios[n] * (n == 0 ? 1 : 4), 0.45 * sampleRate) / sampleRate;
            noteGains[n] = n == 0 ? 0.5f : 0.5f * random.nextFloat() / 3.0f;
        }

        const auto silent = random.nextInt (20) == 0;
        level = silent ? 0.0f : std::pow (10.0f, -2.0f * random.nextFloat());
        hitLevel = random.nextBool() ? 0.9f * level + 0.1f : 0.0f;
        hitDecay = (float) std::exp (-1.0 / (0.03 * sampleRate));
    }

    double sampleRate;
    juce::Random random;
    int samplesToNextNote = 0;
    std::array<double, 4> noteIncrements {};
    std::array<float, 4> noteGains {};
    std::array<std::array<double, 4>, 2> notePhases {};
    float level = 0.0f;
    float hitLevel = 0.0f;
    float hitDecay = 0.0f;
};

inline juce::AudioBuffer<float> programMaterial (int numChannels, int numSamples, double sampleRate, juce::int64 seed = 7)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    ProgramMaterial material (sampleRate, seed);
    material.fill (buffer);
    return buffer;
}
}
