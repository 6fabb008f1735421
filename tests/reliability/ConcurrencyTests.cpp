// Every thread a host drives the plug-in from, at once. Run under ThreadSanitizer too, where a
// data race on anything they share fails the run.

#include "editor/EditorParts.h"
#include "editor/PluginEditor.h"
#include "ReliabilityTestUtils.h"
#include "Processing.h"
#include "presets/PresetFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <functional>
#include <thread>

using namespace ReliabilityTest;

namespace
{
// Each of the four threads has to get this far before the test ends; no thread waits for time.
constexpr int minimumBlocks = 200;
constexpr int minimumAutomationRounds = 200;
constexpr int minimumStateRoundTrips = 50;
constexpr int minimumEditors = 20;

// Long enough for the meters' 30 Hz timer to read the published values on its own at least once.
constexpr int editorOpenMilliseconds = 40;

struct Progress
{
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::atomic<int> nonFiniteBlocks { 0 };
    std::atomic<int> automationRounds { 0 };
    std::atomic<int> stateRoundTrips { 0 };
    int editors = 0;
    int meterReads = 0;

    bool isDone() const
    {
        return blocks >= minimumBlocks && automationRounds >= minimumAutomationRounds
               && stateRoundTrips >= minimumStateRoundTrips && editors >= minimumEditors && meterReads >= minimumEditors;
    }
};

void processAudio (NorvaneProcessor& processor, Progress& progress)
{
    juce::AudioBuffer<float> block (2, 256);
    SongMaterial material (48000.0, 1);
    juce::MidiBuffer midi;

    while (progress.running)
    {
        material.fill (block);
        processor.processBlock (block, midi);

        if (! allFinite (block))
            ++progress.nonFiniteBlocks;

        ++progress.blocks;
    }
}

// Every parameter moves every round; the oversampling choice only now and then, since each
// change prepares the engine again.
void automate (NorvaneProcessor& processor, Progress& progress)
{
    juce::Random random (2);

    while (progress.running)
    {
        for (auto* parameter : processor.getParameters())
        {
            const auto isOversampling = dynamic_cast<juce::RangedAudioParameter&> (*parameter).paramID == ParameterLayout::IDs::oversampling;

            if (! isOversampling || random.nextInt (40) == 0)
                parameter->setValueNotifyingHost (random.nextFloat());
        }

        processor.sessionState.setSwitch (&SessionSwitches::gainMatch, (bool) (random.nextBool()));
        ++progress.automationRounds;
        std::this_thread::yield();
    }
}

void saveAndRestore (NorvaneProcessor& processor, Progress& progress)
{
    juce::MemoryBlock saved;

    while (progress.running)
    {
        processor.getStateInformation (saved);
        processor.setStateInformation (saved.getData(), (int) saved.getSize());
        ++progress.stateRoundTrips;
    }
}

// On the message thread: opens the editor, lets its timers and callbacks run for a moment (the
// meters read what the audio thread publishes, and a click clears a clip mark), closes it as a
// host does, and goes again until every thread has done its share.
void cycleEditors (NorvaneProcessor& processor, Progress& progress)
{
    if (progress.isDone())
    {
        progress.running = false;
        juce::MessageManager::getInstance()->stopDispatchLoop();
        return;
    }

    auto* editor = processor.createEditorIfNeeded();
    ++progress.editors;

    juce::Timer::callAfterDelay (editorOpenMilliseconds, [&processor, &progress, editor]
    {
        auto& meters = *EditorParts::find<StageMeters> (*editor);
        meters.refresh();
        acknowledgeClip (processor.meters().output);
        ++progress.meterReads;

        processor.editorBeingDeleted (editor);
        delete editor;
        cycleEditors (processor, progress);
    });
}
}

TEST (Concurrency, AudioAutomationStateAndEditorThreadsTogether)
{
    NorvaneProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    Progress progress;

    std::thread audio ([&] { processAudio (processor, progress); });
    std::thread automation ([&] { automate (processor, progress); });
    std::thread state ([&] { saveAndRestore (processor, progress); });

    juce::MessageManager::callAsync ([&] { cycleEditors (processor, progress); });
    juce::MessageManager::getInstance()->runDispatchLoop();

    audio.join();
    automation.join();
    state.join();

    EXPECT_EQ (progress.nonFiniteBlocks, 0);
    EXPECT_EQ (processor.getActiveEditor(), nullptr);
}

namespace
{
// A host with a lock of its own, as hosts guard their model of a plug-in: taken when a
// parameter tells it of a change, and held around every restore of a state.
struct LockingHost : juce::AudioProcessorListener
{
    juce::CriticalSection lock;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { const juce::ScopedLock held (lock); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
};

// A state of the session's own settings: the slot in use, the other slot, the preset and the
// gain-match switch. It names no parameter, so restoring it leaves the parameters as they are.
juce::MemoryBlock sessionSettingsState (const char* activeSlot, const char* presetName, float otherWarmth)
{
    juce::XmlElement state ("Parameters");
    state.setAttribute ("autoGainEnabled", activeSlot[0] == 'B' ? 1 : 0);
    state.setAttribute ("presetName", presetName);
    state.setAttribute ("presetModified", 1);
    state.setAttribute ("activeSlot", activeSlot);
    auto* other = state.createNewChildElement ("InactiveSlot");
    other->setAttribute ("presetName", "Broadcast");
    auto* warmth = other->createNewChildElement ("PARAM");
    warmth->setAttribute ("id", ParameterLayout::IDs::warmth);
    warmth->setAttribute ("value", otherWarmth);

    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (state, block);
    return block;
}
}

// The user's edits call into the host (every parameter they set); a host restores the session
// from its own thread while holding its lock, which its parameter callback takes too. A restore
// must never wait for a lock of the session's that the message thread holds across such a
// call, or the two threads stop for good. The host's states carry the session's own settings
// only: restoring parameters from that thread takes the framework's listener lock, which the
// framework holds around the host's callback, so that host would deadlock with any plug-in.
TEST (Concurrency, HostRestoresWhileTheUserEditsAndNeitherWaitsForTheOther)
{
    constexpr int rounds = 3000;
    NorvaneProcessor processor;
    const auto presets = listPresets (presetFolder());
    const std::array<juce::MemoryBlock, 2> states { sessionSettingsState ("A", "Tape Console", 20.0f),
                                                    sessionSettingsState ("B", "Pad Texture", 80.0f) };

    LockingHost host;
    processor.addListener (&host);
    std::atomic<bool> editing { true };
    std::atomic<int> restores { 0 };

    std::thread hostThread ([&]
    {
        while (editing || restores < rounds)
        {
            const juce::ScopedLock held (host.lock);
            const auto& state = states[(size_t) (restores % 2)];
            processor.setStateInformation (state.getData(), (int) state.getSize());
            ++restores;
        }
    });

    auto& session = processor.session;
    for (int round = 0; round < rounds; ++round)
    {
        session.perform ([&] { TestSupport::setParameter (processor, ParameterLayout::IDs::warmth, (float) (round % 100)); });
        session.undo();
        session.redo();
        session.switchSlot();
        session.perform ([&] { loadPreset (processor.apvts, processor.sessionState, presets[(size_t) round % presets.size()]); });
        session.copySlot (EditSession::Slot::a);
        session.undo();
    }

    editing = false;
    hostThread.join();
    processor.removeListener (&host);

    EXPECT_GE (restores.load(), rounds);
}

namespace
{
// A host that looks at the current program whenever a parameter tells it of a change, as hosts
// keep their program menus current. The framework calls it under the parameter's own lock.
struct ProgramWatchingHost : juce::AudioProcessorListener
{
    explicit ProgramWatchingHost (NorvaneProcessor& watched) : processor (watched) {}

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override
    {
        lastProgram.store (processor.getCurrentProgram(), std::memory_order_relaxed);
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    NorvaneProcessor& processor;
    std::atomic<int> lastProgram { -1 };
};

// A whole session: every parameter, the switches, a preset and both slots.
juce::MemoryBlock wholeSessionState (float warmth, bool slotB)
{
    NorvaneProcessor saved;
    saved.session.setSwitch (&SessionSwitches::gainMatch, slotB);
    saved.setCurrentProgram (slotB ? 2 : 7);
    saved.session.switchSlot();
    TestSupport::setParameter (saved, ParameterLayout::IDs::warmth, warmth);

    juce::MemoryBlock block;
    saved.getStateInformation (block);
    return block;
}
}

// Host threads choose programs and restore whole sessions while the user edits, undoes and
// redoes, flips a switch and switches and copies slots on the message thread. Nothing of ours
// holds a lock across a call that sets a parameter, which the framework makes under a lock the
// host's callback runs inside: ThreadSanitizer, which fails the run on two locks taken in both
// orders and on any value shared without an atomic or a lock, finds neither.
TEST (Concurrency, HostProgramsAndRestoresWhileTheUserEditsUndoesAndSwitchesSlots)
{
    constexpr int rounds = 300;
    NorvaneProcessor processor;
    const std::array<juce::MemoryBlock, 2> states { wholeSessionState (20.0f, false), wholeSessionState (80.0f, true) };

    ProgramWatchingHost host (processor);
    processor.addListener (&host);
    std::atomic<bool> editing { true };
    std::atomic<int> programs { 0 };
    std::atomic<int> restores { 0 };

    std::thread programThread ([&]
    {
        while (editing || programs < rounds)
            processor.setCurrentProgram (programs++ % processor.getNumPrograms());
    });
    std::thread restoreThread ([&]
    {
        while (editing || restores < rounds)
        {
            const auto& state = states[(size_t) (restores++ % 2)];
            processor.setStateInformation (state.getData(), (int) state.getSize());
        }
    });

    auto& session = processor.session;
    for (int round = 0; round < rounds; ++round)
    {
        session.perform ([&] { TestSupport::setParameter (processor, ParameterLayout::IDs::cohesion, (float) (round % 100)); });
        session.undo();
        session.redo();
        session.setSwitch (&SessionSwitches::gainMatch, round % 2 == 0);
        session.switchSlot();
        session.copySlot (EditSession::Slot::a);
        session.undo();
    }

    editing = false;
    programThread.join();
    restoreThread.join();
    processor.removeListener (&host);

    EXPECT_GE (programs.load(), rounds);
    EXPECT_GE (restores.load(), rounds);
    EXPECT_GE (host.lastProgram.load(), 0);
}
