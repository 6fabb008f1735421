#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

// One factory preset: the eight values that shape the sound. Input and output gain, mix and
// oversampling are the same for every factory preset.
struct FactoryPreset
{
    const char* name;
    float warmth;
    float character;
    float transientSoftness;
    float attackSmooth;
    float spectralTilt;
    float presence;
    float cohesion;
    float stereoFocus;
};

// In the order the preset files are written.
inline constexpr std::array<FactoryPreset, 16> factoryPresets {{
    { "Default",           35.0f,   0.0f, 30.0f, 25.0f,   0.0f,  0.0f, 25.0f,  0.0f },
    { "Subtle Glow",       20.0f,  10.0f, 15.0f, 15.0f,   0.0f,  0.0f, 15.0f,  0.0f },
    { "Vocal Silk",        40.0f,  25.0f, 35.0f, 30.0f, -10.0f,  2.0f, 20.0f,  0.0f },
    { "Broadcast",         30.0f,  10.0f, 25.0f, 20.0f,  -5.0f,  1.5f, 30.0f, 10.0f },
    { "Drum Cohesion",     25.0f, -15.0f, 20.0f, 15.0f,  -5.0f,  0.0f, 35.0f,  5.0f },
    { "Percussion Smooth", 30.0f,  15.0f, 45.0f, 35.0f, -10.0f, -1.0f, 20.0f,  0.0f },
    { "Bass Foundation",   40.0f, -10.0f, 20.0f, 15.0f, -15.0f,  0.0f, 25.0f, 15.0f },
    { "Acoustic Touch",    25.0f,  20.0f, 20.0f, 20.0f,   5.0f,  1.0f, 15.0f,  0.0f },
    { "Guitar Tone",       35.0f,  -5.0f, 25.0f, 20.0f,  -5.0f,  3.0f, 20.0f,  0.0f },
    { "Piano Warmth",      30.0f,  30.0f, 15.0f, 15.0f,  -5.0f,  0.5f, 15.0f,  0.0f },
    { "String Ensemble",   35.0f,  25.0f, 30.0f, 25.0f, -10.0f,  1.5f, 30.0f, 10.0f },
    { "Pad Texture",       45.0f,  20.0f, 35.0f, 30.0f, -15.0f,  0.0f, 25.0f,  5.0f },
    { "Mix Glue",          30.0f,   5.0f, 25.0f, 20.0f,  -5.0f,  0.0f, 35.0f, 10.0f },
    { "Master Polish",     25.0f,  10.0f, 20.0f, 15.0f,   0.0f,  0.5f, 20.0f,  5.0f },
    { "Tape Console",      45.0f, -20.0f, 30.0f, 25.0f, -15.0f,  0.0f, 30.0f,  0.0f },
    { "Stereo Tightener",  25.0f,   5.0f, 20.0f, 15.0f,   0.0f,  0.0f, 25.0f, 30.0f },
}};

// The factory preset with this name, ignoring case, or nullptr.
const FactoryPreset* findFactoryPreset (const juce::String& name);

// The factory preset at a position of the table, or nullptr.
const FactoryPreset* factoryPresetAt (int index);

// A preset document: a "Parameters" element with presetName, pluginVersion and isFactory,
// and one PARAM child (id, value) per parameter.
std::unique_ptr<juce::XmlElement> createPresetXml (const FactoryPreset& preset);

// The same document for the parameters' present values, as a user's own preset.
std::unique_ptr<juce::XmlElement> createPresetXml (const juce::String& name, juce::AudioProcessorValueTreeState& state);

// What a preset does to the parameters it does not name: a document applied on top of other
// settings keeps them; a preset loaded as a whole sets them to their defaults.
enum class UnnamedParameters
{
    keep,
    reset
};

// Sets the parameters named in a preset document, each as one change gesture so that a host
// records it. Values out of range are clamped; a PARAM without a value sets its parameter to
// the default. Anything that is not a preset (wrong root, no known parameter, a value that is
// not a number) changes nothing and fails with a short reason.
juce::Result applyPresetXml (const juce::XmlElement& preset, juce::AudioProcessorValueTreeState& state,
                             UnnamedParameters unnamed = UnnamedParameters::keep);

// Writes a document so that the file is either replaced whole or left as it was.
bool writePresetFile (const juce::XmlElement& document, const juce::File& target);

// Keeps the per-user preset folder and writes the factory presets that are missing from it,
// once, at construction.
class PresetManager
{
public:
    PresetManager();

    static juce::File getPresetDirectory();

    // Writes every factory preset whose file is missing; existing files are never touched.
    // A folder or file that cannot be written is skipped silently.
    void createFactoryPresetsIfNeeded();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
};
