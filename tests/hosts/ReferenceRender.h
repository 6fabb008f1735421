#pragma once

#include "HostedPlugin.h"

#include <vector>

// What the in-process NorvaneProcessor does with a signal: the built norvane-render runs the
// same processor block by block, and writes the state block of the settings it used.
struct ReferenceSettings
{
    juce::String preset;          // a factory preset name, or empty
    juce::StringArray settings;   // "id=value" pairs applied after the preset
    bool gainMatch = false;
    int blockSize = 512;

    // The settings reach the processor after its preparation (see asRestoredBy).
    bool settingsAfterPrepare = false;

    // The render quality: same, 2x or 4x; empty leaves the renderer's default.
    juce::String renderOversampling {};

    // The saturation: clean or classic; empty leaves the renderer's default (clean).
    juce::String saturation {};
};

struct ReferenceRender
{
    juce::AudioBuffer<float> audio; // latency kept, as a host records it
    juce::MemoryBlock state;        // the processor's state block for these settings
    int latency = -1;               // the latency the processor reported
    juce::String error;             // empty when the render worked
};

ReferenceRender renderReference (const juce::AudioBuffer<float>& input, double sampleRate, const ReferenceSettings& settings);

// The twelve parameter values a processor state block holds, in parameter order and plain units;
// fewer if the block holds fewer.
std::vector<double> parameterValuesIn (const juce::MemoryBlock& state);

// The same settings with the order in which a format's wrapper prepares the processor and
// restores a session. JUCE's VST3 wrapper prepares when the host activates the plug-in, after
// the host restored its state. JUCE's LV2 wrapper prepares when the host creates the plug-in,
// so a restored state always arrives in a prepared processor, and the first block takes it.
ReferenceSettings asRestoredBy (PluginKind kind, ReferenceSettings settings);

// A stereo or mono test signal that drives every stage: a low tone whose level swells from
// quiet to loud, a tone that differs between the channels, bursts of noise and sharp clicks.
juce::AudioBuffer<float> hostTestSignal (int numChannels, int numSamples, double sampleRate);
