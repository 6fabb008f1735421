#pragma once

#include "plugin/SettingSet.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// Which preset the settings came from, and whether any setting has changed since. The name is
// written on the message thread and by state restore, under a lock held only to copy it; a
// parameter change from any thread only raises the mark and the change count.
class CurrentPreset : private juce::AudioProcessorValueTreeState::Listener
{
public:
    using Status = PresetStatus;

    explicit CurrentPreset (juce::AudioProcessorValueTreeState& parameters);
    ~CurrentPreset() override;

    Status get() const;

    // Names the current preset and its mark, as a restored session or a save leaves them.
    void set (const Status& status);

    // Sets the parameters to a preset's settings, changes that are not edits, and names the
    // preset and its mark: unmodified for a preset just loaded, as they were for an undo step
    // or an A/B slot. A value that a host changed while the settings were loading is an edit:
    // the preset is marked modified once they are in.
    void load (const Status& status, const SettingSet& settings, Touch touch = Touch::everyParameter);

    // Grows with every change of the name or the mark, so that an editor can poll it cheaply.
    juce::uint32 changeCount() const noexcept { return changes.load (std::memory_order_relaxed); }

private:
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    juce::AudioProcessorValueTreeState& parameters;
    juce::CriticalSection nameLock;
    juce::String name;
    std::atomic<bool> modified { false };
    std::atomic<int> loads { 0 };
    std::atomic<juce::uint32> changes { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CurrentPreset)
};
