#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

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

// Which preset the settings came from, and whether any of them changed since.
struct PresetStatus
{
    juce::String name; // empty while no preset has been chosen
    bool modified = false;

    bool operator== (const PresetStatus& other) const { return name == other.name && modified == other.modified; }
    bool operator!= (const PresetStatus& other) const { return ! (*this == other); }
};

// What an A/B slot holds: its settings and the preset they came from.
struct SlotContents
{
    SettingSet settings;
    PresetStatus preset;

    bool operator== (const SlotContents& other) const { return settings == other.settings && preset == other.preset; }
    bool operator!= (const SlotContents& other) const { return ! (*this == other); }
};

// The parameter IDs in the order SettingSet holds their values.
const std::array<juce::String, 12>& settingIds();

// Where SettingSet holds a parameter's value, or -1 for an ID that names none.
int settingIndexOf (const juce::String& id);

// The parameters' present values.
SettingSet captureSettings (const juce::AudioProcessorValueTreeState& parameters);

// Every parameter at its default.
SettingSet defaultSettings (const juce::AudioProcessorValueTreeState& parameters);

// The settings as the parameters hold them once set: clamped into range and snapped to steps.
SettingSet settingsAsHeld (const juce::AudioProcessorValueTreeState& parameters, const SettingSet& settings);

// Which parameters a change of the whole set touches: every one, so that a host recording
// automation keeps the whole set (a preset, a slot), or only those whose value changes (an undo
// step, which must leave the others as they are).
enum class Touch
{
    everyParameter,
    changedOnes
};

// Sets the parameters to the settings, each touched one as one change gesture. Values out of
// range are clamped.
void applySettings (juce::AudioProcessorValueTreeState& parameters, const SettingSet& settings, Touch touch = Touch::everyParameter);

// The settings as PARAM children (id, value) of an element, as the parameter tree writes them.
void writeSettings (const SettingSet& settings, juce::XmlElement& parent);

// What an element's PARAM children say of the settings, by the one rule that the state, the
// preset files and the A/B slots share: a child names a parameter by its id; a child without a
// value stands for the parameter's default; a value that is not one whole number (an infinity
// is one, out of range; NaN is none) is no value, so the parameter keeps its value in base and
// the child's id is listed. Parameters no
// child names keep their values in base.
struct SettingsReading
{
    SettingSet settings;
    bool namesAParameter = false;
    juce::StringArray notNumbers;
};

SettingsReading readSettings (const juce::XmlElement& parent, const SettingSet& base, const SettingSet& defaults);
