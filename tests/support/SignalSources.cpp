/*
 * Builds the deterministic test signals: a fixed-seed mix of three sines and noise, the beat
 * material copied into a JUCE buffer, a seeded song generator, and steady sines that continue
 * across blocks. SongMaterial::fill keeps per-sample state between calls and calls startNextNote
 * whenever its countdown runs out. As a result, filling one long buffer or several short ones in a
 * row gives the same stream.
 */
#include "SignalSources.h"
#include "BeatMaterial.h"

#include <cmath>

namespace TestSupport
{
juce::AudioBuffer<float> testSignal (int numChannels, int numSamples, double sampleRate, float amplitude)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    // Seed 1234 repeats the noise from run to run. The channels draw from one sequence in turn, so
    // their noise differs.
    juce::Random random (1234);

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
        {
            const auto t = (double) i / sampleRate;
            const auto tone = std::sin (2.0 * juce::MathConstants<double>::pi * (110.0 + 40.0 * c) * t)
                              + 0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 1375.0 * t)
                              + 0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * 5100.0 * t);
            const auto noise = random.nextFloat() * 2.0f - 1.0f;
            buffer.setSample (c, i, amplitude * (0.5f * (float) tone + 0.2f * noise));
        }

    return buffer;
}

juce::AudioBuffer<float> beatMaterial (int numChannels, int numSamples, double sampleRate, double targetRms)
{
    const auto channels = BeatMaterial::generate (numChannels, numSamples, sampleRate, targetRms);
    juce::AudioBuffer<float> buffer (numChannels, numSamples);

    for (int c = 0; c < numChannels; ++c)
        buffer.copyFrom (c, 0, channels[(size_t) c].data(), numSamples);

    return buffer;
}

SongMaterial::SongMaterial (double sampleRateToUse, juce::int64 seed) : sampleRate (sampleRateToUse), random (seed) {}

void SongMaterial::fill (juce::AudioBuffer<float>& buffer)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        // The countdown starts at 0, so the first sample already starts a note. Because of the
        // post-decrement, each note then lasts 0.5 * sampleRate + 1 samples, for example 22051 at
        // 44100 Hz.
        if (samplesToNextNote-- <= 0)
            startNextNote();

        const auto hit = hitLevel * (random.nextFloat() * 2.0f - 1.0f);
        hitLevel *= hitDecay;

        for (int c = 0; c < buffer.getNumChannels(); ++c)
        {
            // In stereo each channel keeps its own phases, and the right one advances 0.2 percent
            // faster, so the two channels differ.
            auto& phases = notePhases[(size_t) (c & 1)];
            float tone = 0.0f;

            for (size_t n = 0; n < phases.size(); ++n)
            {
                phases[n] += noteIncrements[n] * (1.0 + 0.002 * c);
                // One subtraction is enough because every increment is capped below one turn.
                if (phases[n] > juce::MathConstants<double>::twoPi)
                    phases[n] -= juce::MathConstants<double>::twoPi;

                tone += noteGains[n] * (float) std::sin (phases[n]);
            }

            const auto noise = 0.05f * (random.nextFloat() * 2.0f - 1.0f);
            const auto sample = level * (0.55f * tone + noise) + (c == 0 ? hit : 0.8f * hit);
            // The clamp keeps every sample within [-1, 1], since a loud note plus a hit can go
            // beyond it.
            buffer.setSample (c, i, juce::jlimit (-1.0f, 1.0f, sample));
        }
    }
}

void SongMaterial::startNextNote()
{
    samplesToNextNote = (int) (0.5 * sampleRate);
    // The root is 55 Hz raised by 0 to 23 semitones, so it lies between 55 Hz and about 207 Hz.
    const auto root = 55.0 * std::pow (2.0, random.nextInt (24) / 12.0);
    const double ratios[] { 1.0, 2.0, 2.5198, 2.9966 };

    for (size_t n = 0; n < noteIncrements.size(); ++n)
    {
        // The root stays as it is, while the three chord tones sit two octaves up, and every
        // frequency is capped at 0.45 of the rate to stay below Nyquist. For example, a 200 Hz
        // root at 8000 Hz gives 200 * 2.9966 * 4 ≈ 2397 Hz, under the 3600 Hz cap.
        noteIncrements[n] = juce::MathConstants<double>::twoPi * juce::jmin (root * ratios[n] * (n == 0 ? 1 : 4), 0.45 * sampleRate) / sampleRate;
        // The root has gain 0.5, and each chord tone at most about 0.167.
        noteGains[n] = n == 0 ? 0.5f : 0.5f * random.nextFloat() / 3.0f;
    }

    const auto silent = random.nextInt (20) == 0;
    // About one note in twenty is silent. Otherwise the level is 10 raised to a power between 0
    // and -2, so it lies between 0.01 and 1.
    level = silent ? 0.0f : std::pow (10.0f, -2.0f * random.nextFloat());
    // On average half the notes start with a hit of 0.9 * level + 0.1, so even a silent note can
    // carry a hit of 0.1.
    hitLevel = random.nextBool() ? 0.9f * level + 0.1f : 0.0f;
    // The hit falls by a factor of e in 30 ms, which is 1323 samples at 44100 Hz.
    hitDecay = (float) std::exp (-1.0 / (0.03 * sampleRate));
}

juce::AudioBuffer<float> songMaterial (int numChannels, int numSamples, double sampleRate, juce::int64 seed)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    SongMaterial material (sampleRate, seed);
    material.fill (buffer);
    return buffer;
}

void fillWithSines (juce::AudioBuffer<float>& block, int firstSample)
{
    for (int c = 0; c < block.getNumChannels(); ++c)
        for (int i = 0; i < block.getNumSamples(); ++i)
            block.setSample (c, i, 0.5f * std::sin (0.05f * (float) (firstSample + i) * (1.0f + 0.3f * (float) c)));
}
}
