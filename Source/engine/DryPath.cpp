/*
 * Holds the dry block, delays it through a ring so it meets the processed signal, and blends it in
 * by the smoothed mix. keepDry copies the block. alignKeptDry, or alignUpsampledDry for an
 * up-sampled block, pushes it into the ring and reads the delayed span into aligned. mixInto reads
 * aligned, so one of the align calls must come before it on each block, with the same sample
 * count.
 */
#include "DryPath.h"
#include "DelayRing.h"

namespace
{
// A repeated prepare with unchanged sizes leaves the buffers as they are.
void setSizeIfDifferent (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples)
{
    if (buffer.getNumChannels() != numChannels || buffer.getNumSamples() != numSamples)
        buffer.setSize (numChannels, numSamples);
}
}

void prepare (DryPath& dry, int numChannels, int blockSize, int oversampledBlockSize, int ringLength)
{
    setSizeIfDifferent (dry.dryBuffer, numChannels, blockSize);
    setSizeIfDifferent (dry.dryDelayBuffer, numChannels, ringLength);
    setSizeIfDifferent (dry.aligned, numChannels, oversampledBlockSize);
}

void start (DryPath& dry, int latency) noexcept
{
    dry.dryDelaySamples = latency;
    // Clearing the ring makes the first latency samples of dry signal silent, instead of leftovers
    // from the previous mode.
    dry.dryDelayBuffer.clear();
    dry.dryDelayWritePos = 0;
}

void keepDry (DryPath& dry, const float* const* channels, int numChannels, int numSamples) noexcept
{
    for (int c = 0; c < numChannels; ++c)
        dry.dryBuffer.copyFrom (c, 0, channels[c], numSamples);
}

void alignKeptDry (DryPath& dry, int delay, int numChannels, int numSamples) noexcept
{
    alignUpsampledDry (dry, dry.dryBuffer.getArrayOfReadPointers(), delay, numChannels, numSamples);
}

void alignUpsampledDry (DryPath& dry, const float* const* upsampled, int delay, int numChannels, int numSamples) noexcept
{
    pushToRing (dry.dryDelayBuffer, dry.dryDelayWritePos, upsampled, numChannels, numSamples);
    readDelayedFromRing (dry.dryDelayBuffer, dry.dryDelayWritePos, delay, dry.aligned.getArrayOfWritePointers(), numChannels, numSamples);
}

void mixInto (DryPath& dry, OnePoleSmoother& mix, float* const* channels, int numChannels, int numSamples, int factor) noexcept
{
    const auto* const* aligned = dry.aligned.getArrayOfReadPointers();

    if (isSettled (mix))
    {
        // A settled mix needs no stepping: at mix 25 each sample is 0.75 of the dry signal plus
        // 0.25 of the processed one.
        const auto wet = mix.current / 100.0f;

        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < numSamples; ++i)
                channels[c][i] = aligned[c][i] * (1.0f - wet) + wet * channels[c][i];

        return;
    }

    // The smoother steps once per group of factor samples, once per host sample. At 4x each wet
    // value covers four oversampled samples, so the glide takes the same time at any oversampling.
    for (int i = 0; i < numSamples; i += factor)
    {
        OnePole::step (mix.current, mix.target, mix.coeff);
        const auto wet = mix.current / 100.0f;

        for (int k = i; k < i + factor; ++k)
            for (int c = 0; c < numChannels; ++c)
                channels[c][k] = aligned[c][k] * (1.0f - wet) + wet * channels[c][k];
    }
}
