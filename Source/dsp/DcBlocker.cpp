#include "DcBlocker.h"
#include "Biquad.h"

#include <cmath>

float poleKeepingTheCornerOf44k1 (double sampleRate) noexcept
{
    return (float) std::pow (0.995, 44100.0 / sampleRate);
}

void applyDcBlocker (DcBlocker& blocker, float* const* channels, int numChannels, int numSamples) noexcept
{
    for (int c = 0; c < numChannels; ++c)
    {
        auto* samples = channels[c];
        auto lastIn = blocker.dcBlockerLastIn[(size_t) c];
        auto lastOut = blocker.dcBlockerLastOut[(size_t) c];

        for (int i = 0; i < numSamples; ++i)
            samples[i] = blockDc (samples[i], lastIn, lastOut, blocker.pole);

        blocker.dcBlockerLastIn[(size_t) c] = lastIn;
        blocker.dcBlockerLastOut[(size_t) c] = lastOut;
    }
}

void clearState (DcBlocker& blocker) noexcept
{
    blocker.dcBlockerLastIn = {};
    blocker.dcBlockerLastOut = {};
}

bool hasFiniteState (const DcBlocker& blocker) noexcept
{
    return allFinite (blocker.dcBlockerLastIn, blocker.dcBlockerLastOut);
}
