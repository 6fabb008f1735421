#include "DelayRing.h"

void pushToRing (juce::AudioBuffer<float>& ring, int& writePos, const float* const* input,
                 int numChannels, int numSamples) noexcept
{
    const auto length = ring.getNumSamples();

    for (int c = 0; c < numChannels; ++c)
    {
        auto* samples = ring.getWritePointer (c);

        for (int i = 0, index = writePos; i < numSamples; ++i)
        {
            samples[index] = input[c][i];

            if (++index == length)
                index = 0;
        }
    }

    writePos = (writePos + numSamples) % length;
}

void readDelayedFromRing (const juce::AudioBuffer<float>& ring, int writePos, int delay, float* const* output,
                          int numChannels, int numSamples) noexcept
{
    const auto length = ring.getNumSamples();
    const auto readStart = ((writePos - numSamples - delay) % length + length) % length;

    for (int c = 0; c < numChannels; ++c)
    {
        const auto* samples = ring.getReadPointer (c);

        for (int i = 0, index = readStart; i < numSamples; ++i)
        {
            output[c][i] = samples[index];

            if (++index == length)
                index = 0;
        }
    }
}
