#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// Which preset the settings came from, and whether any setting has changed since. The name is
// written on the message thread and by state restore, under a lock the audio thread never
// takes; a parameter change from any thread only raises the mark and the change count.
class CurrentPreset : private juce::AudioProcessorValueTreeState::Listener
{
public:
    explicit CurrentPreset (juce::AudioProcessorValueTreeState& parameters);
    ~CurrentPreset() override;

    struct Status
    {
        juce::String name; // empty while no preset has been chosen
        bool modified = false;
    };

    Status get() const;

    // Names the current preset and its mark, as a restored session or a save leaves them.
    void set (const Status& status);

    // Runs a load that sets parameters: its own changes are not edits, and on success the
    // preset is current and unmodified. A failed load changes nothing here.
    juce::Result load (const juce::String& name, const std::function<juce::Result()>& apply);
    // The same, leaving the preset named and marked as given: an undo step's or an A/B slot's.
    juce::Result load (const Status& status, const std::function<juce::Result()>& apply);

    // Grows with every change of the name or the mark, so that an editor can poll it cheaply.
    juce::uint32 changeCount() const noexcept { return changes.load (std::memory_order_relaxed); }

private:
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    juce::AudioProcessorValueTreeState& parameters;
    juce::CriticalSection nameLock;
    juce::String name;
    std::atomic<bool> modified { false };
    std::atomic<bool> loading { false };
    std::atomic<juce::uint32> changes { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CurrentPreset)
};
