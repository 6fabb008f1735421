#!/usr/bin/env bash
# The renderer and the other objects as the package installs them, from the extracted tree:
# every library they link is found, the renderer names the package's version and writes the
# same file as the built one.
#
#   renderer-check.sh OUT VERSION BUILT_RENDERER
set -euo pipefail
source "$(dirname "$0")/package-env.sh"
built="${1:?the built renderer}"

renderer="$root/usr/bin/norvane-render"
[ -x "$renderer" ] || fail "no $renderer"

while IFS= read -r object; do
    ! ldd "$object" | grep 'not found' || fail "${object#"$root"} needs a library this machine does not have"
done < <(elf_files "$root")
echo "ok: every library the packaged objects link is found"

export HOME="$work/home"
mkdir -p "$HOME"
cd "$work"

said="$("$renderer" --version)" || fail "--version failed"
[ "$said" = "norvane-render $version" ] || fail "--version says \"$said\", the package's version is $version"
echo "ok: --version names the package's version"

presets="$("$renderer" --list-presets)" || fail "--list-presets failed"
[ "$(wc -l <<<"$presets")" -eq 16 ] || fail "expected sixteen factory presets, got: $presets"

"$renderer" --make-demo demo.wav >/dev/null || fail "--make-demo failed"
settings=(--preset "Vocal Silk" --set oversampling=2x --quiet)
"$renderer" demo.wav packaged.wav "${settings[@]}" || fail "the packaged renderer failed"
"$built" demo.wav built.wav "${settings[@]}" >/dev/null || fail "the built renderer failed"
cmp -s packaged.wav built.wav || fail "the packaged renderer's output differs from the built one's"
echo "ok: the packaged renderer renders, bit for bit as the built one"
