/*
 * Looks up factory presets in the constant table by name (ignoring case) or by position, turns a
 * record back into its position, and derives the file name and full setting set that each record
 * yields.
 */
#include "FactoryPresets.h"

const FactoryPreset* findFactoryPreset (const juce::String& name)
{
    for (const auto& preset : factoryPresets)
        if (name.equalsIgnoreCase (preset.name))
            return &preset;

    return nullptr;
}

const FactoryPreset* factoryPresetAt (int index)
{
    // isPositiveAndBelow also rejects negatives, so the -1 that marks a user entry gives nullptr.
    return juce::isPositiveAndBelow (index, (int) factoryPresets.size()) ? &factoryPresets[(size_t) index] : nullptr;
}

int factoryIndexOf (const FactoryPreset& preset)
{
    // Pointer difference, so the preset must be an element of factoryPresets itself, such as a
    // pointer from findFactoryPreset or factoryPresetAt, and not a copy of one.
    return (int) (&preset - factoryPresets.data());
}

juce::String factoryFileName (const FactoryPreset& preset)
{
    return juce::File::createLegalFileName (preset.name);
}

SettingSet settingsOf (const FactoryPreset& preset)
{
    return { { preset.warmth, preset.character, preset.transientSoftness, preset.attackSmooth,
               preset.spectralTilt, preset.presence, preset.cohesion, preset.stereoFocus,
               0.0f, 0.0f, 100.0f, 0.0f } };
}
