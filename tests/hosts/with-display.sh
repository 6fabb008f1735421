#!/usr/bin/env bash
# Runs a command with a private X server of its own, for tests that open windows.
# Listing the tests of a test program needs no display.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

for argument in "$@"; do
    [ "$argument" = "--gtest_list_tests" ] && exec "$@"
done

source "$here/host-env.sh"
start_xvfb
"$@"
