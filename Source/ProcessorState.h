#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

// The plug-in's saved state: the parameter tree, with the gain-match switch, the engine's
// oversampling mode and the editor's zoom as attributes of its root.
struct EngineSettings
{
    bool autoGainEnabled = false;
    int oversamplingMode = 0;
    float editorZoom = 0.0f; // 0: none chosen, and none written, so older states save unchanged
};

// The settings a restored block names; either may be missing.
struct RestoredSettings
{
    std::optional<bool> autoGainEnabled;
    std::optional<int> oversamplingMode; // brought into 0..2
    std::optional<float> editorZoom;     // brought into the offered range
};

void writeState (juce::AudioProcessorValueTreeState& parameters, EngineSettings settings, juce::MemoryBlock& destination);

// Replaces the parameters with those a state block holds. Parameters the block leaves out, or
// gives no number, keep their present values. A block that is not a state of this plug-in
// changes nothing and gives nothing back.
std::optional<RestoredSettings> readState (const void* data, int sizeInBytes, juce::AudioProcessorValueTreeState& parameters);
