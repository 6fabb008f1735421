#!/usr/bin/env bash
# The portable archive holds the same plug-ins and programs as the package, with the man pages,
# INSTALL and install.sh; install.sh installs for the user and for the system (staged with
# DESTDIR), the installed copies work, and --uninstall leaves no file behind.
set -euo pipefail
source "$(dirname "$0")/package-env.sh"

listing="$(tar -tzf "$archive")"
problems=()
for path in install.sh INSTALL copyright manual.md \
            Norvane.lv2/manifest.ttl Norvane.lv2/dsp.ttl Norvane.lv2/libNorvane.so \
            Norvane.vst3/Contents/x86_64-linux/Norvane.so bin/norvane bin/norvane-render \
            share/man/man1/norvane-render.1.gz share/man/man1/norvane.1.gz \
            share/applications/norvane.desktop share/icons/hicolor/scalable/apps/norvane.svg; do
    grep -qxF "$archive_name/$path" <<<"$listing" || problems+=("missing $archive_name/$path")
done
! grep -v "^$archive_name/" <<<"$listing" || problems+=("entries outside $archive_name/")

# The same builds as in the package, file for file.
same()
{
    cmp -s "$unpacked/$1" "$root/$2" || problems+=("$1 differs from the package's /$2")
}
same Norvane.lv2/libNorvane.so usr/lib/lv2/Norvane.lv2/libNorvane.so
same Norvane.lv2/manifest.ttl usr/lib/lv2/Norvane.lv2/manifest.ttl
same Norvane.vst3/Contents/x86_64-linux/Norvane.so usr/lib/vst3/Norvane.vst3/Contents/x86_64-linux/Norvane.so
same bin/norvane usr/bin/norvane
same bin/norvane-render usr/bin/norvane-render
same share/man/man1/norvane-render.1.gz usr/share/man/man1/norvane-render.1.gz
[ -x "$unpacked/install.sh" ] || problems+=("install.sh is not executable")
grep -qF "$version" "$unpacked/INSTALL" 2>/dev/null || problems+=("INSTALL does not name version $version")

if ((${#problems[@]})); then
    printf '%s\n' "${problems[@]}"
    fail "${#problems[@]} problems in $(basename "$archive")"
fi
echo "ok: the archive holds every file, the same builds as the package"

files_below()
{
    (cd "$1" && find . \( -type f -o -type l \) | sort)
}

expect_files()
{
    local base="$1" path
    shift
    for path in "$@"; do
        [ -f "$base/$path" ] || fail "install.sh did not install $path (in $base)"
    done
}

# For the user: a fresh home, no XDG_DATA_HOME.
home="$work/home"
mkdir -p "$home"
HOME="$home" XDG_DATA_HOME='' "$unpacked/install.sh" >"$work/install.log" || fail "install.sh failed: $(cat "$work/install.log")"
expect_files "$home" .lv2/Norvane.lv2/manifest.ttl .lv2/Norvane.lv2/libNorvane.so \
    .vst3/Norvane.vst3/Contents/x86_64-linux/Norvane.so .local/bin/norvane .local/bin/norvane-render \
    .local/share/man/man1/norvane-render.1.gz .local/share/man/man1/norvane.1.gz \
    .local/share/applications/norvane.desktop .local/share/icons/hicolor/scalable/apps/norvane.svg
[ "$(files_below "$home/.lv2/Norvane.lv2")" = "$(files_below "$unpacked/Norvane.lv2")" ] || fail "the installed LV2 bundle is not the archive's"
grep -qxF "Exec=$home/.local/bin/norvane" "$home/.local/share/applications/norvane.desktop" \
    || fail "the installed menu entry does not start $home/.local/bin/norvane"
[ "$(HOME="$home" "$home/.local/bin/norvane-render" --list-presets | wc -l)" -eq 16 ] || fail "the installed renderer does not run"
if command -v lv2ls >/dev/null 2>&1; then
    LV2_PATH="$home/.lv2" lv2ls | grep -qxF "$uri" || fail "lv2ls does not find the plug-in in ~/.lv2"
fi
echo "ok: install.sh installs for the user, and the installed copies work"

HOME="$home" "$unpacked/install.sh" --uninstall >"$work/uninstall.log" || fail "install.sh --uninstall failed: $(cat "$work/uninstall.log")"
left="$(files_below "$home")"
[ -z "$left" ] || fail "install.sh --uninstall left files behind: $left"
echo "ok: install.sh --uninstall removes every file it installed"

# For the system, staged below DESTDIR so that the machine is not touched.
stage="$work/stage"
mkdir -p "$stage"
DESTDIR="$stage" "$unpacked/install.sh" --system >"$work/system.log" || fail "install.sh --system failed: $(cat "$work/system.log")"
expect_files "$stage/usr/local" lib/lv2/Norvane.lv2/manifest.ttl lib/vst3/Norvane.vst3/Contents/x86_64-linux/Norvane.so \
    bin/norvane bin/norvane-render share/man/man1/norvane-render.1.gz share/applications/norvane.desktop \
    share/icons/hicolor/scalable/apps/norvane.svg
grep -qxF "Exec=/usr/local/bin/norvane" "$stage/usr/local/share/applications/norvane.desktop" \
    || fail "the system menu entry does not start /usr/local/bin/norvane"
[ "$(files_below "$stage" | grep -cv '^\./usr/local/')" -eq 0 ] || fail "install.sh --system wrote outside /usr/local"
DESTDIR="$stage" "$unpacked/install.sh" --system --uninstall >/dev/null || fail "install.sh --system --uninstall failed"
left="$(files_below "$stage")"
[ -z "$left" ] || fail "install.sh --system --uninstall left files behind: $left"
echo "ok: install.sh --system installs into /usr/local and --uninstall removes it again"

status=0
"$unpacked/install.sh" --bogus >/dev/null 2>&1 || status=$?
[ "$status" -eq 2 ] || fail "install.sh accepts an unknown option (exit $status)"
echo "ok: install.sh refuses an unknown option"
