#pragma once

#include "BufferChecks.h"
#include "PluginProcessor.h"
#include "Processing.h"
#include "SignalSources.h"
#include "StageSettings.h"

#include <gtest/gtest.h>

namespace EngineTest
{
using namespace TestSupport;

// The fixed output DC blocker, applied to a whole signal.
inline void dcBlock (juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        float lastIn = 0.0f, lastOut = 0.0f;
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto x = buffer.getSample (c, i);
            lastOut = x - lastIn + 0.995f * lastOut;
            lastIn = x;
            buffer.setSample (c, i, lastOut);
        }
    }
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
