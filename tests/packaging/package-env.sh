# Shared by the packaging checks (sourced). Each check takes the folder the set-up test filled
# and the project's version, then its own arguments:
#
#   OUT/norvane_VERSION_amd64.deb                 the Debian package
#   OUT/Norvane-VERSION-linux-x86_64.tar.gz       the portable archive
#   OUT/root/                                     the package extracted with dpkg-deb -x
#   OUT/archive/Norvane-VERSION-linux-x86_64/     the archive extracted

source "$(dirname "${BASH_SOURCE[0]}")/../check-verdicts.sh"
out="${1:?the packaging output folder}"
version="${2:?the project version}"
shift 2

deb="$out/norvane_${version}_amd64.deb"
archive_name="Norvane-${version}-linux-x86_64"
archive="$out/$archive_name.tar.gz"
root="$out/root"
unpacked="$out/archive/$archive_name"
uri="https://quorinaudio.com/plugins/norvane"

work="$(mktemp -d "${TMPDIR:-/tmp}/norvane-packaging.XXXXXX")"
trap 'rm -rf "$work"' EXIT


# The ELF files a tree holds, one path a line.
elf_files()
{
    find "$1" -type f -print0 | while IFS= read -r -d '' file; do
        [ "$(head -c 4 "$file" | od -An -c | tr -d ' ')" = '177ELF' ] && echo "$file"
    done
}

# The Debian package that holds a library file. With /usr merged, the dpkg database names it by
# the path its package ships, under /lib or /usr/lib: ask for both, for the link and its file.
package_of_library()
{
    local path shorter
    for path in "$1" "$(readlink -f "$1")"; do
        shorter="${path#/usr}"
        for candidate in "$path" "$shorter" "/usr$shorter"; do
            dpkg-query --search "$candidate" 2>/dev/null | head -n1 | cut -d: -f1 | grep . && return 0
        done
    done
    return 1
}
