#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <ostream>

namespace TestSupport
{
// The largest difference between two signals and where it is. It compares as that difference,
// and prints with its place, so a failed comparison names the sample to look at.
struct Difference
{
    float worst = 0.0f;
    int channel = 0;
    int index = 0;

    operator float() const noexcept { return worst; }
};

std::ostream& operator<< (std::ostream& stream, const Difference& difference);

// Every channel of a against the same channel of b, or one channel of each when channelA is
// given (channelB defaults to channelA).
Difference maxDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int channelA = -1, int channelB = -1);

bool allFinite (const juce::AudioBuffer<float>& buffer);

// The largest magnitude from sample `start` on, over every channel.
float peakOf (const juce::AudioBuffer<float>& buffer, int start = 0);
}
