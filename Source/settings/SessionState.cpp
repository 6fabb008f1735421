/*
 * Holds the session's non-parameter state so that any thread can reach it. The switches and zoom
 * sit in atomics, the preset name and slots sit under one lock, and counters let readers spot
 * changes. It listens to every setting parameter so that any change raises the preset's modified
 * mark, except while loadPreset is applying settings. The restore counter is bumped under the same
 * lock that guards the slots, which lets setSlots refuse a change based on a view older than the
 * last restore.
 */
#include "SessionState.h"

SessionState::SessionState (juce::AudioProcessorValueTreeState& p)
    : parameters (p)
{
    // Every id in settingIds gets this listener, so any setting change reaches parameterChanged.
    for (const auto& id : settingIds())
        parameters.addParameterListener (id, this);
}

SessionState::~SessionState()
{
    for (const auto& id : settingIds())
        parameters.removeParameterListener (id, this);
}

SessionSettings SessionState::get() const
{
    SessionSettings settings { switches(), editorZoom(), {}, {} };
    const juce::ScopedLock scoped (copying);
    // The mark is reported only while a preset is named, so a mark left with an empty name never
    // shows.
    settings.preset = { presetName, presetName.isNotEmpty() && presetModified.load (std::memory_order_relaxed) };
    settings.slots = slotState;
    return settings;
}

void SessionState::restore (const SessionSettings& restored)
{
    setSwitches (restored.switches);
    setEditorZoom (restored.editorZoom);
    {
        const juce::ScopedLock scoped (copying);
        presetName = restored.preset.name;
        slotState = restored.slots;
        // Bumped inside the lock, so a setSlots racing this restore either runs wholly before it
        // or sees the new count and gives way.
        restores.fetch_add (1, std::memory_order_release);
    }
    // Outside the lock: the mark is atomic, and this also bumps the change count that editors
    // poll.
    markModified (restored.preset.modified);
}

PresetStatus SessionState::preset() const
{
    const juce::ScopedLock scoped (copying);
    return { presetName, presetName.isNotEmpty() && presetModified.load (std::memory_order_relaxed) };
}

void SessionState::setPreset (const PresetStatus& status)
{
    {
        const juce::ScopedLock scoped (copying);
        presetName = status.name;
    }
    markModified (status.modified);
}

// The load's own changes cannot be told from a host's while it runs, so they are all let pass;
// a host's change shows afterwards as a value the load did not set.
void SessionState::loadPreset (const PresetStatus& status, const SettingSet& settings, Touch touch)
{
    loads.fetch_add (1, std::memory_order_relaxed);
    applySettings (parameters, settings, touch);
    loads.fetch_sub (1, std::memory_order_relaxed);

    // Compared in held form, because the parameters clamp and snap what they are given; any
    // remaining difference is a change a host made during the load.
    const auto changedByHost = captureSettings (parameters) != settingsAsHeld (parameters, settings);
    setPreset ({ status.name, status.modified || changedByHost });
}

SlotState SessionState::slots() const
{
    const juce::ScopedLock scoped (copying);
    return slotState;
}

bool SessionState::setSlots (const SlotState& newSlots, juce::uint32 restoresSeen)
{
    const juce::ScopedLock scoped (copying);

    // Checked under the lock that restore bumps the count in, so no restore can slip between this
    // check and the write.
    if (restores.load (std::memory_order_relaxed) != restoresSeen)
        return false;

    slotState = newSlots;
    return true;
}

void SessionState::markModified (bool modified) noexcept
{
    presetModified.store (modified, std::memory_order_relaxed);
    presetChanges.fetch_add (1, std::memory_order_relaxed);
}

// May run on the audio thread (host automation): atomics only.
void SessionState::parameterChanged (const juce::String&, float)
{
    // Once the preset is marked, further changes return early, so automation does not bump the
    // change count on every value.
    if (loads.load (std::memory_order_relaxed) > 0 || presetModified.load (std::memory_order_relaxed))
        return;

    markModified (true);
}
