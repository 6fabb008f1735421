#pragma once

#include <juce_dsp/juce_dsp.h>

#include <memory>

// Under oversampling the dry signal takes the processed signal's own way: up through a
// resampler of the same design, the lookahead's delay at the oversampled rate, and down
// again. The half-band filters do not have linear phase, so no whole-sample delay at the
// host rate could meet the processed signal in phase at every frequency; the same filters can.
struct DryRoundTrip
{
    std::unique_ptr<juce::dsp::Oversampling<float>> resampler2x;
    std::unique_ptr<juce::dsp::Oversampling<float>> resampler4x;
    juce::AudioBuffer<float> aligned; // the dry block as it meets the processed one
};

// A resampler for the wet or the dry path: half-band polyphase IIR, `stages` factors of two.
std::unique_ptr<juce::dsp::Oversampling<float>> makeResampler (int numChannels, size_t stages, int blockSize);

// Makes both resamplers and the aligned block for up to blockSize host samples.
void prepare (DryRoundTrip& roundTrip, int numChannels, int blockSize);

// Clears both resamplers' filter states.
void clearState (DryRoundTrip& roundTrip) noexcept;

// The resampler of an oversampling mode (1 2x, 2 4x); none for Off.
juce::dsp::Oversampling<float>* resamplerFor (const DryRoundTrip& roundTrip, int mode) noexcept;
