# Shared by the host checks (sourced): a private X server and a private JACK server, each
# started here and stopped again by its process ID, and a work folder that goes with them.

source "$(dirname "${BASH_SOURCE[0]}")/../check-verdicts.sh"
started_pids=()
work="$(mktemp -d "${TMPDIR:-/tmp}/norvane-host-check.XXXXXX")"

# A failed check keeps its logs and last screenshot in the folder it ran in, named after the
# script, so that a failure is worth something even when the run's output was not kept.
cleanup()
{
    local status=$? pid i
    for ((i = ${#started_pids[@]} - 1; i >= 0; i--)); do
        pid="${started_pids[i]}"
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    if [ "$status" -ne 0 ] && [ "$status" -ne "$skip_code" ]; then
        local kept="$PWD/$(basename "$0" .sh)-failed"
        rm -rf "$kept"
        mkdir -p "$kept" && cp "$work"/*.log "$work"/*.png "$kept"/ 2>/dev/null || true
        rmdir "$kept" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM


# Polls a quiet command until it succeeds; gives up after the given number of tenths of a second.
wait_for()
{
    local tenths="$1" i
    shift
    for ((i = 0; i < tenths; i++)); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

# Starts Xvfb on a free display and exports DISPLAY once the server accepts clients. The
# display number is drawn at random rather than the lowest free one: a server that another test
# is shutting down removes its socket even after a new server has taken its number over.
# -noreset keeps the server up when its last client leaves, as a plug-in closing its own
# connection inside a host does.
start_xvfb()
{
    require_tools Xvfb
    local displayFile="$work/display" attempt pid
    for attempt in 1 2 3 4 5 6 7 8; do
        : >"$displayFile"
        Xvfb ":$((200 + RANDOM % 800))" -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
            3>"$displayFile" >"$work/xvfb.log" 2>&1 &
        pid=$!
        wait_for 100 xvfb_settled "$pid" "$displayFile"
        if [ -s "$displayFile" ]; then
            started_pids+=("$pid")
            export DISPLAY=":$(head -n1 "$displayFile")"
            return 0
        fi
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    fail "Xvfb did not start: $(cat "$work/xvfb.log")"
}

# True once the server has written its display number or has given up (display taken).
xvfb_settled()
{
    [ -s "$2" ] || ! kill -0 "$1" 2>/dev/null
}

# Starts a JACK server with the dummy driver under a name of its own, so no other JACK server
# on the machine is used or disturbed; clients find it through JACK_DEFAULT_SERVER. The name is
# the same for every check (they take turns): JACK keeps eight server names in its registry and
# reclaims one left by a server that died only when a server of the same name starts.
start_jack()
{
    require_tools jackd jack_wait
    export JACK_DEFAULT_SERVER="norvane-check"
    export JACK_NO_AUDIO_RESERVATION=1
    jackd --no-realtime --name "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 1024 >"$work/jackd.log" 2>&1 &
    started_pids+=("$!")
    timeout 20 jack_wait --wait >/dev/null 2>&1 || fail "jackd did not start: $(cat "$work/jackd.log")"
}

# A private home folder: the plug-in writes its preset folder and the Standalone its settings there.
use_private_home()
{
    export HOME="$work/home"
    mkdir -p "$HOME"
}

# Prints the ID of the first window (depth first) below $1 with exactly the given size, or
# nothing. xwininfo lists each window as "<id> <name>: (<class>) <w>x<h>+<x>+<y> ...".
find_window_of_size()
{
    local parent="$1" size="$2"
    xwininfo -tree -id "$parent" 2>/dev/null | awk -v size="$size" '
        $1 ~ /^0x/ { for (i = 2; i <= NF; i++) if ($i ~ /^[0-9]+x[0-9]+\+/) { split ($i, geometry, "+"); if (geometry[1] == size) { print $1; exit } } }'
}

# Saves what a window shows to a PNG file.
screenshot()
{
    local window="$1" file="$2"
    # import waits for ever on a window that went away with its program.
    timeout 20 /usr/bin/import -silent -window "$window" "$file" || fail "cannot take a screenshot of window $window"
}

# Prints the colour of one pixel of a PNG file as "r,g,b" (decimal).
pixel_of()
{
    local file="$1" x="$2" y="$3"
    /usr/bin/convert "$file" -crop "1x1+$x+$y" +repage -depth 8 txt:- 2>/dev/null |
        sed -n '2s/^[^(]*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3/p'
}

# Checks that a pixel of a screenshot shows a colour, within a tolerance per channel.
expect_colour()
{
    local file="$1" x="$2" y="$3" expected="$4" what="$5" tolerance="${6:-3}"
    local actual
    actual="$(pixel_of "$file" "$x" "$y")"
    awk -v a="$actual" -v e="$expected" -v t="$tolerance" 'BEGIN {
        if (split (a, x, ",") != 3 || split (e, y, ",") != 3) exit 1
        for (i = 1; i <= 3; i++) { d = x[i] - y[i]; if (d < -t || d > t) exit 1 }
    }' || fail "$what at ($x, $y): expected $expected, found ${actual:-nothing}"
    echo "ok: $what at ($x, $y) is $actual"
}

# Takes screenshots of a window until a check of them passes: a window still being painted, on
# a machine busy with other work, may take seconds. Gives up only when the check has failed for
# 30 s on end; the last attempt reports what it found.
#   expect_window_shows WINDOW CHECK [ARGUMENTS...]   runs CHECK SCREENSHOT ARGUMENTS...
expect_window_shows()
{
    local window="$1" check="$2"
    shift 2
    local deadline=$((SECONDS + 30))
    until screenshot "$window" "$work/window.png" && ( "$check" "$work/window.png" "$@" ) >/dev/null 2>&1; do
        [ "$SECONDS" -lt "$deadline" ] || break
        sleep 0.2
    done
    "$check" "$work/window.png" "$@"
}

# The editor's zoom in percent; the known points below are given in its 735 × 504 layout and
# found at this zoom, rounded up as the window's size is.
editor_percent=100
zoomed() { echo $((($1 * editor_percent + 99) / 100)); }

# Known points of the 735 × 504 editor, relative to its top-left corner at ($2, $3) in the
# screenshot $1: a bar of the logo (logoFill), the resting RESET button (bgShellMid), the
# body of the gear between hole and teeth (its fixed slate colour while not hovered) and
# the plain background gradient below the header, 12 % of the way down.
expect_editor_at_rest()
{
    local file="$1" x0="$2" y0="$3"
    expect_colour "$file" $((x0 + $(zoomed 30))) $((y0 + $(zoomed 20))) 74,106,130 "logo bar"
    expect_colour "$file" $((x0 + $(zoomed 655))) $((y0 + $(zoomed 11))) 16,26,36 "RESET button"
    expect_colour "$file" $((x0 + $(zoomed 708))) $((y0 + $(zoomed 20))) 46,68,84 "gear"
    expect_colour "$file" $((x0 + $(zoomed 400))) $((y0 + $(zoomed 60))) 21,34,46 "background"
}

# The settings overlay dims the editor (bgDeep at alpha 0xb2 over the background) and
# shows its panel in bgShellTop; the panel point lies clear of the panel's texts and controls.
expect_settings_overlay_open()
{
    local file="$1" x0="$2" y0="$3"
    expect_colour "$file" $((x0 + $(zoomed 400))) $((y0 + $(zoomed 60))) 12,20,28 "dimmed background"
    expect_colour "$file" $((x0 + $(zoomed 220))) $((y0 + $(zoomed 260))) 22,36,48 "settings panel"
}

expect_background_at_rest()
{
    expect_colour "$1" $(($2 + $(zoomed 400))) $(($3 + $(zoomed 60))) 21,34,46 "background"
}

# The centre of the gear button, where a press opens the overlay, in the layout.
gear_x=704
gear_y=20

# The gear lit as it is while the pointer is over it (textLabel), at the point of the gear's
# body that expect_editor_at_rest reads.
expect_gear_under_pointer()
{
    expect_colour "$1" $(($2 + $(zoomed 708))) $(($3 + $(zoomed 20))) 122,154,176 "gear under the pointer"
}

# Puts the pointer on the gear of the editor in window $1, whose top-left corner lies at ($2, $3)
# in it, and waits until the gear lights up: then the editor has the pointer there, and a click
# reaches the gear. A window painted at rest may not take the pointer yet, or may still move.
point_at_gear()
{
    local window="$1" x0="$2" y0="$3"
    pointer_on_gear()
    {
        xdotool mousemove --window "$window" $((x0 + $(zoomed "$gear_x"))) $((y0 + $(zoomed "$gear_y")))
        screenshot "$window" "$work/window.png"
        ( expect_gear_under_pointer "$work/window.png" "$x0" "$y0" ) >/dev/null 2>&1
    }
    local deadline=$((SECONDS + 30))
    until pointer_on_gear; do
        [ "$SECONDS" -lt "$deadline" ] || break
        sleep 0.2
    done
    expect_gear_under_pointer "$work/window.png" "$x0" "$y0"
}

# Makes the plug-in's editors open at a zoom, as the user's choice of size in its settings
# does: the per-user settings file beside the preset folder (needs the private home).
remember_editor_zoom()
{
    local percent="$1" folder="$HOME/.config/QuorinAudio/Norvane"
    mkdir -p "$folder"
    printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n  <VALUE name="editorZoom" val="%s"/>\n</PROPERTIES>\n' \
        "$(awk -v p="$percent" 'BEGIN { print p / 100 }')" >"$folder/Settings.xml"
    editor_percent="$percent"
}

# Starts the Standalone program $1 in the background, its output in standalone.log, and waits
# for its window: sets app_pid and window. app_failed ends a check with what the program said.
start_standalone()
{
    local program="$1"
    [ -x "$program" ] || fail "no Standalone program at $program"
    "$program" >"$work/standalone.log" 2>&1 &
    app_pid=$!
    started_pids+=("$app_pid")
    window=""
    wait_for 300 find_app_window || app_failed "no window appeared"
}

app_failed()
{
    fail "$1; the program said: $(tr '\n' ' ' <"$work/standalone.log")"
}

find_app_window()
{
    kill -0 "$app_pid" 2>/dev/null || app_failed "the program stopped"
    window="$(xdotool search --onlyvisible --pid "$app_pid" --name '^Norvane$' 2>/dev/null | head -n1)"
    [ -n "$window" ]
}
