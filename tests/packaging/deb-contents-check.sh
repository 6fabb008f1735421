#!/usr/bin/env bash
# The Debian package holds every file a user and a host look for, its bundles hold what the
# build made, and its metadata is what apt shows: the project's version, and a dependency on the
# package of every library the shipped programs and plug-ins link.
#
#   deb-contents-check.sh OUT VERSION BUILT_LV2_BUNDLE BUILT_VST3_BUNDLE
set -euo pipefail
source "$(dirname "$0")/package-env.sh"
built_lv2="${1:?built LV2 bundle}"
built_vst3="${2:?built VST3 bundle}"

require_tools dpkg-deb dpkg-query dpkg-parsechangelog readelf file

listing="$(dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./|/|')"
problems=()

for path in \
    /usr/lib/lv2/Norvane.lv2/manifest.ttl \
    /usr/lib/lv2/Norvane.lv2/dsp.ttl \
    /usr/lib/lv2/Norvane.lv2/libNorvane.so \
    /usr/lib/vst3/Norvane.vst3/Contents/x86_64-linux/Norvane.so \
    /usr/bin/norvane \
    /usr/bin/norvane-render \
    /usr/share/man/man1/norvane-render.1.gz \
    /usr/share/man/man1/norvane.1.gz \
    /usr/share/applications/norvane.desktop \
    /usr/share/icons/hicolor/scalable/apps/norvane.svg \
    /usr/share/doc/norvane/copyright \
    /usr/share/doc/norvane/changelog.gz \
    /usr/share/doc/norvane/README.md.gz \
    /usr/share/doc/norvane/manual.md.gz; do
    grep -qxF "$path" <<<"$listing" || problems+=("missing $path")
done

# Debian packages install below /usr, never into /usr/local.
while IFS= read -r path; do
    problems+=("outside /usr: $path")
done < <(grep -vxE '/|/usr/.*' <<<"$listing" || true)
while IFS= read -r path; do
    problems+=("in /usr/local: $path")
done < <(grep '^/usr/local/' <<<"$listing" || true)

# Each bundle as the build made it: no file left out, none added.
same_files()
{
    diff <(cd "$1" && find . -type f | sort) <(cd "$2" && find . -type f | sort) >"$work/diff" \
        || problems+=("$(basename "$1") differs from the built bundle: $(tr '\n' ' ' <"$work/diff")")
}
same_files "$root/usr/lib/lv2/Norvane.lv2" "$built_lv2"
same_files "$root/usr/lib/vst3/Norvane.vst3" "$built_vst3"

# Objects: stripped; programs executable; plug-ins, which are only loaded, not.
while IFS= read -r object; do
    name="${object#"$root"}"
    file -b "$object" | grep -q ', stripped' || problems+=("not stripped: $name")
    case "$name" in
        /usr/bin/*) [ -x "$object" ] || problems+=("not executable: $name") ;;
        *) [ ! -x "$object" ] || problems+=("executable plug-in object: $name") ;;
    esac
done < <(elf_files "$root")

field()
{
    dpkg-deb -f "$deb" "$1"
}
[ "$(field Package)" = norvane ] || problems+=("Package is '$(field Package)'")
[ "$(field Version)" = "$version" ] || problems+=("Version is '$(field Version)', the project's is $version")
[ "$(field Architecture)" = amd64 ] || problems+=("Architecture is '$(field Architecture)'")
[ "$(field Section)" = sound ] || problems+=("Section is '$(field Section)'")
[ "$(dpkg-deb -f "$deb" Description | wc -l)" -ge 6 ] || problems+=("the description has no paragraph below its synopsis")

# Every library an object links must come with a dependency on the package that holds it.
depends="$(field Depends)"
[ -n "$depends" ] || problems+=("no Depends at all")
cache="$(/sbin/ldconfig -p)"
while IFS= read -r soname; do
    library="$(awk -v name="$soname" '$1 == name && /x86-64/ { print $NF; exit }' <<<"$cache")"
    [ -n "$library" ] || { problems+=("$soname is linked but not installed here"); continue; }
    owner="$(package_of_library "$library" || true)"
    [ -n "$owner" ] || { problems+=("no package holds $library"); continue; }
    tr ',|' '\n\n' <<<"$depends" | awk '{ print $1 }' | grep -qxF "$owner" \
        || problems+=("links $soname from $owner, which Depends does not name")
done < <(elf_files "$root" | xargs -r -d '\n' readelf -d | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort -u)

copyright="$root/usr/share/doc/norvane/copyright"
for expected in "License: GPL-3+" "/usr/share/common-licenses/GPL-3" "DM Sans" "Instrument Sans" \
                "License: OFL-1.1" "SIL OPEN FONT LICENSE Version 1.1"; do
    grep -qF "$expected" "$copyright" || problems+=("the copyright file does not mention '$expected'")
done

zcat "$root/usr/share/doc/norvane/changelog.gz" >"$work/changelog"
changelog_version="$(dpkg-parsechangelog -l "$work/changelog" -S Version)"
[ "$changelog_version" = "$version" ] || problems+=("the changelog's newest entry is $changelog_version")

# The menu entry starts a program the package installs and shows an icon it installs.
entry="$root/usr/share/applications/norvane.desktop"
if command -v desktop-file-validate >/dev/null 2>&1; then
    desktop-file-validate "$entry" >"$work/validate" 2>&1 || problems+=("desktop entry: $(tr '\n' ' ' <"$work/validate")")
fi
exec_line="$(sed -n 's/^Exec=//p' "$entry")"
[ -x "$root/usr/bin/${exec_line%% *}" ] || problems+=("the menu entry runs '$exec_line', which /usr/bin does not hold")
icon="$(sed -n 's/^Icon=//p' "$entry")"
compgen -G "$root/usr/share/icons/hicolor/*/apps/$icon.*" >/dev/null || problems+=("no hicolor icon named '$icon'")

if ((${#problems[@]})); then
    printf '%s\n' "${problems[@]}"
    fail "${#problems[@]} problems in $(basename "$deb")"
fi

echo "ok: $(wc -l <<<"$listing") entries, all expected paths, bundles as built, stripped objects"
echo "ok: Version $version, Depends: $depends"
echo "ok: Recommends: $(field Recommends)"
