#!/usr/bin/env bash
# Runs the include checker on small scratch trees. The base tree holds one or two files per
# layer and every kind of include the layering allows, its two exceptions among them. Each case
# plants one include in it that breaks one rule: the tree is judged without the line, where it
# must be accepted, and with it, where it must be refused once, by that rule, naming the file
# that gained the line. So a case that also broke another rule, say by closing a pair of files
# that depend on each other, fails here instead of passing for the wrong reason.
set -euo pipefail
checker="${1:?usage: check-includes-refusals.sh <path to check-includes.sh>}"

# A file and the includes it holds, as written between the quotes.
base_tree=(
    "QuorinAudio/Colors.h:"
    "QuorinAudio/Panel.h:Colors.h"
    "dsp/Biquad.h:"
    "dsp/Stage.h:Biquad.h"
    "dsp/Stage.cpp:Stage.h"
    "hosts/Echo.h:"
    "hosts/Echo.cpp:Echo.h"
    "engine/Ring.h:dsp/Biquad.h"
    "engine/Meter.cpp:Ring.h dsp/Stage.h"
    "settings/Layout.h:"
    "settings/State.cpp:Layout.h"
    "processor/PluginProcessor.h:settings/Layout.h hosts/Echo.h presets/EditSession.h presets/PresetFolder.h engine/Ring.h dsp/Stage.h"
    "processor/PluginProcessor.cpp:PluginProcessor.h presets/HostPrograms.h editor/PluginEditor.h"
    "presets/FactoryPresets.h:settings/Layout.h"
    "presets/PresetDocument.h:settings/Layout.h"
    "presets/PresetDocument.cpp:PresetDocument.h settings/State.h"
    "presets/PresetFolder.h:FactoryPresets.h settings/Layout.h"
    "presets/PresetFolder.cpp:PresetFolder.h PresetDocument.h"
    "presets/HostPrograms.h:"
    "presets/HostPrograms.cpp:HostPrograms.h FactoryPresets.h settings/Layout.h"
    "presets/EditSession.h:settings/Layout.h"
    "presets/EditSession.cpp:EditSession.h"
    "editor/Knob.h:QuorinAudio/Panel.h"
    "editor/PluginEditor.h:processor/PluginProcessor.h presets/PresetFolder.h hosts/Echo.h Knob.h"
    "editor/PluginEditor.cpp:PluginEditor.h engine/Meter.h settings/State.h"
    "engine/Meter.h:"
    "settings/State.h:"
)

# A case: the rule it breaks | the file that gains the include | the include | what breaks it.
# The rule is the one the checker names in brackets at the start of a refusal. Every layer's
# list and every file of the presets room's plan has a case, but for calls that would also
# close a pair of files, which the pairs rule refuses on its own.
refusals=(
    "layers|QuorinAudio/Panel.h|dsp/Biquad.h|the kit includes a stage"
    "layers|dsp/Stage.h|QuorinAudio/Colors.h|a stage includes the kit"
    "layers|dsp/Stage.cpp|engine/Ring.h|a stage includes the engine"
    "layers|dsp/Stage.cpp|hosts/Echo.h|a stage includes a host adapter"
    "layers|hosts/Echo.cpp|settings/Layout.h|a host adapter includes the settings model"
    "layers|hosts/Echo.cpp|dsp/Biquad.h|a host adapter includes a stage"
    "layers|engine/Meter.cpp|settings/Layout.h|the engine includes the settings model"
    "layers|engine/Meter.cpp|hosts/Echo.h|the engine includes a host adapter"
    "layers|settings/State.cpp|engine/Ring.h|the settings model includes the engine"
    "layers|settings/State.cpp|hosts/Echo.h|the settings model includes a host adapter"
    "layers|settings/State.cpp|presets/PresetFolder.h|the settings model includes the presets"
    "layers|settings/State.cpp|processor/PluginProcessor.h|the settings model includes the processor"
    "layers|presets/PresetDocument.cpp|engine/Ring.h|the presets include the engine"
    "layers|presets/PresetDocument.cpp|hosts/Echo.h|the presets include a host adapter"
    "layers|presets/PresetDocument.cpp|processor/PluginProcessor.h|the presets include the processor"
    "layers|presets/HostPrograms.cpp|editor/Knob.h|the presets include the editor"
    "layers|processor/PluginProcessor.h|QuorinAudio/Colors.h|the processor includes the kit"
    "layers|processor/PluginProcessor.h|editor/PluginEditor.h|the processor's header includes the editor"
    "layers|processor/PluginProcessor.cpp|editor/Knob.h|the processor's source includes more of the editor than its window"
    "layers|Helpers.h|dsp/Biquad.h|a file outside every layer includes a stage"
    "room calls|presets/FactoryPresets.h|PresetDocument.h|the factory table calls the file format"
    "room calls|presets/FactoryPresets.h|EditSession.h|the factory table calls the edit session"
    "room calls|presets/PresetDocument.cpp|FactoryPresets.h|the file format calls the factory table"
    "room calls|presets/PresetDocument.cpp|HostPrograms.h|the file format calls the host's programs"
    "room calls|presets/PresetDocument.cpp|EditSession.h|the file format calls the edit session"
    "room calls|presets/PresetFolder.cpp|HostPrograms.h|the folder calls the host's programs"
    "room calls|presets/PresetFolder.cpp|EditSession.h|the folder calls the edit session"
    "room calls|presets/HostPrograms.cpp|PresetDocument.h|the host's programs call the file format"
    "room calls|presets/HostPrograms.cpp|PresetFolder.h|the host's programs call the folder"
    "room calls|presets/HostPrograms.cpp|EditSession.h|the host's programs call the edit session"
    "room calls|presets/EditSession.cpp|FactoryPresets.h|the edit session calls the factory table"
    "room calls|presets/EditSession.cpp|PresetDocument.h|the edit session calls the file format"
    "room calls|presets/EditSession.cpp|PresetFolder.h|the edit session calls the folder"
    "room calls|presets/EditSession.cpp|HostPrograms.h|the edit session calls the host's programs"
    "room plan|presets/Library.h|settings/Layout.h|a presets file outside the room's plan"
    "pairs|dsp/Biquad.h|Stage.h|two stages include each other"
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

# Judges one case: its tree without the planted line keeps every rule, and with it breaks the
# case's rule alone, in one refusal that names the planted file. Prints what it found.
judge_case()
{
    local rule="$1" file="$2" included="$3" what="$4" tree="$5" output refusals
    local planted="$file includes \"$included\""

    build_base_tree "$tree"
    if ! output="$(bash "$checker" "$tree" 2>&1)"; then
        echo "FAIL: $what: the tree is refused even without the planted line ($planted):"
        echo "$output"
        return 1
    fi

    add_include "$tree/$file" "$included"
    if output="$(bash "$checker" "$tree" 2>&1)"; then
        echo "FAIL: $what: accepted ($planted)"
        return 1
    fi
    refusals="$(grep '^\[' <<< "$output" || true)"
    if [ "$(grep -c . <<< "$refusals")" -ne 1 ] || [[ "$refusals" != "[$rule] "*"${file%.*}"* ]]; then
        echo "FAIL: $what: expected one refusal, by [$rule] and naming $file ($planted), got:"
        echo "$output"
        return 1
    fi
    echo "ok: [$rule] alone: $what ($planted); without that line the tree keeps every rule"
}

failures=0
row_number=0

for row in "${refusals[@]}"; do
    IFS='|' read -r rule file included what <<< "$row"
    judge_case "$rule" "$file" "$included" "$what" "$scratch/$((++row_number))" || failures=$((failures + 1))
done

if [ "$failures" -ne 0 ]; then
    echo "$failures of ${#refusals[@]} cases judged wrongly"
    exit 1
fi
echo "The include checker refuses each of the ${#refusals[@]} cases by its one rule, and accepts each case's tree without its planted line"
