#!/usr/bin/env bash
# Sets up, builds, installs the plug-ins for the current user, and renders a generated demo
# phrase through a few factory presets into out/demo.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${NORVANE_BUILD_DIR:-$root/build}"
artefacts="$build/Norvane_artefacts/Release"

bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh"

mkdir -p "$HOME/.vst3" "$HOME/.lv2"
rm -rf "$HOME/.vst3/Norvane.vst3" "$HOME/.lv2/Norvane.lv2"
cp -r "$artefacts/VST3/Norvane.vst3" "$HOME/.vst3/"
cp -r "$artefacts/LV2/Norvane.lv2" "$HOME/.lv2/"
echo "Installed $HOME/.vst3/Norvane.vst3 and $HOME/.lv2/Norvane.lv2"
echo "Standalone: $artefacts/Standalone/Norvane"

demo="$root/out/demo"
render="$build/norvane-render"
mkdir -p "$demo"
"$render" --make-demo "$demo/input.wav"
for preset in "Default" "Vocal Silk" "Drum Cohesion" "Tape Console" "Stereo Tightener"; do
    "$render" "$demo/input.wav" "$demo/$preset.wav" --preset "$preset" --quiet
done
echo "Demo renders: $demo"
