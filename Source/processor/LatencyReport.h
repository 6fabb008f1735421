#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

// Tells the host the plug-in's latency. Telling it takes the framework's listener lock and
// posts a message, neither of which the audio thread may do, so the audio thread only leaves
// the figure here and the message thread passes it on. Other threads tell it at once; one lock,
// which no thread waits for, keeps them and the message thread from telling it at the same time.
class LatencyReport : private juce::Timer
{
public:
    explicit LatencyReport (std::function<void (int)> tellHost);
    ~LatencyReport() override;

    // Audio thread: the latency the host should learn.
    void post (int samples) noexcept;

    // Any other thread: tells the host now, or by the message thread if another thread is
    // telling it at this moment.
    void tellNow (int samples);

private:
    void timerCallback() override;

    std::function<void (int)> tellHost;
    juce::CriticalSection telling;
    std::atomic<int> pending { -1 };
};
