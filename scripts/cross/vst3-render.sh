#!/usr/bin/env bash
# norvane-render's command line as scripts/null-check.sh gives it, rendered through the built
# VST3 in a host program instead (tests/cross/Vst3Render.cpp): the renderer turns the preset and
# the settings into the state a host restores (--save-state), and the host renders each file
# with that state.
#
#   vst3-render.sh RENDERER HOST PLUGIN --out-dir DIR [--jobs N] [--quiet] [--sample-format 32f]
#                  [--preset NAME] [--set id=value]... FILE...
set -euo pipefail
renderer="$1" host="$2" plugin="$3"
shift 3
out="" settings=() files=()

while (($#)); do
    case "$1" in
        --out-dir) out="$2"; shift 2 ;;
        --preset | --set) settings+=("$1" "$2"); shift 2 ;;
        --jobs) shift 2 ;;
        --quiet) shift ;;
        --sample-format)
            [ "$2" = 32f ] || { echo "vst3-render.sh: the host writes 32-bit float only" >&2; exit 2; }
            shift 2 ;;
        -*) echo "vst3-render.sh: unknown option $1" >&2; exit 2 ;;
        *) files+=("$1"); shift ;;
    esac
done

mkdir -p "$out"
state="$(mktemp -d)"
trap 'rm -rf "$state"' EXIT
"$renderer" "${files[0]}" "$state/render.wav" --quiet "${settings[@]}" --save-state "$state/settings" >/dev/null

for file in "${files[@]}"; do
    "$host" "$plugin" "$state/settings" "$file" "$out/$(basename "$file")"
done
