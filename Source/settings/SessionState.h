#pragma once

#include "SessionSettings.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// The live session beyond the parameters, and the one home of each of its settings: the
// switches, the editor's zoom, the preset the settings came from with its mark, and the A/B
// slots. The editor, the edit session and the processor all read it here.
//
// Any thread may read it: a host saves on a thread of its own, the audio thread reads the
// switches and automation raises the preset's mark. The switches, the zoom and the mark are
// atomics; the preset's name and the slots are copied under a lock that is held for nothing
// else, never across a call into the host or the framework.
class SessionState : private juce::AudioProcessorValueTreeState::Listener
{
public:
    explicit SessionState (juce::AudioProcessorValueTreeState& parameters);
    ~SessionState() override;

    // The whole session as it is now.
    SessionSettings get() const;
    // A restored session, all at once; the restore count grows.
    void restore (const SessionSettings& restored);
    // How many restores there have been: a change made from an older look gives way to them.
    juce::uint32 restoreCount() const noexcept { return restores.load (std::memory_order_acquire); }

    SessionSwitches switches() const noexcept { return switchState.load (std::memory_order_relaxed); }
    void setSwitches (const SessionSwitches& newSwitches) noexcept { switchState.store (newSwitches, std::memory_order_relaxed); }
    // One switch; the others stay as they are.
    template <typename Value>
    void setSwitch (Value SessionSwitches::* which, Value value) noexcept
    {
        auto changed = switches();
        changed.*which = value;
        setSwitches (changed);
    }

    float editorZoom() const noexcept { return zoom.load (std::memory_order_relaxed); }
    void setEditorZoom (float newZoom) noexcept { zoom.store (newZoom, std::memory_order_relaxed); }

    // Which preset the settings came from, and whether any setting changed since.
    PresetStatus preset() const;
    // Names the current preset and its mark, as a save or a reset leaves them.
    void setPreset (const PresetStatus& status);
    // Sets the parameters to a preset's settings, changes that are not edits, and names the
    // preset and its mark: unmodified for a preset just loaded, as they were for an undo step or
    // an A/B slot. A value that a host changed while the settings were loading is an edit: the
    // preset is marked modified once they are in.
    void loadPreset (const PresetStatus& status, const SettingSet& settings, Touch touch = Touch::everyParameter);
    // Grows with every change of the preset's name or mark, so that an editor can poll it cheaply.
    juce::uint32 presetChangeCount() const noexcept { return presetChanges.load (std::memory_order_relaxed); }

    SlotState slots() const;
    // The slots as a change made after the given count of restores leaves them: a restore that
    // came since wins, and nothing is written. Says whether they were written.
    bool setSlots (const SlotState& newSlots, juce::uint32 restoresSeen);

private:
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void markModified (bool modified) noexcept;

    juce::AudioProcessorValueTreeState& parameters;

    std::atomic<SessionSwitches> switchState;
    std::atomic<float> zoom { 0.0f };

    juce::CriticalSection copying;
    juce::String presetName;
    SlotState slotState;

    std::atomic<bool> presetModified { false };
    std::atomic<int> loads { 0 };
    std::atomic<juce::uint32> presetChanges { 0 };
    std::atomic<juce::uint32> restores { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SessionState)
};
