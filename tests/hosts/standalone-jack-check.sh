#!/usr/bin/env bash
# The Standalone on JACK, as Linux audio users run it: on a private JACK server with the dummy
# driver, its ports appear, a sine played into it by a JACK client comes out of it into a JACK
# capture client, and it keeps running, saying so, when the server stops.
#
#   standalone-jack-check.sh PROGRAM
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/host-env.sh"
source "$here/standalone-jack-env.sh"

program="${1:?program}"

start_standalone_on_jack "$program"
echo "ok: the Standalone's JACK ports: ${inputs[*]} ${outputs[*]}"

play_sine_into_norvane
expect_sine_out_of_norvane

before="$(message_pixels)"
[ "$before" -le 20 ] || app_failed "the bar shows a message while the audio runs ($before pixels)"

# The server goes away: the program stays up and says in its window that the audio stopped.
kill "$jack_pid"
wait "$jack_pid" 2>/dev/null || true
wait_for 100 says_audio_stopped || app_failed "the window does not say the audio stopped ($(message_pixels) message pixels)"
kill -0 "$app_pid" 2>/dev/null || app_failed "the program stopped with the JACK server"
echo "ok: the program outlives the JACK server and says the audio stopped ($(message_pixels) message pixels)"

kill -INT "$app_pid"
echo "Standalone on JACK OK"
