#include "HostPrograms.h"
#include "CurrentPreset.h"
#include "FactoryPresets.h"

int numPrograms()
{
    return (int) factoryPresets.size() + 1;
}

int currentSettingsProgram()
{
    return (int) factoryPresets.size();
}

int currentProgramIndex (const CurrentPreset& preset)
{
    const auto name = preset.get().name;

    for (int i = 0; i < (int) factoryPresets.size(); ++i)
        if (name == factoryPresets[(size_t) i].name)
            return i;

    return currentSettingsProgram();
}

void loadProgram (CurrentPreset& current, int index)
{
    if (const auto* preset = factoryPresetAt (index))
        current.load ({ preset->name, false }, settingsOf (*preset));
}

juce::String programName (int index)
{
    if (index == currentSettingsProgram())
        return "(Current settings)";

    const auto* preset = factoryPresetAt (index);
    return preset != nullptr ? preset->name : "";
}
