#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "SettingSet.h"

#include <optional>

// The A/B slot not in use: its settings and the preset they came from.
struct SavedSlot
{
    SettingSet settings;
    juce::String presetName;
    bool presetModified = false;
};

// The plug-in's saved state: the parameter tree, with the gain-match switch, the engine's
// oversampling mode, the editor's zoom and the current preset as attributes of its root, and
// the A/B slot not in use as a child. The zoom, the preset's name and modified mark, and the
// slots are written only once they have been used, so a session that never used them saves
// the same bytes as the first release did.
struct EngineSettings
{
    bool autoGainEnabled = false;
    int oversamplingMode = 0;
    float editorZoom = 0.0f; // 0: none chosen, and none written, so older states save unchanged
    juce::String presetName;
    bool presetModified = false;
    bool slotBActive = false;
    std::optional<SavedSlot> inactiveSlot; // none while the slots have never been told apart
};

// The settings a restored block names; any may be missing.
struct RestoredSettings
{
    std::optional<bool> autoGainEnabled;
    std::optional<int> oversamplingMode; // brought into 0..2
    std::optional<float> editorZoom;     // brought into the offered range
    juce::String presetName;             // empty when the block names none
    bool presetModified = false;
    bool slotBActive = false;
    std::optional<SavedSlot> inactiveSlot; // none when the block holds no other slot
};

void writeState (juce::AudioProcessorValueTreeState& parameters, EngineSettings settings, juce::MemoryBlock& destination);

// Replaces the parameters with those a state block holds. Parameters the block leaves out, or
// gives no number, keep their present values. A block that is not a state of this plug-in
// changes nothing and gives nothing back.
std::optional<RestoredSettings> readState (const void* data, int sizeInBytes, juce::AudioProcessorValueTreeState& parameters);
