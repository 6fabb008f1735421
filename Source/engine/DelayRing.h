#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Whole-sample delays through a ring buffer. A ring holds at least delay + block length
// samples per channel, so a block is stored first and its delayed span read afterwards,
// which also lets the output be the input's own arrays.

// Stores numSamples samples of each channel at writePos and moves writePos past them.
void pushToRing (juce::AudioBuffer<float>& ring, int& writePos, const float* const* input,
                 int numChannels, int numSamples) noexcept;

// The span last pushed, as it was `delay` samples earlier.
void readDelayedFromRing (const juce::AudioBuffer<float>& ring, int writePos, int delay, float* const* output,
                          int numChannels, int numSamples) noexcept;
