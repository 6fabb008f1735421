#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

// Tells the host the plug-in's latency. Telling it takes the framework's listener lock and
// posts a message, which the audio thread may not do, and two threads telling it at once would
// race in the framework: so a change found on the audio thread or on a host's own thread is
// left here for the message thread, which tells the host within a poll. A host's preparation
// tells it at once, since hosts read the latency right after it, and no audio runs then.
class LatencyReport : private juce::Timer
{
public:
    explicit LatencyReport (std::function<void (int)> tellHost);
    ~LatencyReport() override;

    // Any thread but the message thread: the latency the host should learn.
    void post (int samples) noexcept;

    // The message thread, or a host's preparation: tells the host now. A figure left before
    // is older, and goes.
    void tellNow (int samples);

    // Tells the host now on the message thread, or leaves the figure for it.
    void tell (int samples);

private:
    void timerCallback() override;

    std::function<void (int)> tellHost;
    std::atomic<int> pending { -1 };
};
