#!/usr/bin/env bash
# Smoke test of the built Standalone program on a machine without any audio device: it starts
# on a private X server, shows its window with the editor, keeps running, and quits cleanly
# on Ctrl-C (SIGINT).
#
#   standalone-check.sh PROGRAM
#       also checks the editor's colours at known points; the window puts a border of equal
#       width left, right and below, so the editor's corner follows from its size.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/host-env.sh"

program="${1:?program}"

require_tools xdotool xwininfo /usr/bin/import /usr/bin/convert

use_private_home
start_xvfb

# No sound card and no JACK server: the program must come up with no audio device at all.
export JACK_NO_START_SERVER=1
start_standalone "$program"

xdotool mousemove 1270 1010
sleep 2
kill -0 "$app_pid" 2>/dev/null || app_failed "the program stopped"

geometry="$(xwininfo -id "$window")"
width="$(awk '/Width:/ { print $2 }' <<<"$geometry")"
height="$(awk '/Height:/ { print $2 }' <<<"$geometry")"
grep -q "Map State: IsViewable" <<<"$geometry" || app_failed "the window is not shown"
echo "ok: the window is shown, ${width}x${height}"

screenshot "$window" "$work/window.png"
colours="$(/usr/bin/convert "$work/window.png" -format '%k' info:)"
[ "$colours" -gt 16 ] || app_failed "the window shows $colours colours: no editor is drawn"
echo "ok: the window shows the editor ($colours colours)"

[ "$width" -ge 735 ] && [ "$height" -ge 504 ] || app_failed "the window is smaller than the editor"
border=$(((width - 735) / 2))
expect_window_shows "$window" expect_editor_at_rest "$border" $((height - 504 - border))

kill -INT "$app_pid"
timeout 20 tail --pid="$app_pid" -f /dev/null || app_failed "the program did not quit on SIGINT"
status=0
wait "$app_pid" || status=$?
[ "$status" -eq 0 ] || app_failed "the program quit with status $status"
echo "ok: the program quit cleanly"
