#include "DcBlocker.h"

#include "FilterLanes.h"

// The channels run as the lanes of one register, each lane with the scalar arithmetic, so the
// recursion's latency is paid once for both. A single channel runs in both lanes and its own
// lane is written last.
void applyDcBlocker (DcBlocker& blocker, float* const* channels, int numChannels, int numSamples) noexcept
{
    using FilterLanes::Two;

    if (numChannels < 1)
        return;

    float* const left = channels[0];
    float* const right = channels[numChannels > 1 ? 1 : 0];
    const float pole = blocker.pole;
    Two lastIn { blocker.dcBlockerLastIn[0], blocker.dcBlockerLastIn[1] };
    Two lastOut { blocker.dcBlockerLastOut[0], blocker.dcBlockerLastOut[1] };

    for (int i = 0; i < numSamples; ++i)
    {
        const Two y = blockDc (Two { left[i], right[i] }, lastIn, lastOut, pole);
        right[i] = y[1];
        left[i] = y[0];
    }

    blocker.dcBlockerLastIn = { lastIn[0], lastIn[1] };
    blocker.dcBlockerLastOut = { lastOut[0], lastOut[1] };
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
