/*
 * Host threads queue restores and program changes under a brief lock, then trigger an async update
 * so the message thread's onArrival can take the whole batch, oldest first.
 */
#include "HostHandOver.h"
#include "SessionState.h"

SessionMoment captureMoment (const juce::AudioProcessorValueTreeState& parameters, const SessionState& state)
{
    return { captureSettings (parameters), state.get() };
}

HostHandOver::~HostHandOver()
{
    cancelPendingUpdate();
}

void HostHandOver::handOverRestore()
{
    add ({ true, {}, {} });
}

void HostHandOver::handOverChange (SessionMoment before, SessionMoment after)
{
    add ({ false, std::move (before), std::move (after) });
}

void HostHandOver::add (Entry entry)
{
    {
        const juce::ScopedLock scoped (adding);
        entries.push_back (std::move (entry));
    }
    // Triggered outside the lock; several adds before the message thread runs merge into one
    // callback, and take returns them all.
    triggerAsyncUpdate();
}

std::vector<HostHandOver::Entry> HostHandOver::take()
{
    std::vector<Entry> arrived;
    const juce::ScopedLock scoped (adding);
    // Swapping leaves entries empty, so each entry is taken once.
    arrived.swap (entries);
    return arrived;
}

void HostHandOver::handleAsyncUpdate()
{
    if (onArrival != nullptr)
        onArrival();
}
