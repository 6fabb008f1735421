/*
 * Runs a second copy of the post-mix steps on the difference between the mixed and the aligned dry
 * signal, and glides the output toward it. Every step reads and writes delta.block. takeDifference
 * fills it at the host rate, scaleByGainMatching, blockDc and applyOutputGain then work on it in
 * place, and listen blends the result into the output. The down-samplers and the DC blocker carry
 * state from block to block, and clearResampling or clearState reset it.
 */
#include "DeltaPath.h"
#include "Crossfade.h"

#include <cmath>

namespace
{
constexpr double glideSeconds = 0.01;

// Factors 4 and 2 each have their own down-sampler; any other factor, such as 1, gets nullptr and
// skips filtering.
HalfBandOversampler* downSamplerFor (DeltaPath& delta, int factor) noexcept
{
    if (factor == 4)
        return &delta.down4x;

    return factor == 2 ? &delta.down2x : nullptr;
}
} // namespace

void prepare (DeltaPath& delta, int numChannels, int blockSize, double sampleRate)
{
    // One half-band stage for 2x and two stages for 4x, sized for pieces of blockSize host
    // samples.
    prepare (delta.down2x, numChannels, 1, blockSize);
    prepare (delta.down4x, numChannels, 2, blockSize);
    delta.block.setSize (numChannels, blockSize);
    delta.block.clear();
    // The gains start at unity, so scaleByGainMatching leaves the delta unchanged until the gains
    // are filled for the current piece.
    delta.gainMatchingGains.assign ((size_t) blockSize, 1.0f);
    delta.dcBlocker.pole = dcBlockerPole (sampleRate);
    clearState (delta.dcBlocker);
    delta.step = (float) (1.0 / juce::jmax (1.0, glideSeconds * sampleRate));
    delta.position = 0.0f;
}

void clearResampling (DeltaPath& delta) noexcept
{
    clearState (delta.down2x);
    clearState (delta.down4x);
}

bool hasFiniteState (const DeltaPath& delta) noexcept
{
    return hasFiniteState (delta.dcBlocker);
}

void clearState (DeltaPath& delta) noexcept
{
    clearResampling (delta);
    clearState (delta.dcBlocker);
}

void startAt (DeltaPath& delta, bool listening) noexcept
{
    delta.position = listening ? 1.0f : 0.0f;
}

void takeDifference (DeltaPath& delta, const float* const* mixed, const float* const* alignedDry, int numChannels, int numSamples,
                     int factor) noexcept
{
    auto* downSampler = downSamplerFor (delta, factor);
    // When oversampled, the difference is written into the down-sampler's oversampled buffer and
    // filtered down into block; at factor 1 it goes straight into block.
    auto* const* difference = downSampler != nullptr ? downSampler->oversampled.getArrayOfWritePointers()
                                                     : delta.block.getArrayOfWritePointers();

    // Each channel gets numSamples * factor differences: 512 for 128 host samples at 4x.
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples * factor; ++i)
            difference[c][i] = mixed[c][i] - alignedDry[c][i];

    if (downSampler != nullptr)
        downsample (*downSampler, delta.block.getArrayOfWritePointers(), numChannels, numSamples);
}

void scaleByGainMatching (DeltaPath& delta, int numChannels, int numSamples) noexcept
{
    for (int c = 0; c < numChannels; ++c)
        juce::FloatVectorOperations::multiply (delta.block.getWritePointer (c), delta.gainMatchingGains.data(), numSamples);
}

void blockDc (DeltaPath& delta, int numChannels, int numSamples) noexcept
{
    applyDcBlocker (delta.dcBlocker, delta.block.getArrayOfWritePointers(), numChannels, numSamples);
}

// The smoother comes in by value, so stepping it here leaves the caller's smoother where it was,
// and the output's gain follows the same curve afterwards.
void applyOutputGain (DeltaPath& delta, OnePoleSmoother outputGainBeforeTheOutput, int numChannels, int numSamples) noexcept
{
    applySmoothedGain (outputGainBeforeTheOutput, delta.block.getArrayOfWritePointers(), numChannels, numSamples);
}

void listen (DeltaPath& delta, bool listening, float* const* channels, int numChannels, int numSamples) noexcept
{
    crossfadeToward (delta.position, delta.step, listening, channels, delta.block.getArrayOfReadPointers(), numChannels, numSamples);
}
