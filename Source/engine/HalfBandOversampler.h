#pragma once

#include "dsp/HalfBandPasses.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

// Resampling by two or four in stages of two, each a polyphase half-band lowpass made of two
// paths of first-order allpass sections: the filters JUCE's dsp::Oversampling designs at its
// maximum quality, computed with the same single-precision arithmetic in the same order, so
// that every sample up and down is bit for bit JUCE's. What differs is how the work is laid
// out: a stage's two paths for both channels run as the four lanes of one vector, so that their
// independent recursions advance together, and the sections' states stay in registers for the
// whole block.
struct HalfBandOversampler
{
    static constexpr int maxStages = 2;

    int factor = 1;
    int numChannels = 0;
    float latencySamples = 0.0f; // at the host rate, fractional

    std::array<HalfBandStage, maxStages> stages {};
    int numStages = 0;

    juce::AudioBuffer<float> oversampled; // the up-sampled block, where the stages work on it
    std::vector<float> between;           // a block at twice the host rate between two stages, channels interleaved
};

// Designs the filters for numStages stages of two (1 for 2x, 2 for 4x), sizes the buffers for
// blocks of up to blockSize host samples of 1 or 2 channels, and clears the states.
void prepare (HalfBandOversampler& oversampler, int numChannels, int numStages, int blockSize);

// Designs the steepest stage, the one that leaves the host rate, with its states cleared; gives
// the latency of up and down together in samples of the doubled rate.
float designHostRateStage (HalfBandStage& stage);

// Starts the filters from rest.
void clearState (HalfBandOversampler& oversampler) noexcept;

// Up-samples numSamples host samples of each channel into oversampler.oversampled and gives
// its channels, numSamples * factor samples long, for the stages to work on in place.
float* const* upsample (HalfBandOversampler& oversampler, const float* const* channels, int numChannels, int numSamples) noexcept;

// Down-samples the worked-on oversampled block into numSamples host samples of each channel.
void downsample (HalfBandOversampler& oversampler, float* const* channels, int numChannels, int numSamples) noexcept;
