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

// A preset's settings as loading it sets them: every parameter but the oversampling choice, a
// quality of the instance like the render quality, which stays as it is now.
SettingSet presetKeepingQuality (SettingSet preset, const SettingSet& present);

// The settings as the parameters hold them once set: clamped into range and snapped to steps.
SettingSet settingsAsHeld (const juce::AudioProcessorValueTreeState& parameters, const SettingSet& settings);

// Which parameters a change of the whole set touches: every one, so that a host recording
// automation keeps the whole set (a preset, a slot), or only those whose value changes (an undo
// step, which must leave the others as they are). A restore touches those whose value changes
// too, and not as a gesture: it is no one's edit, and a host recording automation must not
// take it for one.
enum class Touch
{
    everyParameter,
    changedOnes,
    restore
};

// Sets the parameters to the settings, each touched one as one change gesture but for a
// restore. Values out of range are clamped.
void applySettings (juce::AudioProcessorValueTreeState& parameters, const SettingSet& settings, Touch touch = Touch::everyParameter);

// The order PARAM children are written in: a preset file's (that of settingIds), or the saved
// state's, by id, as the first releases' parameter tree wrote them.
enum class SettingOrder
{
    presetFile,
    byId
};

// The settings as PARAM children (id, value) of an element: the one writer of those children,
// for the saved state, the A/B slot and the preset files.
void writeSettings (const SettingSet& settings, juce::XmlElement& parent, SettingOrder order = SettingOrder::presetFile);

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
