#include "EditSession.h"

bool EditSession::SlotContents::operator== (const SlotContents& o) const
{
    return settings == o.settings && preset.name == o.preset.name && preset.modified == o.preset.modified;
}

bool EditSession::Snapshot::operator== (const Snapshot& o) const
{
    return active == o.active && activeSlot == o.activeSlot && inactive == o.inactive;
}

EditSession::EditSession (juce::AudioProcessorValueTreeState& p)
    : currentPreset (p),
      parameters (p)
{
    settled = capture();
}

EditSession::SlotContents EditSession::activeContents() const
{
    return { captureSettings (parameters), currentPreset.get() };
}

EditSession::Snapshot EditSession::capture() const
{
    return { activeContents(), active, otherSlot };
}

void EditSession::settle()
{
    settled = capture();
}

void EditSession::beginEdit()
{
    const juce::ScopedLock scoped (lock);

    if (openEdits++ == 0)
        settle();
}

void EditSession::endEdit()
{
    const juce::ScopedLock scoped (lock);

    if (openEdits == 0 || --openEdits > 0)
        return;

    commit (settled);
}

void EditSession::perform (const std::function<void()>& edit)
{
    beginEdit();
    edit();
    endEdit();
}

void EditSession::markStart()
{
    const juce::ScopedLock scoped (lock);

    if (openEdits == 0)
        settle();
}

void EditSession::recordChange()
{
    const juce::ScopedLock scoped (lock);

    if (openEdits == 0)
        commit (settled);
}

void EditSession::commit (const Snapshot& before)
{
    auto after = capture();

    if (after == before)
        return;

    undoSteps.push_back ({ before, after });

    if (undoSteps.size() > maximumSteps)
        undoSteps.pop_front();

    redoSteps.clear();
    settled = std::move (after);
    changes.fetch_add (1, std::memory_order_relaxed);
}

// Loads a slot's settings without marking the preset as edited, then names its preset.
void EditSession::load (const SlotContents& contents)
{
    currentPreset.load (contents.preset, contents.settings);
}

void EditSession::show (const Snapshot& snapshot)
{
    load (snapshot.active);
    active = snapshot.activeSlot;
    otherSlot = snapshot.inactive;
    settled = snapshot;
    changes.fetch_add (1, std::memory_order_relaxed);
}

bool EditSession::canUndo() const
{
    const juce::ScopedLock scoped (lock);
    return ! undoSteps.empty();
}

bool EditSession::canRedo() const
{
    const juce::ScopedLock scoped (lock);
    return ! redoSteps.empty();
}

void EditSession::undo()
{
    const juce::ScopedLock scoped (lock);
    takeStep (undoSteps, redoSteps, &Step::before);
}

void EditSession::redo()
{
    const juce::ScopedLock scoped (lock);
    takeStep (redoSteps, undoSteps, &Step::after);
}

// Shows one end of the last step of a history and moves that step to the other history. Not
// while an edit is open: it would end on settings it did not start from.
void EditSession::takeStep (std::deque<Step>& from, std::deque<Step>& to, Snapshot Step::*end)
{
    if (from.empty() || openEdits > 0)
        return;

    auto step = from.back();
    from.pop_back();
    show (step.*end);
    to.push_back (std::move (step));
}

EditSession::Slot EditSession::activeSlot() const
{
    const juce::ScopedLock scoped (lock);
    return active;
}

void EditSession::switchSlot()
{
    const juce::ScopedLock scoped (lock);
    settle();
    const auto leaving = settled.active;
    load (otherSlot.value_or (leaving));
    otherSlot = leaving;
    active = active == Slot::a ? Slot::b : Slot::a;
    commit (settled);
}

void EditSession::copySlot (Slot from)
{
    const juce::ScopedLock scoped (lock);
    settle();

    if (from == active)
        otherSlot = settled.active;
    else
        load (otherSlot.value_or (settled.active));

    commit (settled);
}

std::optional<EditSession::SlotContents> EditSession::inactiveSlot() const
{
    const juce::ScopedLock scoped (lock);
    return otherSlot;
}

void EditSession::restore (Slot restoredActive, const std::optional<SlotContents>& inactive)
{
    const juce::ScopedLock scoped (lock);
    active = restoredActive;
    otherSlot = inactive;
    undoSteps.clear();
    redoSteps.clear();
    openEdits = 0;
    settle();
    changes.fetch_add (1, std::memory_order_relaxed);
}
