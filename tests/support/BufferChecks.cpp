/*
 * Implements the buffer checks the tests assert with: the worst sample difference and its place, a
 * search for NaN or infinity, and the peak magnitude from a start sample on.
 */
#include "BufferChecks.h"

#include <cmath>

namespace TestSupport
{
std::ostream& operator<< (std::ostream& stream, const Difference& difference)
{
    return stream << difference.worst << " (channel " << difference.channel << ", sample " << difference.index << ")";
}

Difference maxDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int channelA, int channelB)
{
    Difference difference;
    // A negative channelA means every channel of a, each against the same channel of b. Otherwise
    // only channelA is read, against channelB, or against channelA again when channelB is
    // negative. Buffer b is read at a's sample count.
    const auto firstA = channelA < 0 ? 0 : channelA;
    const auto count = channelA < 0 ? a.getNumChannels() : 1;

    for (int k = 0; k < count; ++k)
        for (int i = 0; i < a.getNumSamples(); ++i)
        {
            const auto ca = firstA + k;
            const auto cb = channelB < 0 ? ca : channelB;
            const auto distance = std::abs (a.getSample (ca, i) - b.getSample (cb, i));

            // Strictly greater, so among equal differences the first one found is kept, and
            // identical buffers report zero at channel 0, sample 0.
            if (distance > difference.worst)
                difference = { distance, ca, i };
        }

    return difference;
}

bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (c, i)))
                return false;

    return true;
}

float peakOf (const juce::AudioBuffer<float>& buffer, int start)
{
    float peak = 0.0f;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = start; i < buffer.getNumSamples(); ++i)
            peak = juce::jmax (peak, std::abs (buffer.getSample (c, i)));
    return peak;
}
}
