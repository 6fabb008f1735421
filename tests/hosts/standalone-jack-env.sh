# Shared by the checks of the Standalone on JACK (sourced after host-env.sh): its settings, its
# ports, a sine played into it and what its window shows of the audio.

require_tools jack_lsp jack_connect jack_simple_client jack_rec sox xdotool xwininfo /usr/bin/import /usr/bin/convert

# The Standalone keeps its audio set-up in its settings file: JACK, with the input heard (the
# program mutes it by default, against feedback through a microphone).
write_jack_settings()
{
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
}

ports_of_norvane() { jack_lsp 2>/dev/null | grep -i '^norvane:' || true; }
norvane_has_ports() { kill -0 "$app_pid" 2>/dev/null || app_failed "the program stopped"; [ "$(ports_of_norvane | wc -l)" -ge 4 ]; }

# True once one listing of the server shows the program's two inputs and two outputs; sets
# inputs and outputs to their names. On a busy machine jack_lsp now and then cannot open its
# client, and lists nothing.
norvane_ports_listed()
{
    local ports
    kill -0 "$app_pid" 2>/dev/null || app_failed "the program stopped"
    ports="$(ports_of_norvane)"
    mapfile -t inputs < <(grep -i ':in' <<<"$ports")
    mapfile -t outputs < <(grep -i ':out' <<<"$ports")
    [ "${#inputs[@]}" -ge 2 ] && [ "${#outputs[@]}" -ge 2 ]
}

# Waits for the program's ports and sets inputs and outputs to their names.
find_norvane_ports()
{
    wait_for 300 norvane_ports_listed || app_failed "no Norvane ports on the JACK server: $(jack_lsp | tr '\n' ' ')"
}

# A sine from JACK's example client into the program.
play_sine_into_norvane()
{
    jack_simple_client >"$work/sine.log" 2>&1 &
    started_pids+=("$!")
    sine_has_ports() { jack_lsp 2>/dev/null | grep -q '^jack_simple_client:output1$'; }
    wait_for 100 sine_has_ports || fail "the sine client did not start: $(cat "$work/sine.log")"
    jack_connect jack_simple_client:output1 "${inputs[0]}"
    jack_connect jack_simple_client:output2 "${inputs[1]}"
}

# Records two seconds of the program's output and fails unless the sine comes out of it.
expect_sine_out_of_norvane()
{
    local level
    rm -f "$work/out.wav"
    timeout 20 jack_rec -f "$work/out.wav" -d 2 "${outputs[0]}" "${outputs[1]}" >"$work/rec.log" 2>&1 || true
    [ -s "$work/out.wav" ] || fail "nothing was recorded: $(cat "$work/rec.log")"
    level="$(sox "$work/out.wav" -n stat 2>&1 | awk '/RMS +amplitude/ { print $3 }')"
    awk -v level="$level" 'BEGIN { exit !(level > 0.01) }' || app_failed "the recorded output is silent (RMS $level)"
    echo "ok: the sine comes out of the Standalone (RMS $level)"
}

# Pixels of a part of the editor, given in its 735 × 504 layout, drawn in a colour (r,g,b). The
# window puts a border of equal width left, right and below the editor.
editor_pixels_of_colour()
{
    local x="$1" y="$2" w="$3" h="$4" colour="$5" geometry width height border
    geometry="$(xwininfo -id "$window")"
    width="$(awk '/Width:/ { print $2 }' <<<"$geometry")"
    height="$(awk '/Height:/ { print $2 }' <<<"$geometry")"
    border=$(((width - 735) / 2))
    screenshot "$window" "$work/window.png"
    /usr/bin/convert "$work/window.png" -crop "${w}x${h}+$((border + x))+$((height - 504 - border + y))" +repage \
        -fuzz 10% -fill white -opaque "rgb($colour)" -fill black +opaque white -format "%[fx:round(mean*w*h)]" info:
}

# The preset bar's name area in the bar's message colour (rose).
message_pixels() { editor_pixels_of_colour 288 8 328 24 204,86,112; }
says_audio_stopped() { [ "$(message_pixels)" -gt 20 ]; }
says_nothing() { [ "$(message_pixels)" -le 20 ]; }

# The RMS bars of the IN and OUT meters (teal), from their floor to full scale.
meter_pixels() { editor_pixels_of_colour 142 112 216 54 75,184,224; }
meters_show_level() { [ "$(meter_pixels)" -gt 100 ]; }
meters_read_silence() { [ "$(meter_pixels)" -eq 0 ]; }

# A private home, display and JACK server (its process in jack_pid), the program's settings
# for JACK, then the program, running with its ports on the server.
start_standalone_on_jack()
{
    use_private_home
    start_xvfb
    start_jack
    jack_pid="${started_pids[-1]}"
    write_jack_settings
    start_standalone "$1"
    find_norvane_ports
}
