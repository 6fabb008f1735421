#pragma once

#include "SettingSet.h"

#include <atomic>
#include <optional>

// The instance's own switches: not a preset's, each an undo step when the user flips it. The
// audio thread reads them every block, so they are small enough to pass between threads as
// one lock-free word. A new session setting that the sound depends on is one field here.
struct alignas (8) SessionSwitches
{
    bool gainMatch = false;
    bool cleanSaturation = true; // the warmth stage's saturation: clean, or the classic one
    int renderOversampling = 0;  // what offline renders run at: 0 same as playback, 1 2x, 2 4x

    bool operator== (const SessionSwitches& other) const noexcept
    {
        return gainMatch == other.gainMatch && cleanSaturation == other.cleanSaturation
               && renderOversampling == other.renderOversampling;
    }
    bool operator!= (const SessionSwitches& other) const noexcept { return ! (*this == other); }
};

static_assert (std::atomic<SessionSwitches>::is_always_lock_free);

// The A/B slots: which one is in use, and what the other holds; nothing while the two have
// never been told apart, when the other follows the one in use.
struct SlotState
{
    bool bActive = false;
    std::optional<SlotContents> inactive;

    bool operator== (const SlotState& other) const { return bActive == other.bActive && inactive == other.inactive; }
    bool operator!= (const SlotState& other) const { return ! (*this == other); }
};

// Everything a session keeps beyond the parameters, as one value: what a session saves, what
// a restore brings and what an undo step goes between.
struct SessionSettings
{
    SessionSwitches switches;
    float editorZoom = 0.0f; // 0 while none was chosen in this session
    PresetStatus preset;
    SlotState slots;
};
