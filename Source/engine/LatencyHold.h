#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// The whole output, held back by whole samples. While renders run a heavier oversampling mode
// than playback, the host is told the render mode's latency all the time, because a host that
// switches to an offline render may not ask again; the lighter real-time path waits out the
// difference here, so the host compensates one figure and an export lines up with what was heard.
struct LatencyHold
{
    juce::AudioBuffer<float> ring;
    int writePos = 0;
    int delaySamples = 0;
};

// Sizes the ring for blocks of up to blockSize samples and delays of up to longestDelay.
void prepare (LatencyHold& hold, int numChannels, int blockSize, int longestDelay);

// Starts from silence with this delay; nothing allocates, so the audio thread may call it.
void start (LatencyHold& hold, int delay) noexcept;

// Delays a piece of output in place; with no delay, leaves it untouched.
void applyHold (LatencyHold& hold, float* const* channels, int numChannels, int numSamples) noexcept;
