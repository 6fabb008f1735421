#!/usr/bin/env bash
# The Standalone on a JACK server that dies and comes back, on a private server with the dummy
# driver: once the server is gone the IN and OUT meters read silence and the window says the
# audio stopped; once a server of the same name runs again, the program opens it again on its
# own, without a dialog: the message goes, and a sine played into it comes out of it and shows
# on its meters.
#
# server-quits: the first time the server goes away as soon as the program is on it, the
# second time while a sine plays. On an idle machine each of these takes well under a second
# (the device keeper looks twice a second); the check prints how long each took and waits for
# each up to two minutes: on a machine busy with other builds, the program once took 46 s to
# learn that the server had gone.
#
# server-quits-while-opening: the server goes away while the program, held by gdb, is about to
# activate its JACK client. JACK's word of it then races the rest of the opening: the device
# may go on saying it plays with no client, or close itself showing no channel; the program must
# find out either way.
#
#   standalone-reconnect-check.sh PROGRAM server-quits|server-quits-while-opening
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/host-env.sh"
source "$here/standalone-jack-env.sh"

program="${1:?program}"
scenario="${2:?scenario}"
bound=120000 # milliseconds

# Starts a server of the same name again: the program comes back on it, and the window no
# longer says the audio stopped.
restart_jack_and_expect_norvane_back()
{
    local took
    start_jack
    jack_pid="${started_pids[-1]}"
    took="$(time_until "$bound" norvane_has_ports)" || app_failed "no Norvane ports two minutes after the server came back: $(jack_lsp | tr '\n' ' ')"
    echo "ok: the program is back on the server after ${took} ms"
    find_norvane_ports
    took="$(time_until "$bound" says_nothing)" || app_failed "the window still says the audio stopped ($(message_pixels) message pixels)"
    echo "ok: the message is gone after ${took} ms"
}

stop_jack()
{
    kill "$jack_pid"
    wait "$jack_pid" 2>/dev/null || true
}

milliseconds() { echo $(($(date +%s%N) / 1000000)); }

# A program that ended is a zombie until its parent takes it back.
program_runs()
{
    local state
    state="$(ps -o stat= -p "$app_pid" 2>/dev/null || true)"
    [ -n "$state" ] && [[ "$state" != Z* ]] && return 0
    echo "FAILED: the program stopped; it said: $(tr '\n' ' ' <"$work/standalone.log")" >&2
    exit 1
}

# Waits up to a limit in milliseconds for a check of the running program to pass; prints how
# long it took. A program that stopped ends the wait at once, with what it said.
time_until()
{
    local limit="$1" start
    shift
    start="$(milliseconds)"
    until program_runs && "$@"; do
        (($(milliseconds) - start <= limit)) || return 1
        sleep 0.05
    done
    echo $(($(milliseconds) - start))
}

# Starts the program under gdb, which holds it where its JACK device activates its client,
# stops the server there and lets the program go on, on its own.
start_standalone_held_while_opening()
{
    require_tools gdb
    use_private_home
    start_xvfb
    start_jack
    jack_pid="${started_pids[-1]}"
    write_jack_settings
    cat >"$work/hold.gdb" <<GDB
set pagination off
set breakpoint pending on
break jack_activate
run
shell touch "$work/held"; while [ ! -e "$work/go-on" ]; do sleep 0.05; done
delete
detach
GDB
    gdb -q -batch -x "$work/hold.gdb" "$program" >"$work/standalone.log" 2>&1 &
    started_pids+=("$!")
    local gdb_pid=$!
    wait_for 1200 test -e "$work/held" || fail "gdb did not hold the program at the client's activation: $(tr '\n' ' ' <"$work/standalone.log")"
    app_pid="$(pgrep -P "$gdb_pid" | head -n1)"
    [ -n "$app_pid" ] || fail "no program under gdb"
    started_pids+=("$app_pid")
    stop_jack
    touch "$work/go-on"
    window=""
    wait_for 600 find_app_window || app_failed "no window appeared"
}

case "$scenario" in
server-quits)
    start_standalone_on_jack "$program"

    # The server goes away as soon as the program is on it, before a single look at the running
    # device: the device is still the one to open again.
    stop_jack
    took="$(time_until "$bound" says_audio_stopped)" || app_failed "the window does not say the audio stopped ($(message_pixels) message pixels)"
    echo "ok: the window says the audio stopped after ${took} ms"
    restart_jack_and_expect_norvane_back

    # With a sine playing through it, the server goes away again and comes back.
    play_sine_into_norvane
    time_until "$bound" meters_show_level >/dev/null || app_failed "the meters show no level while a sine plays ($(meter_pixels) lit pixels)"
    echo "ok: the meters show the sine ($(meter_pixels) lit pixels)"

    stop_jack
    took="$(time_until "$bound" meters_read_silence)" || app_failed "the meters still show $(meter_pixels) lit pixels two minutes after the server went away"
    echo "ok: the meters read silence ${took} ms after the server went away"
    ;;
server-quits-while-opening)
    start_standalone_held_while_opening
    ;;
*)
    fail "unknown scenario: $scenario"
    ;;
esac

took="$(time_until "$bound" says_audio_stopped)" || app_failed "the window does not say the audio stopped ($(message_pixels) message pixels)"
echo "ok: the window says the audio stopped after ${took} ms"

restart_jack_and_expect_norvane_back

windows="$(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | wc -l)"
[ "$windows" -eq 1 ] || app_failed "the program shows $windows windows; a dialog opened"
echo "ok: no dialog opened"

play_sine_into_norvane
expect_sine_out_of_norvane
time_until "$bound" meters_show_level >/dev/null || app_failed "the meters show no level after the server came back ($(meter_pixels) lit pixels)"
echo "ok: the meters show the sine again ($(meter_pixels) lit pixels)"

kill -INT "$app_pid"
echo "Standalone reconnect on JACK OK"
