#pragma once

#include "PluginProcessor.h"

#include <gtest/gtest.h>

namespace EngineTest
{
inline void setParameter (NorvaneProcessor& processor, const juce::String& id, float plainValue)
{
    auto* parameter = processor.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

inline void useMono (NorvaneProcessor& processor)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::mono());
    layout.outputBuses.add (juce::AudioChannelSet::mono());
    processor.setBusesLayout (layout);
}

// Deterministic program-like material: a few partials plus noise, different per channel.
// Every stage away from neutral, so that each one shapes the sound and runs its state.
inline void engageEveryStage (NorvaneProcessor& processor)
{
    setParameter (processor, "warmth", 60.0f);
    setParameter (processor, "character", 30.0f);
    setParameter (processor, "transientSoftness", 40.0f);
    setParameter (processor, "attackSmooth", 20.0f);
    setParameter (processor, "spectralTilt", -25.0f);
    setParameter (processor, "presence", 3.0f);
    setParameter (processor, "cohesion", 50.0f);
    setParameter (processor, "stereoFocus", 35.0f);
}

inline juce::AudioBuffer<float> testSignal (int numChannels, int numSamples, double sampleRate, float amplitude = 0.3f)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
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

// Processes a copy of the signal in blocks of the given size and returns the output.
inline juce::AudioBuffer<float> processInBlocks (NorvaneProcessor& processor, const juce::AudioBuffer<float>& input, int blockSize)
{
    juce::AudioBuffer<float> output (input);
    juce::MidiBuffer midi;

    for (int start = 0; start < output.getNumSamples(); start += blockSize)
    {
        const auto length = juce::jmin (blockSize, output.getNumSamples() - start);
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), output.getNumChannels(), start, length);
        processor.processBlock (block, midi);
    }

    return output;
}

inline float maxDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int channelA = -1, int channelB = -1)
{
    float worst = 0.0f;
    const auto firstA = channelA < 0 ? 0 : channelA;
    const auto count = channelA < 0 ? a.getNumChannels() : 1;

    for (int k = 0; k < count; ++k)
        for (int i = 0; i < a.getNumSamples(); ++i)
        {
            const auto ca = firstA + k;
            const auto cb = channelB < 0 ? ca : channelB;
            worst = juce::jmax (worst, std::abs (a.getSample (ca, i) - b.getSample (cb, i)));
        }

    return worst;
}

// The output DC blocker with its pole at 44.1 kHz, applied to a whole signal.
inline void dcBlock (juce::AudioBuffer<float>& buffer)
{
    DcBlocker blocker;
    applyDcBlocker (blocker, buffer.getArrayOfWritePointers(), buffer.getNumChannels(), buffer.getNumSamples());
}

inline juce::AudioBuffer<float> delayed (const juce::AudioBuffer<float>& input, int samples)
{
    juce::AudioBuffer<float> output (input.getNumChannels(), input.getNumSamples());
    output.clear();
    for (int c = 0; c < input.getNumChannels(); ++c)
        if (samples < input.getNumSamples())
            output.copyFrom (c, samples, input, c, 0, input.getNumSamples() - samples);
    return output;
}
}
