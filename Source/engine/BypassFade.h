#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// The host's bypass: the input delayed by the reported latency, so a bypassed track keeps
// its place in time, reached through a short linear crossfade in either direction. The chain
// keeps running underneath, so nothing resumes from a stale state when the bypass ends.
struct BypassFade
{
    juce::AudioBuffer<float> inputRing;    // the raw input, as it came from the host
    int writePos = 0;
    int delaySamples = 0;
    juce::AudioBuffer<float> delayedInput; // one block of it, delay applied
    float position = 0.0f;                 // 0 processed, 1 bypassed
    float step = 0.0f;                     // per sample, along the fade
};

// Sizes the ring for blocks of up to blockSize samples and delays of up to longestDelay; the
// fade starts from the processed signal.
void prepare (BypassFade& fade, int numChannels, int blockSize, int longestDelay, double sampleRate);

// Starts at the host's bypass state without a fade, as the first block after preparation does:
// a session that opens bypassed plays none of the processed signal.
void startAt (BypassFade& fade, bool bypassed) noexcept;

// Keeps a piece of the raw input before the chain processes it in place.
void storeInput (BypassFade& fade, const float* const* channels, int numChannels, int numSamples) noexcept;

// Moves toward bypassed or processed and blends the processed piece with the stored input.
void applyBypass (BypassFade& fade, bool bypassed, float* const* channels, int numChannels, int numSamples) noexcept;
