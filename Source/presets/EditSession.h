#pragma once

#include "settings/HostHandOver.h"
#include "settings/SessionState.h"

#include <deque>
#include <functional>
#include <optional>

// The user's history of the settings: undo, redo and the A/B slots. Every action of the user's
// on the settings is one undo step: a whole knob drag, a typed value, a reset, a preset load,
// an A/B switch or copy, the oversampling choice, a switch of the session's, and a program
// chosen in the host's preset menu. A step records what its action changed; undoing it gives
// back those values and leaves alone whatever else changed since, by automation, a host
// program or another control. Automation and restored sessions are never steps; a restored
// session starts a history of its own.
//
// Message thread only. What a host does on its own threads reaches the history through the
// processor's hand-over, which the session takes in before it next looks at the history.
class EditSession
{
public:
    EditSession (juce::AudioProcessorValueTreeState& parameters, SessionState& state, HostHandOver& fromHost);
    ~EditSession();

    enum class Slot
    {
        a,
        b
    };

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
    // Sets one of the session's switches as one step.
    template <typename Value>
    void setSwitch (Value SessionSwitches::* which, Value value)
    {
        perform ([&] { state.setSwitch (which, value); });
    }

    bool canUndo();
    bool canRedo();
    // An edit still open (a drag, a wheel turn) is finished first, as its own step.
    void undo();
    void redo();

    // Steps beyond this many drop the oldest.
    static constexpr size_t maximumSteps = 200;

    Slot activeSlot() const;
    // Makes the other slot active; its settings glide in as any other change.
    void switchSlot();
    // Copies one slot's settings and preset into the other.
    void copySlot (Slot from);
    // The slot not in use; nothing while the two have never been told apart.
    std::optional<SlotContents> inactiveSlot() const;

    // Grows with every step, undo, redo, switch and restore, so that an editor can poll it cheaply.
    juce::uint32 changeCount() const noexcept { return changes; }

private:
    struct Step
    {
        SessionMoment before, after;
    };

    SessionMoment capture() const;
    void takeInFromHost();
    void startAfterRestore();
    void finishOpenEdits();
    void commit (const SessionMoment& before);
    void push (Step step);
    void show (const SessionMoment& from, const SessionMoment& to);
    void writeSlots (const SlotState& slots);
    PresetStatus shown (const PresetStatus& preset) const;
    void takeStep (std::deque<Step>& from, std::deque<Step>& to, bool forward);

    juce::AudioProcessorValueTreeState& parameters;
    SessionState& state;
    HostHandOver& fromHost;

    SessionMoment settled;
    int openEdits = 0;
    std::deque<Step> undoSteps, redoSteps;
    juce::uint32 restoresSeen = 0;
    juce::uint32 changes = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditSession)
};
