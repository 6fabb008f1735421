#pragma once

#include "SessionSettings.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

// What a state block brings back: the parameters, when it names any, the bypass and the rest of
// the session.
struct RestoredState
{
    std::optional<SettingSet> parameters; // as the parameters hold them once set
    bool bypassed = false;
    SessionSettings session;
};

// The plug-in's saved state: the parameters as PARAM children of the root, with the session's
// settings as attributes of the root and the A/B slot not in use as a child. The zoom, the
// preset and the slots are written only once they have been used, so a session that never used
// them saves the same bytes as the first release did; so is the render quality, only while it
// is above "same as playback", and the bypass, only while on. The oversampling mode is written
// as an attribute too, for readers of the first release; the parameter is its owner.
void writeState (const SettingSet& parameters, bool bypassed, const SessionSettings& session, juce::MemoryBlock& destination);

// What a state block holds. Parameters the block leaves out, or gives no number, keep their
// present values; so do the gain-match switch and the zoom when the block has none. A block
// without a render quality was saved at "same as playback"; one out of range is taken as the
// nearest choice. A block without the saturation was saved before the clean one existed, and
// keeps the classic one. A block without the bypass plays. A block that is not a state of this
// plug-in gives nothing back.
std::optional<RestoredState> readState (const void* data, int sizeInBytes, const juce::AudioProcessorValueTreeState& parameters,
                                        const SessionSettings& present);
