#!/usr/bin/env bash
# The Standalone opens at the size the user chose last (150 % here), on an X server without a
# window manager, and paints its whole window without the pointer going near it: its window
# first opens at 100 % and grows right after it is shown, and a repaint that reaches only the
# part it had before leaves the rest black (the X server's own background).
#
#   standalone-first-paint-check.sh PROGRAM
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/host-env.sh"

program="${1:?program}"

require_tools xdotool xwininfo /usr/bin/import /usr/bin/convert

use_private_home
start_xvfb
remember_editor_zoom 150

# The pointer rests in the screen's bottom-right corner, off the window, from before the start.
xdotool mousemove 1279 1023
export JACK_NO_START_SERVER=1
start_standalone "$program"

geometry_value() { xwininfo -id "$window" | awk -v key="$1" '$0 ~ key { print $NF }'; }
window_is() { [ "$(geometry_value 'Width:')x$(geometry_value 'Height:')" = "$1" ]; }
wait_for 100 window_is 1105x814 || app_failed "the window is $(geometry_value 'Width:')x$(geometry_value 'Height:'), not 1105x814 at 150 %"
x="$(geometry_value 'Absolute upper-left X:')" y="$(geometry_value 'Absolute upper-left Y:')"
[ $((x + 1105)) -le 1279 ] && [ $((y + 814)) -le 1023 ] || app_failed "the window at ($x, $y) lies under the pointer"
echo "ok: the window is 1105x814 at 150 %, at ($x, $y), clear of the pointer"

# The editor (1103 x 756 at 150 %) sits with a border of one pixel left, right and below, under
# the title bar and the "input is muted" bar (whose text is black).
border=1
top=$((814 - 756 - border))

# Pixels of pure black in the editor's area: the editor draws none, the X server's background is
# all there is where nothing was painted. The window has five seconds.
black_pixels()
{
    /usr/bin/convert "$1" -crop "1103x756+$border+$top" +repage -alpha off -fill white +opaque black -negate \
        -format '%[fx:round(mean*w*h)]' info:
}
painted_whole() { screenshot "$window" "$work/window.png" && [ "$(black_pixels "$work/window.png")" -eq 0 ]; }
wait_for 50 painted_whole ||
    app_failed "after 5 s, $(black_pixels "$work/window.png") pixels of the editor are still unpainted (black)"
echo "ok: the whole editor is painted, no pixel left black"

# And it shows the editor at rest at 150 %, its right-hand end (the gear, RESET) included.
expect_editor_at_rest "$work/window.png" "$border" "$top"

kill -INT "$app_pid"
echo "Standalone first paint OK"
