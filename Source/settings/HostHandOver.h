#pragma once

#include "SessionSettings.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

// The parameters and the session as they are at one moment.
struct SessionMoment
{
    SettingSet parameters;
    SessionSettings session;
};

class SessionState;
SessionMoment captureMoment (const juce::AudioProcessorValueTreeState& parameters, const SessionState& state);

// What a host did on a thread of its own, on its way to the message thread in the order it
// happened: a restored session, or a change it asked for (a program from its menu) with the
// moments before and after. The host's thread never waits for the message thread: the lock is
// held only to add or take the entries.
class HostHandOver : private juce::AsyncUpdater
{
public:
    HostHandOver() = default;
    ~HostHandOver() override;

    struct Entry
    {
        bool restored = false; // a restore, or else a change
        SessionMoment before, after;
    };

    // Any thread.
    void handOverRestore();
    void handOverChange (SessionMoment before, SessionMoment after);

    // Message thread: what arrived since the last take, oldest first.
    std::vector<Entry> take();

    // Message thread: called soon after something arrived.
    std::function<void()> onArrival;

private:
    void add (Entry entry);
    void handleAsyncUpdate() override;

    juce::CriticalSection adding;
    std::vector<Entry> entries;

    JUCE_DECLARE_NON_COPYABLE (HostHandOver)
};
