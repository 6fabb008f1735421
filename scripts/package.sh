#!/usr/bin/env bash
# Builds the Release tree in ./build (NORVANE_BUILD_DIR to change it), then the Debian package
# norvane_<version>_amd64.deb and the portable archive Norvane-<version>-linux-x86_64.tar.gz
# into build/packages/ (cmake's `package` target, see cmake/Packaging.cmake).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${NORVANE_BUILD_DIR:-$root/build}"

# As root on a fresh machine, install what is missing first, as the other commands do.
if [ "$(id -u)" -eq 0 ]; then
    bash "$root/scripts/setup.sh"
fi

NORVANE_BUILD_TYPE=Release bash "$root/scripts/build.sh"
cmake --build "$build" --target package

version="$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")"
echo
for file in "$build/packages/norvane_${version}_amd64.deb" "$build/packages/Norvane-${version}-linux-x86_64.tar.gz"; do
    [ -f "$file" ] || { echo "error: $file was not made" >&2; exit 1; }
    echo "$file ($(du -h "$file" | cut -f1))"
done
