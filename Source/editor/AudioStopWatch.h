#pragma once

// Tells, tick by tick, whether audio that ran has stopped for good. A device the user changes,
// or a sample rate the host changes, stops the audio for a moment only: a stop counts once it
// has lasted a number of ticks.
struct AudioStopWatch
{
    int ticksToCount = 10;
    bool hasRun = false;
    int ticksStopped = 0;

    bool stoppedAfter (bool running) noexcept
    {
        hasRun = hasRun || running;
        ticksStopped = running ? 0 : ticksStopped + 1;
        return hasRun && ticksStopped >= ticksToCount;
    }
};
