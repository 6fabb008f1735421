/*
 * Maps the host's program numbers to the factory preset table: by name for the current preset, and
 * by position for loading and naming.
 */
#include "HostPrograms.h"
#include "PluginProcessor.h"
#include "PresetLibrary.h"

int currentProgramIndex (const CurrentPreset& preset)
{
    const auto name = preset.get().name;

    // The first factory preset with the same name gives the index.
    for (int i = 0; i < (int) factoryPresets.size(); ++i)
        if (name == factoryPresets[(size_t) i].name)
            return i;

    return 0;
}

void loadProgram (NorvaneProcessor& processor, int index)
{
    if (const auto* preset = factoryPresetAt (index))
        loadPreset (processor, { preset->name, index, {} });
}

juce::String programName (int index)
{
    const auto* preset = factoryPresetAt (index);
    return preset != nullptr ? preset->name : "";
}
