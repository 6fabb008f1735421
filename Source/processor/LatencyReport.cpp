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

void LatencyReport::tellNow (int samples)
{
    pending.store (-1, std::memory_order_relaxed);
    tellHost (samples);
}

void LatencyReport::tell (int samples)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        tellNow (samples);
    else
        post (samples);
}

void LatencyReport::timerCallback()
{
    if (const auto samples = pending.exchange (-1, std::memory_order_acquire); samples >= 0)
        tellHost (samples);
}
