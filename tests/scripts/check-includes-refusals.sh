#!/usr/bin/env bash
# Runs the include checker on small scratch trees. The base tree holds one or two files per
# layer and every kind of include the layering allows, its two exceptions among them; it must be
# accepted. Each row of the table adds one include that breaks one rule and no other: the file
# that gains it is one the included file does not include back, so the include forms no pair of
# files that depend on each other unless that pair is the rule it breaks. The tree must then be
# refused, and the refusal must name the file that broke it.
set -euo pipefail
checker="${1:?usage: check-includes-refusals.sh <path to check-includes.sh>}"

# A file and the includes it holds, as written between the quotes.
base_tree=(
    "QuorinAudio/Colors.h:"
    "QuorinAudio/Panel.h:Colors.h"
    "dsp/Biquad.h:"
    "dsp/Stage.h:Biquad.h"
    "dsp/Stage.cpp:Stage.h"
    "engine/Ring.h:dsp/Biquad.h"
    "engine/Meter.cpp:Ring.h dsp/Stage.h"
    "plugin/Layout.h:engine/Ring.h dsp/Biquad.h"
    "plugin/State.cpp:Layout.h engine/Ring.h"
    "processor/PluginProcessor.h:plugin/Layout.h presets/EditSession.h presets/PresetFolder.h engine/Ring.h dsp/Stage.h"
    "processor/PluginProcessor.cpp:PluginProcessor.h presets/HostPrograms.h editor/PluginEditor.h"
    "presets/FactoryPresets.h:plugin/Layout.h"
    "presets/PresetDocument.h:plugin/Layout.h"
    "presets/PresetDocument.cpp:PresetDocument.h engine/Ring.h dsp/Biquad.h"
    "presets/CurrentPreset.h:plugin/Layout.h"
    "presets/PresetFolder.h:CurrentPreset.h FactoryPresets.h"
    "presets/PresetFolder.cpp:PresetFolder.h PresetDocument.h"
    "presets/HostPrograms.h:"
    "presets/HostPrograms.cpp:HostPrograms.h FactoryPresets.h CurrentPreset.h plugin/Layout.h"
    "presets/EditSession.h:CurrentPreset.h"
    "editor/Knob.h:QuorinAudio/Panel.h"
    "editor/PluginEditor.h:processor/PluginProcessor.h presets/PresetFolder.h Knob.h"
    "editor/PluginEditor.cpp:PluginEditor.h engine/Meter.h"
    "engine/Meter.h:"
)

# What breaks a rule | the file that gains the include | the include.
refusals=(
    "the kit includes a stage|QuorinAudio/Panel.h|dsp/Biquad.h"
    "a stage includes the kit|dsp/Stage.h|QuorinAudio/Colors.h"
    "a stage includes the engine|dsp/Stage.cpp|engine/Ring.h"
    "the engine includes the parameter layer|engine/Meter.cpp|plugin/Layout.h"
    "the parameter layer includes the presets|plugin/State.cpp|presets/PresetFolder.h"
    "the parameter layer includes the processor|plugin/State.cpp|processor/PluginProcessor.h"
    "the presets include the processor|presets/HostPrograms.cpp|processor/PluginProcessor.h"
    "the presets include the editor|presets/HostPrograms.cpp|editor/Knob.h"
    "the processor includes the kit|processor/PluginProcessor.h|QuorinAudio/Colors.h"
    "the processor's header includes the editor|processor/PluginProcessor.h|editor/PluginEditor.h"
    "the processor's source includes more of the editor than its window|processor/PluginProcessor.cpp|editor/Knob.h"
    "a file outside every layer includes a stage|Helpers.h|dsp/Biquad.h"
    "the factory table calls the current preset|presets/FactoryPresets.h|CurrentPreset.h"
    "the file format calls the current preset|presets/PresetDocument.cpp|CurrentPreset.h"
    "the current preset calls the file format|presets/CurrentPreset.h|PresetDocument.h"
    "the host's programs call the folder|presets/HostPrograms.cpp|PresetFolder.h"
    "the edit session calls the folder|presets/EditSession.h|PresetFolder.h"
    "a presets file outside the room's plan|presets/Library.h|plugin/Layout.h"
    "two stages include each other|dsp/Biquad.h|Stage.h"
)

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

add_include()
{
    mkdir -p "$(dirname "$1")"
    echo "#include \"$2\"" >> "$1"
}

build_base_tree()
{
    local entry file included
    mkdir -p "$1"
    for entry in "${base_tree[@]}"; do
        file="$1/${entry%%:*}"
        mkdir -p "$(dirname "$file")"
        echo "#pragma once" > "$file"
        for included in ${entry#*:}; do
            add_include "$file" "$included"
        done
    done
}

failures=0
row_number=0

build_base_tree "$scratch/base"
if ! output="$(bash "$checker" "$scratch/base" 2>&1)"; then
    echo "FAIL: a tree that keeps every rule was refused:"
    echo "$output"
    failures=$((failures + 1))
fi

for row in "${refusals[@]}"; do
    IFS='|' read -r what file included <<< "$row"
    tree="$scratch/$((++row_number))"
    build_base_tree "$tree"
    add_include "$tree/$file" "$included"

    if output="$(bash "$checker" "$tree" 2>&1)"; then
        echo "FAIL: accepted a tree in which $what ($file includes \"$included\")"
        failures=$((failures + 1))
    elif [[ "$output" != *"${file%.*}"* ]]; then
        echo "FAIL: refused a tree in which $what, without naming $file:"
        echo "$output"
        failures=$((failures + 1))
    fi
done

if [ "$failures" -ne 0 ]; then
    echo "$failures of $((${#refusals[@]} + 1)) scratch trees judged wrongly"
    exit 1
fi
echo "The include checker accepts the base tree and refuses all ${#refusals[@]} broken ones"
