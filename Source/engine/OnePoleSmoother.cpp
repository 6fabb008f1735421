/*
 * Scales every channel by a gain smoothed in decibels: a settled smoother applies one gain to the
 * whole block; otherwise the smoother steps once per sample, and each step's gain multiplies that
 * sample in all channels.
 */
#include "OnePoleSmoother.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace
{
float gainAboveFloor (float decibels) noexcept
{
    return decibels > -100.0f ? decibelsToGain (decibels) : 0.0f;
}
}

void applySmoothedGain (OnePoleSmoother& decibels, float* const* channels, int numChannels, int numSamples) noexcept
{
    if (isSettled (decibels))
    {
        const auto gain = gainAboveFloor (decibels.current);

        for (int c = 0; c < numChannels; ++c)
            juce::FloatVectorOperations::multiply (channels[c], gain, numSamples);

        return;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        OnePole::step (decibels.current, decibels.target, decibels.coeff);
        const auto gain = gainAboveFloor (decibels.current);

        for (int c = 0; c < numChannels; ++c)
            channels[c][i] *= gain;
    }
}
