#include "LatencyReport.h"

namespace
{
constexpr int pollMilliseconds = 20;
}

LatencyReport::LatencyReport (std::function<void (int)> tellHostToUse)
    : tellHost (std::move (tellHostToUse))
{
    startTimer (pollMilliseconds);
}

LatencyReport::~LatencyReport()
{
    stopTimer();
}

void LatencyReport::post (int samples) noexcept
{
    pending.store (samples, std::memory_order_release);
}

// Telling the host calls into it, and the host may hold a lock of its own while it calls us: so
// no thread waits here. One that finds another telling leaves its figure for the timer.
void LatencyReport::tellNow (int samples)
{
    const juce::ScopedTryLock lock (telling);

    if (lock.isLocked())
        tellHost (samples);
    else
        post (samples);
}

void LatencyReport::timerCallback()
{
    if (const auto samples = pending.exchange (-1, std::memory_order_acquire); samples >= 0)
        tellNow (samples);
}
