#pragma once

#include <juce_core/juce_core.h>

class CurrentPreset;
class NorvaneProcessor;

// The host's program list: the factory presets, in table order.
//
// A host may restore a program index around a session's state. Before the state, the state
// overwrites what the program set. After it, the wrappers do not pass it on: JUCE's VST3
// wrapper forwards a program change only when it differs from getCurrentProgram, which names
// the restored preset; its LV2 wrapper calls setCurrentProgram only for a preset of the
// manifest, never for a saved state. So every program change that arrives is a choice, and
// loads, even the current preset again.

// The current preset's position in the list; 0 while it is not a factory preset.
int currentProgramIndex (const CurrentPreset& preset);

// Loads the factory preset at a position; does nothing for one outside the list.
void loadProgram (NorvaneProcessor& processor, int index);

juce::String programName (int index);
