/*
 * Copies blocks into and out of a per-channel ring with memcpy, splitting each copy where it runs
 * past the ring's end.
 */
#include "DelayRing.h"

#include <algorithm>
#include <cstring>

namespace
{
    // Calls copy (ringIndex, offset, count) for the stretches of numSamples samples from ring index
    // start on, each up to the ring's end, the next one from its beginning.
    template <typename Copy>
    void forEachStretch (int length, int start, int numSamples, Copy&& copy) noexcept
    {
        // With length 8, start 6 and 5 samples, the copies are (6, 0, 2) and then (0, 2, 3); after
        // the first stretch the index restarts at 0.
        for (int offset = 0, index = start; offset < numSamples;)
        {
            const auto count = std::min (numSamples - offset, length - index);
            copy (index, offset, count);
            offset += count;
            index = 0;
        }
    }
}

void pushToRing (juce::AudioBuffer<float>& ring, int& writePos, const float* const* input,
                 int numChannels, int numSamples) noexcept
{
    const auto length = ring.getNumSamples();

    for (int c = 0; c < numChannels; ++c)
    {
        auto* samples = ring.getWritePointer (c);
        forEachStretch (length, writePos, numSamples, [&] (int index, int offset, int count)
                        { std::memcpy (samples + index, input[c] + offset, (size_t) count * sizeof (float)); });
    }

    // writePos moves only once all channels are written, so every channel is stored from the same
    // position.
    writePos = (writePos + numSamples) % length;
}

void readDelayedFromRing (const juce::AudioBuffer<float>& ring, int writePos, int delay, float* const* output,
                          int numChannels, int numSamples) noexcept
{
    const auto length = ring.getNumSamples();
    // The span pushed last begins numSamples before writePos, and the delay reaches further back.
    // Adding length before the second modulo turns a negative index into one in range: length 10,
    // writePos 2, 4 samples and delay 3 give ((2 - 7) % 10 + 10) % 10 = 5.
    const auto readStart = ((writePos - numSamples - delay) % length + length) % length;

    for (int c = 0; c < numChannels; ++c)
    {
        const auto* samples = ring.getReadPointer (c);
        forEachStretch (length, readStart, numSamples, [&] (int index, int offset, int count)
                        { std::memcpy (output[c] + offset, samples + index, (size_t) count * sizeof (float)); });
    }
}
