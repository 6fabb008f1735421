#!/usr/bin/env bash
# Draws the pictures in docs/manual.md with the renderer's --plot: what each stage does at a few
# settings, and the README's three factory presets. Run it again after a change of the sound
# and check the pictures in; the figures the manual quotes are checked by the tests
# (ManualFigures and SettingMeasurements in tests/tools), except its CPU figures, which are the
# README's benchmark table.
#
#   bash docs/manual/draw-plots.sh [RENDERER]      (default: build/norvane-render)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
renderer="${1:-$here/../../build/norvane-render}"
[ -x "$renderer" ] || { echo "no renderer at $renderer: build it first (bash scripts/build.sh)" >&2; exit 1; }

# An empty home, so that no user preset or setting of this machine enters a picture.
HOME="$(mktemp -d)"
export HOME
trap 'rm -rf "$HOME"' EXIT

plot()
{
    local name="$1"
    shift
    "$renderer" --plot "$here/$name.png" --plot-size 1200x400 "$@"
}

plot neutral
plot warmth-40 --set warmth=40
plot warmth-80 --set warmth=80
plot warmth-80-type-soft --set warmth=80 --set character=-100
plot warmth-80-type-firm --set warmth=80 --set character=100
plot warmth-80-mix-50 --set warmth=80 --set mix=50
plot softness-50 --set transientSoftness=50
plot softness-minus-100 --set transientSoftness=-100
plot tilt-dark --set spectralTilt=-100
plot tilt-bright --set spectralTilt=100
plot presence-up --set presence=6
plot cohesion-100 --set cohesion=100

for preset in "Vocal Silk" "Tape Console" "Drum Cohesion"; do
    name="$(tr 'A-Z ' 'a-z-' <<<"$preset")"
    "$renderer" --plot "$here/../plot-$name.png" --preset "$preset"
done
