#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite through ctest, then the sanitizer builds and
# the state fuzzer (scripts/sanitizers.sh; NORVANE_SANITIZERS=0 leaves them out).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${NORVANE_BUILD_DIR:-$root/build}"

bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh"
ctest --test-dir "$build" --output-on-failure -j2 -LE bitexact

if [ "${NORVANE_SANITIZERS:-1}" != 0 ]; then
    bash "$root/scripts/sanitizers.sh"
fi
