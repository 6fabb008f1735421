#include "EditSession.h"

namespace
{
    // What an undo step can move: the zoom is the window's, never an edit.
    bool sameEdit (const SessionMoment& a, const SessionMoment& b)
    {
        return a.parameters == b.parameters && a.session.switches == b.session.switches && a.session.preset == b.session.preset
               && a.session.slots == b.session.slots;
    }
}

EditSession::EditSession (juce::AudioProcessorValueTreeState& p, SessionState& sessionState, HostHandOver& handOver)
    : parameters (p), state (sessionState), fromHost (handOver)
{
    restoresSeen = state.restoreCount();
    settled = capture();
    fromHost.onArrival = [this] { takeInFromHost(); };
}

EditSession::~EditSession()
{
    fromHost.onArrival = nullptr;
}

SessionMoment EditSession::capture() const
{
    return captureMoment (parameters, state);
}

// What the host did on its own threads joins the history in the order it happened: a restore
// empties the history, dropping the host's changes that came before it, and starts a new one
// from the restored settings.
void EditSession::takeInFromHost()
{
    auto arrived = fromHost.take();

    if (arrived.empty())
        return;

    for (auto& entry : arrived)
    {
        if (entry.restored)
            startAfterRestore();
        else if (! sameEdit (entry.before, entry.after))
            push ({ std::move (entry.before), std::move (entry.after) });
    }

    if (openEdits == 0)
        settled = capture();
}

void EditSession::startAfterRestore()
{
    ++restoresSeen;
    undoSteps.clear();
    redoSteps.clear();
    openEdits = 0;
    ++changes;
}

void EditSession::beginEdit()
{
    takeInFromHost();

    if (openEdits++ == 0)
        settled = capture();
}

void EditSession::endEdit()
{
    takeInFromHost();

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

void EditSession::finishOpenEdits()
{
    if (openEdits == 0)
        return;

    openEdits = 0;
    commit (settled);
}

void EditSession::commit (const SessionMoment& before)
{
    auto after = capture();

    if (! sameEdit (before, after))
        push ({ before, after });

    settled = std::move (after);
}

void EditSession::push (Step step)
{
    undoSteps.push_back (std::move (step));

    if (undoSteps.size() > maximumSteps)
        undoSteps.pop_front();

    redoSteps.clear();
    ++changes;
}

PresetStatus EditSession::shown (const PresetStatus& preset) const
{
    return preset.name.isEmpty() || presetExists (preset.name) ? preset : PresetStatus {};
}

// A restore that came in since the history was last looked at wins over the slots written here.
void EditSession::writeSlots (const SlotState& slots)
{
    state.setSlots (slots, restoresSeen);
}

// Moves from one end of a step to the other: only what the step changed moves, and the rest of
// the settings stay as they are now.
void EditSession::show (const SessionMoment& from, const SessionMoment& to)
{
    auto settings = captureSettings (parameters);

    for (size_t i = 0; i < settings.values.size(); ++i)
        if (from.parameters.values[i] != to.parameters.values[i])
            settings.values[i] = to.parameters.values[i];

    if (from.session.switches != to.session.switches)
        state.setSwitches (to.session.switches);

    if (from.session.slots != to.session.slots)
        writeSlots (to.session.slots);

    const auto preset = from.session.preset != to.session.preset ? to.session.preset : state.preset();
    state.loadPreset (shown (preset), settings, Touch::changedOnes);
}

// An edit still open that changed something is a step to undo too: undo finishes it first.
bool EditSession::canUndo()
{
    takeInFromHost();
    return ! undoSteps.empty() || (openEdits > 0 && ! sameEdit (settled, capture()));
}

bool EditSession::canRedo()
{
    takeInFromHost();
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

// Shows one end of the last step of a history and moves that step to the other history.
void EditSession::takeStep (std::deque<Step>& from, std::deque<Step>& to, bool forward)
{
    takeInFromHost();
    finishOpenEdits();

    if (from.empty())
        return;

    auto step = std::move (from.back());
    from.pop_back();

    if (forward)
        show (step.before, step.after);
    else
        show (step.after, step.before);

    to.push_back (std::move (step));
    settled = capture();
    ++changes;
}

EditSession::Slot EditSession::activeSlot() const
{
    return state.slots().bActive ? Slot::b : Slot::a;
}

std::optional<SlotContents> EditSession::inactiveSlot() const
{
    return state.slots().inactive;
}

void EditSession::switchSlot()
{
    takeInFromHost();
    const auto before = capture();
    const SlotContents leaving { before.parameters, before.session.preset };
    const auto arriving = before.session.slots.inactive.value_or (leaving);

    state.loadPreset (shown (arriving.preset), arriving.settings);
    writeSlots ({ ! before.session.slots.bActive, leaving });
    commit (before);
}

void EditSession::copySlot (Slot from)
{
    takeInFromHost();
    const auto before = capture();
    const SlotContents active { before.parameters, before.session.preset };

    if (from == activeSlot())
    {
        writeSlots ({ before.session.slots.bActive, active });
    }
    else
    {
        const auto source = before.session.slots.inactive.value_or (active);
        state.loadPreset (shown (source.preset), source.settings);
    }

    commit (before);
}
