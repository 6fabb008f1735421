/*
 * Blends the channels in place toward or away from another signal, one step per sample; position
 * lives in the caller, so a fade carries over from block to block.
 */
#include "Crossfade.h"

#include <juce_audio_basics/juce_audio_basics.h>

void crossfadeToward (float& position, float step, bool towardOther, float* const* channels, const float* const* other,
                      int numChannels, int numSamples) noexcept
{
    if (! towardOther && position <= 0.0f)
        return;

    if (towardOther && position >= 1.0f)
    {
        for (int c = 0; c < numChannels; ++c)
            juce::FloatVectorOperations::copy (channels[c], other[c], numSamples);

        return;
    }

    const auto signedStep = towardOther ? step : -step;

    for (int i = 0; i < numSamples; ++i)
    {
        // Position moves before each sample is blended, so with step 0.25 from 0 the first four
        // samples take 0.25, 0.5, 0.75 and 1 of the other.
        position = juce::jlimit (0.0f, 1.0f, position + signedStep);

        for (int c = 0; c < numChannels; ++c)
            channels[c][i] = channels[c][i] * (1.0f - position) + other[c][i] * position;
    }
}
