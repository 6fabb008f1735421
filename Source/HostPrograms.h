#pragma once

#include <juce_core/juce_core.h>

class CurrentPreset;
class NorvaneProcessor;

// The host's program list: the factory presets, in table order.
//
// A host restoring a session may also restore a program index, before or after the state.
// Before, the state overwrites what the program set. After, the wrappers never pass it on:
// the VST3 wrapper hands a program change to the processor only when the index differs from
// getCurrentProgram, which after a restore names the restored preset, and the controller's
// own resync after a restore sends that same index; the LV2 wrapper calls setCurrentProgram
// only for a preset of the manifest, whose state holds a program index, never for a saved
// state, which holds the plug-in's state block instead. So every program change that reaches
// the processor is chosen on purpose and loads, even the current preset again.

// The current preset's position in the list; 0 while it is not a factory preset.
int currentProgramIndex (const CurrentPreset& preset);

// Loads the factory preset at a position; does nothing for one outside the list.
void loadProgram (NorvaneProcessor& processor, int index);

juce::String programName (int index);
