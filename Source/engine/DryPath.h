#pragma once

#include "OnePoleSmoother.h"

#include <juce_audio_basics/juce_audio_basics.h>

// The dry signal on its way to the mix, meeting the processed one in phase at every frequency.
// With oversampling off it is delayed by the whole latency. Under oversampling it takes the
// processed signal's own way: the resampler's up-sampled input, before the stages touch it,
// is delayed by the lookahead at the oversampled rate and mixed in there, so that the same
// down-sampling filter carries both. The half-band filters do not have linear phase, so no
// whole-sample delay at the host rate could match them.
struct DryPath
{
    juce::AudioBuffer<float> dryBuffer;      // the block after input gain
    juce::AudioBuffer<float> dryDelayBuffer; // ring: host rate when off, the oversampled rate otherwise
    int dryDelayWritePos = 0;
    int dryDelaySamples = 0;                 // the latency reported to the host
    juce::AudioBuffer<float> aligned;        // the dry block as it meets the processed one
};

// Sizes the buffers for blocks of up to blockSize host samples, oversampled blocks of up to
// oversampledBlockSize, and a ring of ringLength samples.
void prepare (DryPath& dry, int numChannels, int blockSize, int oversampledBlockSize, int ringLength);

// Starts from silence, for a mode with this latency.
void start (DryPath& dry, int latency) noexcept;

// Keeps a copy of the block, after input gain, in dryBuffer.
void keepDry (DryPath& dry, const float* const* channels, int numChannels, int numSamples) noexcept;

// Delays the kept block, or an up-sampled block of it, by `delay` samples into `aligned`.
void alignKeptDry (DryPath& dry, int delay, int numChannels, int numSamples) noexcept;
void alignUpsampledDry (DryPath& dry, const float* const* upsampled, int delay, int numChannels, int numSamples) noexcept;

// Crossfades the aligned dry block into the processed one by the smoothed mix in percent,
// which steps once per host sample: every `factor` samples of an oversampled block.
void mixInto (DryPath& dry, OnePoleSmoother& mix, float* const* channels, int numChannels, int numSamples, int factor) noexcept;
