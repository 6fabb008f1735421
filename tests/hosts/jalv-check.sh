#!/usr/bin/env bash
# End-to-end check of the built LV2 bundle in a third-party host: Debian's jalv (GTK front end)
# with a private X server and a private JACK server on the dummy driver.
#
#   jalv-check.sh instantiate BUNDLE URI
#       jalv instantiates the plug-in from the bundle with the plug-in's own editor, its four
#       audio ports appear in JACK, it keeps processing, and it quits cleanly when asked to.
#   jalv-check.sh editor BUNDLE URI
#       the editor appears at 735 × 504 inside jalv's window and shows the designed colours at
#       known points; a click on the gear opens the settings overlay, a click outside its panel
#       closes it.
#   jalv-check.sh zoomed BUNDLE URI
#       as "editor", for a user who chose the 150 % size: the editor is 1103 × 756 and shows
#       the same colours at the same points of its layout; then a drag of its resize corner
#       grows jalv's editor window to 175 %, 1287 × 882, and the user's settings keep 175 %.
#   jalv-check.sh keys BUNDLE URI
#       after a click on the next-preset button, Return, Space and the arrow keys change no
#       preset and no value (the editor looks the same); Ctrl+Z takes the preset step back, and
#       a knob drag then Ctrl+Z leave the editor as it was before the drag.
#   jalv-check.sh listening BUNDLE URI
#       with a sine playing into the plug-in and the OUT knob turned down, a click on BYPASS
#       gives the input's own level back, a second click the turned-down level, and a click on
#       DELTA silence: neutral stages add nothing.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/host-env.sh"

mode="${1:?mode}"
bundle="${2:?bundle}"
uri="${3:?uri}"

require_tools jalv.gtk3 jack_lsp xdotool xwininfo /usr/bin/import /usr/bin/convert
[ -f "$bundle/manifest.ttl" ] || fail "no LV2 bundle at $bundle"
bundle="$(cd "$bundle" && pwd)"

use_private_home
if [ "$mode" = zoomed ]; then
    remember_editor_zoom 150
fi
start_xvfb
start_jack

# lilv-based hosts such as jalv find bundles through LV2_PATH.
export LV2_PATH="$(dirname "$bundle")"
jalv.gtk3 "$uri" >"$work/jalv.log" 2>&1 &
jalv_pid=$!
started_pids+=("$jalv_pid")

jalv_failed()
{
    fail "$1; jalv said: $(tr '\n' ' ' <"$work/jalv.log")"
}

jalv_window=""
find_jalv_window()
{
    kill -0 "$jalv_pid" 2>/dev/null || jalv_failed "jalv stopped"
    jalv_window="$(xdotool search --onlyvisible --name '^Norvane$' 2>/dev/null | head -n1)"
    [ -n "$jalv_window" ]
}
wait_for 300 find_jalv_window || jalv_failed "jalv showed no window"
grep -q "^UI: *$uri:UI" "$work/jalv.log" || jalv_failed "jalv did not pick the plug-in's own editor"

# Park the pointer away from the editor so nothing under it shows a hover state.
xdotool mousemove 1270 1010

check_instantiate()
{
    local port
    for port in audio_in_1 audio_in_2 audio_out_1 audio_out_2; do
        jack_lsp | grep -qx "Norvane:$port" || jalv_failed "JACK has no port Norvane:$port"
    done
    echo "ok: the plug-in's four audio ports are in JACK"

    # The dummy driver runs a process cycle every 1024 samples; give it a few seconds of them.
    sleep 3
    kill -0 "$jalv_pid" 2>/dev/null || jalv_failed "jalv stopped while processing"
    echo "ok: jalv kept processing"

    kill -INT "$jalv_pid"
    local status=0
    timeout 20 tail --pid="$jalv_pid" -f /dev/null || jalv_failed "jalv did not quit when asked to"
    wait "$jalv_pid" || status=$?
    [ "$status" -eq 0 ] || jalv_failed "jalv quit with status $status"
    echo "ok: jalv quit cleanly"
}

check_editor()
{
    local editor="" size="$(zoomed 735)x$(zoomed 504)"
    find_editor() { editor="$(find_window_of_size "$jalv_window" "$size")"; [ -n "$editor" ]; }
    wait_for 100 find_editor || fail "no $size editor inside jalv's window: $(xwininfo -tree -id "$jalv_window" | tr '\n' ' ')"
    echo "ok: the editor is $size inside jalv's window"

    expect_window_shows "$editor" expect_editor_at_rest 0 0

    point_at_gear "$editor" 0 0
    xdotool click 1
    expect_window_shows "$editor" expect_settings_overlay_open 0 0
    echo "ok: a click on the gear opened the settings overlay"

    xdotool mousemove --window "$editor" "$(zoomed 600)" "$(zoomed 60)" click 1
    xdotool mousemove 1270 1010
    expect_window_shows "$editor" expect_background_at_rest 0 0
    echo "ok: a click outside the panel closed it"
}

# jalv's window grows with its plug-in's editor (it keeps its size when the editor shrinks), so
# the corner is dragged outward: down and right by a quarter of the designed height, to 175 %.
# The hand then leaves the corner, as a user's does: when GTK's socket lags behind the editor's
# growth, the release can land outside the editor's window, and the framework learns of it from
# the next pointer event, as it would on a desktop.
check_resize_corner()
{
    local editor="" size
    find_editor() { editor="$(find_window_of_size "$jalv_window" "$size")"; [ -n "$editor" ]; }
    size="$(zoomed 735)x$(zoomed 504)"
    wait_for 100 find_editor || fail "no $size editor inside jalv's window"

    xdotool mousemove --window "$editor" $(($(zoomed 735) - 6)) $(($(zoomed 504) - 6)) sleep 0.3 mousedown 1 sleep 0.3 \
        mousemove_relative 46 32 sleep 0.3 mousemove_relative 46 32 sleep 0.3 \
        mousemove_relative 46 32 sleep 0.3 mousemove_relative 46 32 sleep 0.3 mouseup 1 \
        sleep 0.3 mousemove_relative -- -40 -40

    size=1287x882
    wait_for 100 find_editor || fail "the drag left no $size editor inside jalv's window: $(xwininfo -tree -id "$jalv_window" | tr '\n' ' ')"
    echo "ok: dragging the resize corner grew the editor inside jalv's window to $size"
    remembered_175() { grep -q 'val="1.75"' "$HOME/.config/QuorinAudio/Norvane/Settings.xml"; }
    wait_for 50 remembered_175 || fail "175 % was not remembered: $(cat "$HOME/.config/QuorinAudio/Norvane/Settings.xml")"
    echo "ok: 175 % is remembered for the user"
}

# The editor's pixels, without the meters, which follow the audio, and without undo and redo,
# which light up as there are steps to take back or do again, nor the step buttons, whose
# hover state may outlast the pointer leaving the window.
editor_picture()
{
    local window="$1" file="$2"
    screenshot "$window" "$work/full.png"
    /usr/bin/convert "$work/full.png" -fill black -draw "rectangle 110,90 560,200" -draw "rectangle 232,8 292,32" -draw "rectangle 564,8 616,32" "$file"
}

# Two pictures are the same when no pixel differs by more than a few levels: a region the
# editor repaints on its own can end its background's gradient a level or two apart from a
# whole repaint, on a busy machine where repaints come in other pieces.
same_pictures()
{
    local differing
    differing="$(/usr/bin/compare -metric AE -fuzz 2% "$1" "$2" null: 2>&1 || true)"
    [ "${differing%% *}" = 0 ]
}

# Waits until the editor shows the same pixels as a picture taken before ("same") or other
# pixels ("different"), for up to 30 s: a machine busy with other work may take that long.
expect_editor_picture()
{
    local window="$1" expected="$2" want="$3" what="$4" deadline=$((SECONDS + 30))
    matches()
    {
        editor_picture "$window" "$work/now.png"
        if [ "$want" = same ]; then same_pictures "$expected" "$work/now.png"; else ! same_pictures "$expected" "$work/now.png"; fi
    }
    until matches; do
        [ "$SECONDS" -lt "$deadline" ] || { /usr/bin/compare "$expected" "$work/now.png" -compose src "$work/diff.png" 2>/dev/null || true; fail "$what (differing: $(/usr/bin/convert "$work/diff.png" -fuzz 1% -trim info: 2>/dev/null))"; }
        sleep 0.1
    done
}

# Takes pictures with a picture function (editor_picture, latency_picture) until two taken a
# second apart are the same, and keeps the last: by then the editor has drawn all that a change
# set off, what its timer follows five times a second and a menu closing included. Gives up
# when the editor still changes after 30 s.
settled_picture()
{
    local take="$1" window="$2" file="$3" deadline=$((SECONDS + 30))
    "$take" "$window" "$file"
    until sleep 1 && "$take" "$window" "$work/next.png" && same_pictures "$file" "$work/next.png"; do
        [ "$SECONDS" -lt "$deadline" ] || fail "the editor still changes 30 s on"
        mv "$work/next.png" "$file"
    done
}

settled_editor_picture() { settled_picture editor_picture "$@"; }

check_keys()
{
    local editor="" size="735x504"
    find_editor() { editor="$(find_window_of_size "$jalv_window" "$size")"; [ -n "$editor" ]; }
    wait_for 100 find_editor || fail "no $size editor inside jalv's window"
    expect_window_shows "$editor" expect_editor_at_rest 0 0
    settled_editor_picture "$editor" "$work/fresh.png"

    # The next-preset button, then the pointer off the editor so that nothing shows a hover.
    xdotool mousemove --window "$editor" 272 20 click 1 mousemove 1270 1010
    expect_editor_picture "$editor" "$work/fresh.png" different "the next-preset button loaded no preset"
    settled_editor_picture "$editor" "$work/stepped.png"

    # The keys reach the editor before Ctrl+Z does: one that changed anything shows here or, at
    # the latest, once Ctrl+Z has been handled.
    xdotool key Return space Left Right Up Down Return
    expect_editor_picture "$editor" "$work/stepped.png" same "Return, Space or an arrow changed the editor after a click on a preset button"

    xdotool key ctrl+z
    expect_editor_picture "$editor" "$work/fresh.png" same "Ctrl+Z did not take the preset step back, or Return, Space or an arrow changed the editor"
    echo "ok: Return, Space and the arrows changed no preset and no value"
    echo "ok: Ctrl+Z took the preset step back"

    # Up the Warmth knob by a fifth of its travel, then undo.
    xdotool mousemove --window "$editor" 99 302 sleep 0.2 mousedown 1 sleep 0.2 mousemove_relative 0 -25 sleep 0.2 \
        mousemove_relative 0 -25 sleep 0.2 mouseup 1
    xdotool mousemove 1270 1010
    expect_editor_picture "$editor" "$work/fresh.png" different "the drag moved no knob"
    xdotool key ctrl+z
    expect_editor_picture "$editor" "$work/fresh.png" same "Ctrl+Z did not take the drag back"
    echo "ok: Ctrl+Z took a knob drag back"
}

# The overlay's latency line: the panel sits in the middle of the 735 x 504 editor.
latency_picture()
{
    screenshot "$1" "$work/full.png"
    /usr/bin/convert "$work/full.png" -crop 320x24+207+210 +repage "$2"
}

expect_latency_picture()
{
    local window="$1" expected="$2" want="$3" what="$4"
    latency_matches()
    {
        latency_picture "$window" "$work/latency-now.png"
        local differing
        differing="$(/usr/bin/compare -metric AE "$expected" "$work/latency-now.png" null: 2>&1 || true)"
        if [ "$want" = same ]; then [ "${differing%% *}" = 0 ]; else [ "${differing%% *}" != 0 ]; fi
    }
    wait_for 300 latency_matches || fail "$what"
}

# Choosing 2x in the overlay is one undo step, with the overlay left open: Ctrl+Z gives Off and
# its latency back, Ctrl+Y 2x.
check_overlay_undo()
{
    local editor="" size="735x504"
    find_editor() { editor="$(find_window_of_size "$jalv_window" "$size")"; [ -n "$editor" ]; }
    wait_for 100 find_editor || fail "no $size editor inside jalv's window"
    expect_window_shows "$editor" expect_editor_at_rest 0 0

    point_at_gear "$editor" 0 0
    xdotool click 1
    expect_window_shows "$editor" expect_settings_overlay_open 0 0
    xdotool mousemove 1270 1010
    settled_picture latency_picture "$editor" "$work/latency-off.png"

    # The oversampling list, then, once its menu's window is there, the entry below Off from the
    # keyboard.
    top_level_windows() { xwininfo -root -children 2>/dev/null | grep -c '^ *0x'; }
    local windows_before
    windows_before="$(top_level_windows)"
    xdotool mousemove --window "$editor" 417 136 click 1
    menu_open() { [ "$(top_level_windows)" -gt "$windows_before" ]; }
    wait_for 300 menu_open || fail "a click on the oversampling list opened no menu"
    sleep 0.5
    xdotool key Down sleep 0.3 key Return
    xdotool mousemove 1270 1010
    expect_latency_picture "$editor" "$work/latency-off.png" different "choosing 2x left the latency as it was"
    settled_picture latency_picture "$editor" "$work/latency-2x.png"
    echo "ok: choosing 2x in the overlay changed the latency shown"

    xdotool key ctrl+z
    expect_latency_picture "$editor" "$work/latency-off.png" same "Ctrl+Z with the overlay open did not give Off's latency back"
    echo "ok: Ctrl+Z with the overlay open gave Off and its latency back"
    xdotool key ctrl+y
    expect_latency_picture "$editor" "$work/latency-2x.png" same "Ctrl+Y did not give 2x back"
    echo "ok: Ctrl+Y gave 2x back"
}

# The RMS level of one channel of a signal, 0 to 1, or its peak, from a second of it
# recorded from two JACK ports.
recorded_level()
{
    local what="$1" left="$2" right="$3"
    timeout 20 jack_rec -f "$work/recorded.wav" -d 1 -b 32 "$left" "$right" >/dev/null 2>&1 || return 1
    sox "$work/recorded.wav" -n remix 1 stat 2>&1 | awk -v what="$what" '
        what == "rms" && /^RMS +amplitude/ { print $3 }
        what == "peak" && /^Maximum amplitude/ { print $3 }'
}

output_level() { recorded_level "$1" Norvane:audio_out_1 Norvane:audio_out_2; }

# Whether a level compares with a bound as given: "below" or "near" (within 2 %).
level_is()
{
    awk -v level="$1" -v how="$2" -v bound="$3" 'BEGIN {
        if (level == "") exit 1
        if (how == "below") exit !(level < bound)
        exit !(level > bound * 0.98 && level < bound * 1.02) }'
}

# Waits, recording again and again, until the output's level meets the bound: the audio thread
# takes a change within a block or two, plus the 10 ms a switch glides.
expect_output()
{
    local what="$1" how="$2" bound="$3" message="$4" level=""
    output_meets() { level="$(output_level "$what")"; level_is "$level" "$how" "$bound"; }
    local tries
    for ((tries = 0; tries < 30; tries++)); do
        output_meets && return 0
    done
    fail "$message (output $what $level, wanted $how $bound)"
}

click_in_editor()
{
    xdotool mousemove --window "$1" "$2" "$3" sleep 0.3 mousedown 1 sleep 0.2 mouseup 1 sleep 0.2 mousemove 1270 1010
}

check_listening()
{
    require_tools jack_simple_client jack_connect jack_rec sox
    local editor="" size="735x504"
    find_editor() { editor="$(find_window_of_size "$jalv_window" "$size")"; [ -n "$editor" ]; }
    wait_for 100 find_editor || fail "no $size editor inside jalv's window"
    expect_window_shows "$editor" expect_editor_at_rest 0 0

    jack_simple_client >"$work/sine.log" 2>&1 &
    started_pids+=("$!")
    sine_ready() { jack_lsp 2>/dev/null | grep -qx "jack_simple_client:output2"; }
    wait_for 200 sine_ready || fail "the sine client made no ports: $(cat "$work/sine.log")"
    jack_connect jack_simple_client:output1 Norvane:audio_in_1
    jack_connect jack_simple_client:output2 Norvane:audio_in_2
    local input
    input="$(recorded_level rms jack_simple_client:output1 jack_simple_client:output2)"
    level_is "$input" below 1 && ! level_is "$input" below 0.05 || fail "the sine plays at $input"
    expect_output rms near "$input" "at its defaults the plug-in did not pass the sine at its level"

    # OUT down by a fifth of its travel.
    xdotool mousemove --window "$editor" 610 137 sleep 0.2 mousedown 1 sleep 0.2 mousemove_relative 0 25 sleep 0.2 \
        mousemove_relative 0 25 sleep 0.2 mouseup 1 mousemove 1270 1010
    local half
    half="$(awk -v level="$input" 'BEGIN { print level * 0.7 }')"
    expect_output rms below "$half" "turning OUT down did not lower the output"
    local lowered
    lowered="$(output_level rms)"

    click_in_editor "$editor" 479 68
    expect_output rms near "$input" "a click on BYPASS did not give the input's level back"
    echo "ok: a click on BYPASS gave the input as it came in"
    click_in_editor "$editor" 479 68
    expect_output rms near "$lowered" "a second click on BYPASS did not give the processed output back"
    echo "ok: a second click gave the processed output back"

    click_in_editor "$editor" 534 68
    expect_output peak below 0.00001 "a click on DELTA did not give silence for neutral stages"
    echo "ok: a click on DELTA gave silence: neutral stages add nothing"
}

case "$mode" in
    instantiate) check_instantiate ;;
    keys) check_keys ;;
    overlay-undo) check_overlay_undo ;;
    listening) check_listening ;;
    editor) check_editor ;;
    zoomed) check_editor && check_resize_corner ;;
    *) fail "unknown mode $mode" ;;
esac
