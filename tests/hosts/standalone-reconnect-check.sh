#!/usr/bin/env bash
# The Standalone on a JACK server that dies and comes back, on a private server with the dummy
# driver: once the server is gone the IN and OUT meters read silence and the window says the
# audio stopped; once a server of the same name runs again, the program opens it again on its
# own, without a dialog: the message goes, and a sine played into it comes out of it and shows
# on its meters. The first time the server goes away at once, the second time while a sine
# plays. On an idle machine each of these takes well under a second (the device keeper looks
# twice a second); the check prints how long each took and waits for each up to two minutes:
# on a machine busy with other builds, the program once took 46 s to learn that the server
# had gone.
#
#   standalone-reconnect-check.sh PROGRAM
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/host-env.sh"
source "$here/standalone-jack-env.sh"

program="${1:?program}"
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

program_runs()
{
    kill -0 "$app_pid" 2>/dev/null && return 0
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
