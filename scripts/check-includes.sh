#!/usr/bin/env bash
# Checks that the sources include one another one way only, from the bottom up:
#   QuorinAudio/, dsp/   the kit and the DSP stages: nothing of ours beyond their own folder
#   hosts/               adapters for particular hosts: nothing of ours beyond their own folder
#   engine/              the signal chain and its pieces: dsp/
#   settings/            the settings model: the parameter layout, the settings, the session
#                        state, the saved state and the XML reader: nothing beyond its folder
#   presets/             the factory table, preset files, the folder, host programs and the edit
#                        session: settings/
#   processor/           the host-facing processor: everything but the editor, whose window it
#                        creates (PluginProcessor.cpp may include editor/PluginEditor.h)
#   editor/              everything
# and that no two files depend on each other, the processor and its editor excepted.
#
# Inside presets/, one file per idea, and calls that run one way:
#   FactoryPresets   the factory table                    nothing else of the room
#   PresetDocument   the preset file format               nothing else of the room
#   PresetFolder     the user's folder: list, load, save  the two above
#   HostPrograms     the host's program list              FactoryPresets
#   EditSession      undo, redo and the A/B slots         nothing else of the room
# A file the plan does not name is refused until the plan names it.
#
# Each refusal starts with the rule it breaks, in brackets: [layers], [pairs], [room plan] or
# [room calls].
set -euo pipefail
source_dir="${1:-$(cd "$(dirname "$0")/.." && pwd)/Source}"
cd "$source_dir"

layer()
{
    case "$1" in
        QuorinAudio/*) echo kit ;;
        dsp/*) echo dsp ;;
        hosts/*) echo hosts ;;
        engine/*) echo engine ;;
        processor/*) echo processor ;;
        settings/*) echo settings ;;
        presets/*) echo presets ;;
        editor/*) echo editor ;;
        *) echo unknown ;;
    esac
}

allowed()
{
    case "$1" in
        kit) echo "kit" ;;
        dsp) echo "dsp" ;;
        hosts) echo "hosts" ;;
        engine) echo "engine dsp" ;;
        settings) echo "settings" ;;
        presets) echo "presets settings" ;;
        processor) echo "processor presets settings hosts engine dsp" ;;
        editor) echo "editor processor presets settings hosts engine dsp kit" ;;
    esac
}

# The files of the presets room a file of it may include, or "unplanned".
room_allows()
{
    case "$1" in
        presets/FactoryPresets | presets/PresetDocument | presets/EditSession) echo "" ;;
        presets/PresetFolder) echo "presets/FactoryPresets presets/PresetDocument" ;;
        presets/HostPrograms) echo "presets/FactoryPresets" ;;
        *) echo unplanned ;;
    esac
}

failures=0
edges=()

while IFS= read -r file; do
    from="$(layer "$file")"
    if [ "$from" = presets ] && [ "$(room_allows "${file%.*}")" = unplanned ]; then
        echo "[room plan] $file is not in the presets room's plan: one file per idea, named in this script"
        failures=$((failures + 1))
    fi
    while IFS= read -r included; do
        if [[ "$included" == */* ]]; then target="$included"; else target="$(dirname "$file")/$included"; fi
        [ -f "$target" ] || continue
        to="$(layer "$target")"
        edges+=("${file%.*} ${target%.*}")

        [ "$file" = processor/PluginProcessor.cpp ] && [ "$target" = editor/PluginEditor.h ] && continue
        if [[ " $(allowed "$from") " != *" $to "* ]]; then
            echo "[layers] $file includes $target: $from may not depend on $to"
            failures=$((failures + 1))
        elif [ "$from" = presets ] && [ "$to" = presets ] && [ "${file%.*}" != "${target%.*}" ] \
             && [[ " $(room_allows "${file%.*}") " != *" ${target%.*} "* ]]; then
            echo "[room calls] $file includes $target: the presets room calls one way, and ${file%.*} may not call ${target%.*}"
            failures=$((failures + 1))
        fi
    done < <(sed -n 's/^[[:space:]]*#include "\([^"]*\)".*/\1/p' "$file")
done < <(find . -name '*.h' -o -name '*.cpp' | sed 's|^\./||' | sort)

# Two files that depend on each other, counting a header and its source as one.
declare -A depends
for edge in "${edges[@]}"; do
    read -r a b <<< "$edge"
    [ "$a" = "$b" ] && continue
    depends["$a $b"]=1
done
for pair in "${!depends[@]}"; do
    read -r a b <<< "$pair"
    [[ "$a" < "$b" ]] || continue
    [ -n "${depends["$b $a"]:-}" ] || continue
    [ "$a $b" = "editor/PluginEditor processor/PluginProcessor" ] && continue
    echo "[pairs] $a and $b depend on each other"
    failures=$((failures + 1))
done

if [ "$failures" -ne 0 ]; then
    echo "$failures include(s) against the layering"
    exit 1
fi
echo "Includes run one way: kit, dsp and hosts, engine, settings, presets, processor, editor"
