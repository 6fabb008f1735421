/*
 * Maps host program numbers onto the factory table. Positions 0 to 15 are the sixteen factory
 * presets, and position 16 is the current-settings entry, so the list holds one more program than
 * the table.
 */
#include "HostPrograms.h"
#include "FactoryPresets.h"

int numPrograms()
{
    return (int) factoryPresets.size() + 1;
}

int currentSettingsProgram()
{
    return (int) factoryPresets.size();
}

int currentProgramIndex (const PresetStatus& current)
{
    // The name must match exactly, case included; any other name falls through to the
    // current-settings entry.
    for (int i = 0; i < (int) factoryPresets.size(); ++i)
        if (current.name == factoryPresets[(size_t) i].name)
            return i;

    return currentSettingsProgram();
}

std::optional<Program> programAt (int index)
{
    if (const auto* preset = factoryPresetAt (index))
        return Program { { preset->name, false }, settingsOf (*preset) };

    return std::nullopt;
}

juce::String programName (int index)
{
    if (index == currentSettingsProgram())
        return "(Current settings)";

    const auto* preset = factoryPresetAt (index);
    return preset != nullptr ? preset->name : "";
}
