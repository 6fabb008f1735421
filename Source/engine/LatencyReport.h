#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

// Tells the host a latency found on the audio thread. Telling it takes the framework's
// listener lock and posts a message, neither of which the audio thread may do, so the
// audio thread only leaves the figure here and the message thread passes it on.
class LatencyReport : private juce::Timer
{
public:
    explicit LatencyReport (std::function<void (int)> tellHost);
    ~LatencyReport() override;

    // Audio thread: the latency the host should learn.
    void post (int samples) noexcept;

private:
    void timerCallback() override;

    std::function<void (int)> tellHost;
    std::atomic<int> pending { -1 };
};
