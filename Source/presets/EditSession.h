#pragma once

#include "CurrentPreset.h"
#include "plugin/SettingSet.h"

#include <deque>

// The user's side of the settings: the preset they came from, the two A/B slots and the undo
// history. Only the user's own edits become undo steps: a whole knob drag, a typed value, a
// preset load, an A/B switch. Host automation and restored sessions never do; a restored
// session starts with an empty history. Message thread, except restore, which a host may call
// from any thread; the audio thread never comes here.
class EditSession
{
public:
    explicit EditSession (juce::AudioProcessorValueTreeState& parameters);

    enum class Slot
    {
        a,
        b
    };

    // What one slot holds: its settings and the preset they came from.
    struct SlotContents
    {
        SettingSet settings;
        CurrentPreset::Status preset;

        bool operator== (const SlotContents& other) const;
        bool operator!= (const SlotContents& other) const { return ! (*this == other); }
    };

    // Everything an undo step gives back.
    struct Snapshot
    {
        SlotContents active;
        Slot activeSlot = Slot::a;
        std::optional<SlotContents> inactive;

        bool operator== (const Snapshot& other) const;
        bool operator!= (const Snapshot& other) const { return ! (*this == other); }
    };

    CurrentPreset currentPreset;

    // A user's edit starts: the settings as they are now are what its undo step goes back to,
    // whatever the host changed since the last step.
    void beginEdit();
    // A user's edit is complete: it becomes one undo step if it changed anything.
    void endEdit();
    // Runs a whole edit as one step.
    void perform (const std::function<void()>& edit);
    // For a control that reports a change only once it is made: where the next change starts,
    // and the change, which becomes one step.
    void markStart();
    void recordChange();

    bool canUndo() const;
    bool canRedo() const;
    void undo();
    void redo();

    // At least this many steps are kept; older ones are dropped.
    static constexpr size_t maximumSteps = 200;

    Slot activeSlot() const;
    // Makes the other slot active; its settings glide in as any other change.
    void switchSlot();
    // Copies one slot's settings and preset into the other.
    void copySlot (Slot from);

    // The slot not in use, as a session saves it; nothing while the two have never been told
    // apart, when the other slot follows the one in use.
    std::optional<SlotContents> inactiveSlot() const;
    // A restored session: the slot in use and the other one's contents, or nothing when the
    // session predates the slots or never told them apart. The history starts empty.
    void restore (Slot active, const std::optional<SlotContents>& inactive);

    // Grows with every step, undo, redo and switch, so that an editor can poll it cheaply.
    juce::uint32 changeCount() const noexcept { return changes.load (std::memory_order_relaxed); }

private:
    Snapshot capture() const;
    SlotContents activeContents() const;
    void show (const Snapshot& snapshot);
    void load (const SlotContents& contents);
    void commit (const Snapshot& before);
    void settle();

    struct Step
    {
        Snapshot before, after;
    };

    void takeStep (std::deque<Step>& from, std::deque<Step>& to, Snapshot Step::*end);

    juce::AudioProcessorValueTreeState& parameters;
    juce::CriticalSection lock;
    Slot active = Slot::a;
    std::optional<SlotContents> otherSlot;
    Snapshot settled;
    int openEdits = 0;
    std::deque<Step> undoSteps, redoSteps;
    std::atomic<juce::uint32> changes { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditSession)
};
