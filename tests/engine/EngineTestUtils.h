/*
 * Helpers shared by the engine tests: a DC blocker run over a whole buffer from a fresh state, and
 * a delay that shifts every channel later, zero-filling the start.
 */
#pragma once

#include "BufferChecks.h"
#include "processor/PluginProcessor.h"
#include "Processing.h"
#include "SignalSources.h"
#include "StageSettings.h"

#include <gtest/gtest.h>

namespace EngineTest
{
using namespace TestSupport;

// The output DC blocker, its corner at 10 Hz at this rate, applied to a whole signal.
inline void dcBlock (juce::AudioBuffer<float>& buffer, double rate)
{
    DcBlocker blocker;
    // At 48 kHz the pole is 1 − 2π·10/48000 ≈ 0.99869.
    blocker.pole = (float) (1.0 - 2.0 * juce::MathConstants<double>::pi * 10.0 / rate);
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
