#pragma once

#include "BufferChecks.h"
#include "settings/ParameterLayout.h"
#include "processor/PluginProcessor.h"
#include "Processing.h"
#include "SignalSources.h"

namespace ReliabilityTest
{
using namespace TestSupport;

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
}
