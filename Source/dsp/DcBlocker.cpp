#include "DcBlocker.h"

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
