#pragma once

#include "settings/SettingSet.h"

#include <optional>

// The host's program list: the factory presets in table order, then one entry that stands for
// the settings as they are, current while no factory preset is: in a fresh instance, after a
// user preset and once a preset file is deleted. An edited factory preset stays current.
//
// Hosts re-apply the current program at moments of their own choosing, a VST3 host after
// restoring a session among them; JUCE's VST3 wrapper hands a program change through only when
// it differs from getCurrentProgram. So re-applying the current program never loads anything
// over a restored or edited session: the entry for the settings as they are changes nothing,
// and the wrapper drops the edited preset's own index. A preset chosen from the list loads.

int numPrograms();

// The program standing for the settings as they are: the last in the list, so that the factory
// presets keep the positions hosts have stored.
int currentSettingsProgram();

int currentProgramIndex (const PresetStatus& current);

// What choosing a program loads: the factory preset at that position, as just loaded; nothing
// for the current settings or a position outside the list.
struct Program
{
    PresetStatus preset;
    SettingSet settings;
};

std::optional<Program> programAt (int index);

juce::String programName (int index);
