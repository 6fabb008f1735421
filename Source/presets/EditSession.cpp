#include "EditSession.h"

namespace
{
    template <typename Snapshot>
    bool sameSettings (const Snapshot& a, const Snapshot& b)
    {
        return a.settings == b.settings && a.preset == b.preset && a.gainMatch == b.gainMatch
               && a.renderOversampling == b.renderOversampling && a.cleanSaturation == b.cleanSaturation && a.activeSlot == b.activeSlot
               && a.inactive == b.inactive;
    }
}

EditSession::EditSession (juce::AudioProcessorValueTreeState& p, std::atomic<bool>& gainMatchSwitch,
                          std::atomic<int>& renderQuality, std::atomic<bool>& cleanSaturationSwitch)
    : currentPreset (p),
      parameters (p),
      gainMatch (gainMatchSwitch),
      renderOversampling (renderQuality),
      cleanSaturation (cleanSaturationSwitch)
{
    settled = capture();
}

EditSession::~EditSession()
{
    cancelPendingUpdate();
}

EditSession::Slots EditSession::slots() const
{
    const juce::ScopedLock scoped (slotsLock);
    return slotState;
}

// A restore that came in meanwhile wins over the message thread's change.
void EditSession::setSlots (const Slots& newSlots)
{
    const juce::ScopedLock scoped (slotsLock);

    if (restores.load (std::memory_order_relaxed) == restoresSeen)
        slotState = newSlots;
}

EditSession::Snapshot EditSession::capture() const
{
    const auto now = slots();
    return { captureSettings (parameters), currentPreset.get(), gainMatch.load (std::memory_order_relaxed),
             renderOversampling.load (std::memory_order_relaxed), cleanSaturation.load (std::memory_order_relaxed), now.active,
             now.other };
}

// Before the message thread looks at the history: a restore from any thread empties it, and
// steps the host made on its own threads join it, even before their message arrives.
void EditSession::catchUp()
{
    forgetHistoryAfterRestore();
    handleUpdateNowIfNeeded();
}

// A restore may come from any thread; the message thread notices it before it next looks at
// the history, and starts a new one from the restored settings.
void EditSession::forgetHistoryAfterRestore()
{
    const auto restored = restores.load (std::memory_order_acquire);

    if (restored == restoresSeen)
        return;

    restoresSeen = restored;
    undoSteps.clear();
    redoSteps.clear();
    openEdits = 0;
    settled = capture();
}

void EditSession::beginEdit()
{
    catchUp();

    if (openEdits++ == 0)
        settled = capture();
}

void EditSession::endEdit()
{
    catchUp();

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

void EditSession::performFromHost (const std::function<void()>& change)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        perform (change);
        return;
    }

    const auto restoresBefore = restores.load (std::memory_order_acquire);
    const auto before = capture();
    change();
    const auto after = capture();

    {
        const juce::ScopedLock scoped (hostStepsLock);
        hostSteps.push_back ({ restoresBefore, { before, after } });
    }

    triggerAsyncUpdate();
}

// Steps the host made on its own threads join the history in the order they were made; those
// made before a restore that came since are dropped with the rest of the old history.
void EditSession::handleAsyncUpdate()
{
    forgetHistoryAfterRestore();

    std::vector<HostStep> arrived;
    {
        const juce::ScopedLock scoped (hostStepsLock);
        arrived.swap (hostSteps);
    }

    for (auto& hostStep : arrived)
        if (hostStep.restoresBefore == restoresSeen && ! sameSettings (hostStep.step.before, hostStep.step.after))
            push (std::move (hostStep.step));

    if (openEdits == 0)
        settled = capture();
}

void EditSession::commit (const Snapshot& before)
{
    auto after = capture();

    if (! sameSettings (before, after))
        push ({ before, after });

    settled = std::move (after);
}

void EditSession::push (Step step)
{
    undoSteps.push_back (std::move (step));

    if (undoSteps.size() > maximumSteps)
        undoSteps.pop_front();

    redoSteps.clear();
    changes.fetch_add (1, std::memory_order_relaxed);
}

PresetStatus EditSession::shown (const PresetStatus& preset) const
{
    return preset.name.isEmpty() || presetExists (preset.name) ? preset : PresetStatus {};
}

// Moves from one end of a step to the other: only what the step changed moves, and the rest of
// the settings stay as they are now.
void EditSession::show (const Snapshot& from, const Snapshot& to)
{
    auto settings = captureSettings (parameters);

    for (size_t i = 0; i < settings.values.size(); ++i)
        if (from.settings.values[i] != to.settings.values[i])
            settings.values[i] = to.settings.values[i];

    if (from.gainMatch != to.gainMatch)
        gainMatch.store (to.gainMatch, std::memory_order_relaxed);

    if (from.renderOversampling != to.renderOversampling)
        renderOversampling.store (to.renderOversampling, std::memory_order_relaxed);

    if (from.cleanSaturation != to.cleanSaturation)
        cleanSaturation.store (to.cleanSaturation, std::memory_order_relaxed);

    if (from.activeSlot != to.activeSlot || from.inactive != to.inactive)
        setSlots ({ to.activeSlot, to.inactive });

    currentPreset.load (shown (from.preset != to.preset ? to.preset : currentPreset.get()), settings, Touch::changedOnes);
}

bool EditSession::canUndo()
{
    catchUp();
    return ! undoSteps.empty();
}

bool EditSession::canRedo()
{
    catchUp();
    return ! redoSteps.empty();
}

void EditSession::undo()
{
    takeStep (undoSteps, redoSteps, false);
}

void EditSession::redo()
{
    takeStep (redoSteps, undoSteps, true);
}

// Shows one end of the last step of a history and moves that step to the other history. Not
// while an edit is open: it would end on settings it did not start from.
void EditSession::takeStep (std::deque<Step>& from, std::deque<Step>& to, bool forward)
{
    catchUp();

    if (from.empty() || openEdits > 0)
        return;

    auto step = std::move (from.back());
    from.pop_back();

    if (forward)
        show (step.before, step.after);
    else
        show (step.after, step.before);

    to.push_back (std::move (step));
    settled = capture();
    changes.fetch_add (1, std::memory_order_relaxed);
}

EditSession::Slot EditSession::activeSlot() const
{
    return slots().active;
}

std::optional<SlotContents> EditSession::inactiveSlot() const
{
    return slots().other;
}

void EditSession::switchSlot()
{
    catchUp();
    const auto before = capture();
    const SlotContents leaving { before.settings, before.preset };
    const auto arriving = before.inactive.value_or (leaving);

    currentPreset.load (shown (arriving.preset), arriving.settings);
    setSlots ({ before.activeSlot == Slot::a ? Slot::b : Slot::a, leaving });
    commit (before);
}

void EditSession::copySlot (Slot from)
{
    catchUp();
    const auto before = capture();
    const SlotContents active { before.settings, before.preset };

    if (from == before.activeSlot)
    {
        setSlots ({ before.activeSlot, active });
    }
    else
    {
        const auto source = before.inactive.value_or (active);
        currentPreset.load (shown (source.preset), source.settings);
    }

    commit (before);
}

void EditSession::restore (Slot restoredActive, const std::optional<SlotContents>& inactive)
{
    {
        const juce::ScopedLock scoped (slotsLock);
        slotState = { restoredActive, inactive };
        restores.fetch_add (1, std::memory_order_release);
    }

    changes.fetch_add (1, std::memory_order_relaxed);
}
