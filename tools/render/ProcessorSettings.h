#pragma once

#include "processor/PluginProcessor.h"

// The settings a render, a snapshot or a plot applies to a fresh processor, in the order given
// on the command line: a preset first, then single parameters, then the gain-match switch and
// the render quality and the saturation. With delta, the output is only what the processing adds.
struct ProcessorSettings
{
    juce::String preset;
    juce::StringArray settingOrder;
    juce::StringPairArray settings;
    juce::String gainMatch;
    bool delta = false;
    juce::String renderOversampling; // same, 2x or 4x; empty leaves the instance's
    juce::String saturation;         // clean or classic; empty leaves the instance's (clean)

    // Parses "id=value"; a later value for the same id replaces an earlier one.
    juce::Result addSetting (const juce::String& assignment);
};

// A factory preset by name, then a user preset from the per-user preset folder by name
// (Sub/Name for a subfolder), or a preset file named with ".xml". Names match in any case; of
// user presets that differ only in case, the one spelled exactly as given is chosen, and a
// name that matches several but none exactly is refused with their names.
juce::Result applyPreset (NorvaneProcessor& processor, const juce::String& nameOrFile);

// Applies the settings and starts the engine in the chosen oversampling mode, as a host does
// when it restores them.
juce::Result configure (NorvaneProcessor& processor, const ProcessorSettings& settings);

// The parameters that differ from their defaults, the gain-match switch, a render quality above
// "same as playback" and the saturation, as id=value text, and "delta" while the output plays the
// delta.
juce::String settingsText (NorvaneProcessor& processor);

// A parameter's range as text: "Off/2x/4x" or "-9.6 to 9.6".
juce::String rangeText (juce::RangedAudioParameter& parameter);

// The render quality's choices, in the order of their values.
extern const juce::StringArray renderOversamplingChoices;

// The saturation's choices: clean (true) first.
extern const juce::StringArray saturationChoices;
