/*
 * Delays output in place through a ring of samples: prepare sizes it once, start sets the delay
 * and empties the ring, and applyHold writes each block in and reads it back later.
 */
#include "LatencyHold.h"
#include "DelayRing.h"

void prepare (LatencyHold& hold, int numChannels, int blockSize, int longestDelay)
{
    hold.ring.setSize (numChannels, blockSize + longestDelay + 1);
    start (hold, 0);
}

void start (LatencyHold& hold, int delay) noexcept
{
    // The delay is clamped to one less than the ring's length, so a larger request is cut short.
    hold.delaySamples = juce::jlimit (0, hold.ring.getNumSamples() - 1, delay);
    hold.ring.clear();
    hold.writePos = 0;
}

void applyHold (LatencyHold& hold, float* const* channels, int numChannels, int numSamples) noexcept
{
    if (hold.delaySamples == 0)
        return;

    pushToRing (hold.ring, hold.writePos, channels, numChannels, numSamples);
    readDelayedFromRing (hold.ring, hold.writePos, hold.delaySamples, channels, numChannels, numSamples);
}
