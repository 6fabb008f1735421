#pragma once

#include "CurrentPreset.h"
#include "plugin/SettingSet.h"

#include <deque>
#include <functional>
#include <optional>
#include <vector>

// The user's side of the settings: the preset they came from, the two A/B slots and the undo
// history. Every action of the user's on the settings is one undo step: a whole knob drag, a
// typed value, a reset, a preset load, an A/B switch or copy, the oversampling choice, the
// gain-match switch, the render quality, and a program chosen in the host's preset menu. A
// step records what its action changed; undoing it gives back those values and leaves alone
// whatever else changed since, by automation, a host program or another control. Automation and restored sessions
// are never steps; a restored session starts with an empty history.
//
// The history lives on the message thread. A host may restore a session or choose a program
// from a thread of its own: neither waits for the message thread, and no lock is held while
// the host is called.
class EditSession : private juce::AsyncUpdater
{
public:
    EditSession (juce::AudioProcessorValueTreeState& parameters, std::atomic<bool>& gainMatch, std::atomic<int>& renderOversampling,
                 std::atomic<bool>& cleanSaturation);
    ~EditSession() override;

    enum class Slot
    {
        a,
        b
    };

    CurrentPreset currentPreset;

    // Whether a preset of that name can still be loaded. A step that would show the name of a
    // preset that is gone shows its settings as matching no preset.
    std::function<bool (const juce::String&)> presetExists = [] (const juce::String&) { return true; };

    // A user's edit starts: the settings as they are now are what its undo step goes back to,
    // whatever the host changed since the last step.
    void beginEdit();
    // A user's edit is complete: it becomes one undo step if it changed anything.
    void endEdit();
    // Runs a whole edit as one step.
    void perform (const std::function<void()>& edit);
    // A change the user asked the host for, such as a program from its preset menu, which the
    // host may hand over on a thread of its own: it takes effect at once and becomes one step.
    void performFromHost (const std::function<void()>& change);

    bool canUndo();
    bool canRedo();
    void undo();
    void redo();

    // Steps beyond this many drop the oldest.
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
    // session predates the slots or never told them apart. The history starts empty. Any thread.
    void restore (Slot active, const std::optional<SlotContents>& inactive);

    // Grows with every step, undo, redo and switch, so that an editor can poll it cheaply.
    juce::uint32 changeCount() const noexcept { return changes.load (std::memory_order_relaxed); }

private:
    // Everything a step may change.
    struct Snapshot
    {
        SettingSet settings;
        PresetStatus preset;
        bool gainMatch = false;
        int renderOversampling = 0;
        bool cleanSaturation = false;
        Slot activeSlot = Slot::a;
        std::optional<SlotContents> inactive;
    };

    struct Step
    {
        Snapshot before, after;
    };

    struct Slots
    {
        Slot active = Slot::a;
        std::optional<SlotContents> other;
    };

    Snapshot capture() const;
    Slots slots() const;
    void setSlots (const Slots&);
    void commit (const Snapshot& before);
    void push (Step step);
    void show (const Snapshot& from, const Snapshot& to);
    PresetStatus shown (const PresetStatus& preset) const;
    void takeStep (std::deque<Step>& from, std::deque<Step>& to, bool forward);
    void catchUp();
    void forgetHistoryAfterRestore();
    void handleAsyncUpdate() override;

    juce::AudioProcessorValueTreeState& parameters;
    std::atomic<bool>& gainMatch;
    std::atomic<int>& renderOversampling;
    std::atomic<bool>& cleanSaturation;

    // The slots are read by a host's save on its own thread; the lock is held only to copy them.
    juce::CriticalSection slotsLock;
    Slots slotState;

    // Message thread only.
    Snapshot settled;
    int openEdits = 0;
    std::deque<Step> undoSteps, redoSteps;
    juce::uint32 restoresSeen = 0;

    // Steps the host's own threads made, on their way to the message thread, each with the
    // count of restores it came after.
    struct HostStep
    {
        juce::uint32 restoresBefore = 0;
        Step step;
    };
    juce::CriticalSection hostStepsLock;
    std::vector<HostStep> hostSteps;

    std::atomic<juce::uint32> restores { 0 };
    std::atomic<juce::uint32> changes { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditSession)
};
