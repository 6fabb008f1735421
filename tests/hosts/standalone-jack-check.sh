#!/usr/bin/env bash
# The Standalone on JACK, as Linux audio users run it: on a private JACK server with the dummy
# driver, its ports appear, a sine played into it by a JACK client comes out of it into a JACK
# capture client, and it keeps running, saying so, when the server stops.
#
#   standalone-jack-check.sh PROGRAM
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/host-env.sh"

program="${1:?program}"

require_tools jack_lsp jack_connect jack_simple_client jack_rec sox xdotool xwininfo /usr/bin/import /usr/bin/convert

use_private_home
start_xvfb
start_jack
jack_pid="${started_pids[-1]}"

# The Standalone keeps its audio set-up in its settings file: JACK, with the input heard (the
# program mutes it by default, against feedback through a microphone).
mkdir -p "$HOME/.config"
cat >"$HOME/.config/Norvane.settings" <<'SETTINGS'
<?xml version="1.0" encoding="UTF-8"?>

<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="system"
                 audioDeviceRate="48000.0" audioDeviceBufferSize="1024" audioDeviceInChans="11"
                 audioDeviceOutChans="11"/>
  </VALUE>
  <VALUE name="shouldMuteInput" val="0"/>
</PROPERTIES>
SETTINGS

start_standalone "$program"

ports_of_norvane() { jack_lsp 2>/dev/null | grep -i '^norvane:' || true; }
norvane_has_ports() { kill -0 "$app_pid" 2>/dev/null || app_failed "the program stopped"; [ "$(ports_of_norvane | wc -l)" -ge 4 ]; }
wait_for 300 norvane_has_ports || app_failed "no Norvane ports on the JACK server: $(jack_lsp | tr '\n' ' ')"
mapfile -t inputs < <(ports_of_norvane | grep -i ':in')
mapfile -t outputs < <(ports_of_norvane | grep -i ':out')
echo "ok: the Standalone's JACK ports: ${inputs[*]} ${outputs[*]}"

# A sine from JACK's example client into the program, the program's output into a recorder.
jack_simple_client >"$work/sine.log" 2>&1 &
started_pids+=("$!")
sine_has_ports() { jack_lsp 2>/dev/null | grep -q '^jack_simple_client:output1$'; }
wait_for 100 sine_has_ports || fail "the sine client did not start: $(cat "$work/sine.log")"
jack_connect jack_simple_client:output1 "${inputs[0]}"
jack_connect jack_simple_client:output2 "${inputs[1]}"

timeout 20 jack_rec -f "$work/out.wav" -d 2 "${outputs[0]}" "${outputs[1]}" >"$work/rec.log" 2>&1 || true
[ -s "$work/out.wav" ] || fail "nothing was recorded: $(cat "$work/rec.log")"
level="$(sox "$work/out.wav" -n stat 2>&1 | awk '/RMS +amplitude/ { print $3 }')"
awk -v level="$level" 'BEGIN { exit !(level > 0.01) }' || app_failed "the recorded output is silent (RMS $level)"
echo "ok: the sine comes out of the Standalone (RMS $level)"

# Pixels in the preset bar's name area drawn in the bar's message colour (rose, 204,86,112);
# the window puts a border of equal width left, right and below the 735 × 504 editor.
message_pixels()
{
    local geometry width height border
    geometry="$(xwininfo -id "$window")"
    width="$(awk '/Width:/ { print $2 }' <<<"$geometry")"
    height="$(awk '/Height:/ { print $2 }' <<<"$geometry")"
    border=$(((width - 735) / 2))
    screenshot "$window" "$work/window.png"
    /usr/bin/convert "$work/window.png" -crop "328x24+$((border + 288))+$((height - 504 - border + 8))" +repage \
        -fuzz 10% -fill white -opaque "rgb(204,86,112)" -fill black +opaque white -format "%[fx:round(mean*w*h)]" info:
}
says_audio_stopped() { [ "$(message_pixels)" -gt 20 ]; }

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
