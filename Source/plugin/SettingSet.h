#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <optional>

// A complete set of the plug-in's settings: every parameter's plain value. Presets, the A/B
// slots, undo steps and host programs each hold one; everything that moves the parameters as a
// whole goes through it.
struct SettingSet
{
    // Plain values in the order of settingIds (the order preset files are written in).
    std::array<float, 12> values {};

    bool operator== (const SettingSet& other) const noexcept { return values == other.values; }
    bool operator!= (const SettingSet& other) const noexcept { return ! (*this == other); }
};

// The parameter IDs in the order SettingSet holds their values.
const std::array<juce::String, 12>& settingIds();

// The parameters' present values.
SettingSet captureSettings (const juce::AudioProcessorValueTreeState& parameters);

// Every parameter at its default.
SettingSet defaultSettings (const juce::AudioProcessorValueTreeState& parameters);

// Sets every parameter, each as one change gesture, so that a host recording automation keeps
// the whole set. Values out of range are clamped.
void applySettings (juce::AudioProcessorValueTreeState& parameters, const SettingSet& settings);

// The settings as PARAM children (id, value) of an element, as the parameter tree writes them.
void writeSettings (const SettingSet& settings, juce::XmlElement& parent);

// The settings an element's PARAM children hold; parameters it leaves out, or gives no number,
// take their values from fallback. Nothing when no child names a parameter.
std::optional<SettingSet> readSettings (const juce::XmlElement& parent, const SettingSet& fallback);
