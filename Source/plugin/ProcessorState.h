#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "SettingSet.h"

#include <optional>

// What a session keeps beyond the parameters: the instance's own switches, the editor's zoom,
// the preset the settings came from and the A/B slots.
struct SessionSettings
{
    bool gainMatch = false;
    bool bypassed = false; // written only while bypassed, so older states save unchanged
    int renderOversampling = 0; // 0 same as playback, 1 2x, 2 4x; not written while 0
    bool cleanSaturation = false; // written only while clean: older states play classic
    float editorZoom = 0.0f; // 0: none chosen, and none written, so older states save unchanged
    PresetStatus preset;
    bool slotBActive = false;
    std::optional<SlotContents> inactiveSlot; // none while the slots have never been told apart
};

// The plug-in's saved state: the parameter tree, with the session settings as attributes of its
// root and the A/B slot not in use as a child. The zoom, the preset and the slots are written
// only once they have been used, so a session that never used them saves the same bytes as the
// first release did; so is the render quality, only while it is above "same as playback". The
// oversampling mode is written as an attribute too, for readers of the first release; the
// parameter is its owner.
void writeState (juce::AudioProcessorValueTreeState& parameters, const SessionSettings& session, juce::MemoryBlock& destination);

// Replaces the parameters with those a state block holds and gives back its session settings.
// Parameters the block leaves out, or gives no number, keep their present values; so do the
// gain-match switch and the zoom when the block has none. A block without a render quality was
// saved at "same as playback"; one out of range is taken as the nearest choice. A block without
// the saturation was saved before the clean one existed, and keeps the classic one. A block without
// the bypass plays. A block that is not a state of this plug-in changes nothing and gives
// nothing back.
std::optional<SessionSettings> readState (const void* data, int sizeInBytes, juce::AudioProcessorValueTreeState& parameters,
                                          const SessionSettings& present);
