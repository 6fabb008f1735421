#!/usr/bin/env bash
# lintian finds no error and no warning in the package. Any override the package ships must
# carry its reason in a comment line right above it.
set -euo pipefail
source "$(dirname "$0")/package-env.sh"

require_tools lintian dpkg-deb

status=0
lintian --fail-on error,warning --tag-display-limit 0 "$deb" >"$work/lintian" 2>&1 || status=$?
grep -v 'running with root privileges is not recommended' "$work/lintian" || true

[ "$status" -eq 0 ] || fail "lintian reports errors or warnings (exit $status)"
! grep -qE '^[EW]: ' "$work/lintian" || fail "lintian reports errors or warnings"

overrides="$root/usr/share/lintian/overrides/norvane"
if [ -f "$overrides" ]; then
    awk '/^#/ { reason = 1; next } /^[[:space:]]*$/ { reason = 0; next }
         { if (!reason) { print "no reason above: " $0; bad = 1 } }
         END { exit bad }' "$overrides" || fail "an override has no reason"
fi
echo "ok: lintian reports no errors and no warnings"
