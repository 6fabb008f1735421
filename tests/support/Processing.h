#pragma once

#include "processor/PluginProcessor.h"

// Chooses the oversampling mode (0 Off, 1 2x, 2 4x) as a host does, through the parameter; the
// engine prepares for it, or switches to it at the next block.
void chooseOversampling (NorvaneProcessor& processor, int mode);

namespace TestSupport
{
// Sets a parameter as a host does, in the parameter's own units.
void setParameter (NorvaneProcessor& processor, const juce::String& id, float plainValue);

// Mono in and out for 1 channel, stereo for 2; false when the processor refuses the layout.
bool useChannels (NorvaneProcessor& processor, int numChannels);

// Chooses the oversampling mode (0 Off, 1 2x, 2 4x) and prepares for it, as a host does when
// it reopens a session.
void prepareInMode (NorvaneProcessor& processor, double sampleRate, int blockSize, int mode);

// Processes a copy of the signal in blocks of the given size and returns the output.
juce::AudioBuffer<float> processInBlocks (NorvaneProcessor& processor, const juce::AudioBuffer<float>& input, int blockSize);
}
