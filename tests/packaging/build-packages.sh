#!/usr/bin/env bash
# Set-up of the packaging checks: builds the Debian package and the portable archive from this
# build tree with cpack, as `cmake --build build --target package` does, and extracts both.
#
#   build-packages.sh OUT VERSION CPACK BUILD_DIR
set -euo pipefail
source "$(dirname "$0")/package-env.sh"
cpack="${1:?cpack}"
build="${2:?build folder}"

require_tools dpkg-deb dpkg-shlibdeps file strip

rm -rf "$out"
mkdir -p "$out/root" "$out/archive"
"$cpack" --config "$build/CPackConfig.cmake" -B "$out/cpack" >"$out/cpack.log" 2>&1 \
    || fail "cpack failed: $(tail -n 20 "$out/cpack.log")"
cat "$out/cpack.log"

for file in "$deb" "$archive"; do
    mv "$out/cpack/$(basename "$file")" "$file" 2>/dev/null || fail "cpack made no $(basename "$file")"
done

dpkg-deb -x "$deb" "$root"
tar -xzf "$archive" -C "$out/archive"
[ -d "$unpacked" ] || fail "the archive does not unpack into $archive_name/"
echo "ok: $(basename "$deb") ($(stat -c %s "$deb") bytes), $(basename "$archive") ($(stat -c %s "$archive") bytes)"
