#pragma once

#include "settings/SettingSet.h"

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

// In the order the preset files are written and hosts list their programs.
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

// A factory preset's position in the table.
int factoryIndexOf (const FactoryPreset& preset);

// The name its file has in the preset folder, without ".xml".
juce::String factoryFileName (const FactoryPreset& preset);

// All twelve settings of a factory preset: its eight values, then the four every factory
// preset shares: unity gains, fully wet, no oversampling.
SettingSet settingsOf (const FactoryPreset& preset);
