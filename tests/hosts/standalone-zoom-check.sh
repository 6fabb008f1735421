#!/usr/bin/env bash
# The Standalone's window grows from its top-left corner when the user chooses a larger size in
# the editor's settings; it must stay on the screen. The window starts near the bottom-right
# corner of a 1280 × 1024 screen at 100 %, the user chooses 150 % with the mouse, and the grown
# window must lie inside the screen.
#
#   standalone-zoom-check.sh PROGRAM
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/host-env.sh"

program="${1:?program}"

require_tools xdotool xwininfo /usr/bin/import /usr/bin/convert

use_private_home
start_xvfb

# The Standalone keeps its window's position in its settings file.
mkdir -p "$HOME/.config"
cat >"$HOME/.config/Norvane.settings" <<'SETTINGS'
<?xml version="1.0" encoding="UTF-8"?>

<PROPERTIES>
  <VALUE name="windowX" val="500"/>
  <VALUE name="windowY" val="440"/>
</PROPERTIES>
SETTINGS

export JACK_NO_START_SERVER=1
start_standalone "$program"

geometry_value() { xwininfo -id "$window" | awk -v key="$1" '$0 ~ key { print $NF }'; }
window_is() { [ "$(geometry_value 'Width:')x$(geometry_value 'Height:')" = "$1" ]; }
wait_for 100 window_is 737x562 || app_failed "the window is $(geometry_value 'Width:')x$(geometry_value 'Height:'), not 737x562 at 100 %"
echo "ok: the window is 737x562 at ($(geometry_value 'Absolute upper-left X:'), $(geometry_value 'Absolute upper-left Y:'))"

# The editor sits in the window with a border of equal width left, right and below; the
# settings panel (320 × 356) is centred on it, with the size box at (140, 212) in the panel.
border=1
top=$((562 - 504 - border))
point_at_gear "$window" "$border" "$top"
xdotool click 1
expect_window_shows "$window" expect_settings_overlay_open "$border" "$top"
# The size menu opens below its box, one row of 22 pixels per size: 75, 100, 125, 150, 200 %.
# It is a window of its own ("menu"); on a busy machine it can take a while to appear, and a
# click before would miss it.
row_x=$((border + 417)) row_y=$((top + 298 + 91))
menu_open() { [ -n "$(xdotool search --onlyvisible --pid "$app_pid" --name '^menu$' 2>/dev/null)" ]; }
xdotool mousemove --window "$window" "$row_x" $((top + 298)) sleep 0.3 click 1
wait_for 300 menu_open || app_failed "the size menu did not open"
xdotool mousemove --window "$window" "$row_x" "$row_y" sleep 0.3 click 1

grown() { window_is 1105x814; }
wait_for 100 grown || app_failed "choosing 150 % left the window $(geometry_value 'Width:')x$(geometry_value 'Height:')"
settled() { [ "$(geometry_value 'Absolute upper-left X:')" -le 175 ] && [ "$(geometry_value 'Absolute upper-left Y:')" -le 210 ]; }
wait_for 50 settled || true
x="$(geometry_value 'Absolute upper-left X:')"
y="$(geometry_value 'Absolute upper-left Y:')"
[ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + 1105)) -le 1280 ] && [ $((y + 814)) -le 1024 ] ||
    app_failed "the grown window lies at ($x, $y), off the 1280x1024 screen"
echo "ok: at 150 % the window is 1105x814 at ($x, $y), on the screen"

kill -INT "$app_pid"
echo "Standalone zoom OK"
