#!/usr/bin/env bash
# End-to-end checks of a built bundle in Debian's Ardour 7, driven without its window through
# ardour7-lua on the "None (Dummy)" backend (tests/hosts/ardour-session.lua). A session with one
# track playing a generated phrase (a second of silence first) gets the plug-in with the
# settings below and is saved; a new Ardour process reopens it.
#
#   ardour-check.sh exports FORMAT BUNDLE RENDERER      FORMAT is lv2 or vst3
#       in each oversampling mode, and with playback off and the render quality at 4x, the
#       reopened session's export nulls against norvane-render of the same file with the same
#       settings within -120 dB.
#   ardour-check.sh controls vst3 BUNDLE RENDERER
#       a moment after the reopening, the host's controls of the plug-in read the settings; after
#       a factory preset is chosen from the host's list, they read the preset's values (the
#       oversampling choice staying as it was: a preset leaves it). For the
#       VST3 only: Ardour 7's controls of an LV2 plug-in's patch properties (its generic controls
#       and automation lanes) read only values the host itself set. PluginPropertyControl's
#       get_value() returns its own copy, which only its set_value() writes, and its session
#       state leaves the value out; values the plug-in announces (patch:Set) never reach those
#       controls. The README's Known limits say so.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/host-env.sh"

check="${1:?check}"
format="${2:?format}"
bundle="${3:?bundle}"
renderer="${4:?renderer}"
limit_db=-120

settings=(inputGain=1.5 outputGain=-2 mix=80 warmth=55 character=-30 transientSoftness=25 attackSmooth=40
          spectralTilt=15 presence=-3.2 cohesion=45 stereoFocus=-20)
modes=(Off 2x 4x)

require_tools ardour7-lua python3

[ "$check" = exports ] || [ "$check" = controls ] || fail "unknown check $check"
[ "$check" != controls ] || [ "$format" = vst3 ] ||
    fail "the controls check is for the VST3: Ardour 7 never updates its controls of an LV2's properties from the plug-in"
vst3_scanner=/usr/lib/ardour7/ardour-vst3-scanner
[ "$format" != vst3 ] || [ -x "$vst3_scanner" ] || skip "$vst3_scanner is missing (the ardour package installs it)"
[ -e "$bundle" ] || fail "no bundle at $bundle"
bundle="$(cd "$bundle" && pwd)"

use_private_home
if [ "$format" = lv2 ]; then
    mkdir -p "$HOME/.lv2" && ln -s "$bundle" "$HOME/.lv2/"
else
    # Ardour without its window never scans for new VST3 plug-ins: its scanner indexes the bundle
    # at the path Ardour will find it by.
    mkdir -p "$HOME/.vst3" && ln -s "$bundle" "$HOME/.vst3/"
    LD_LIBRARY_PATH=/usr/lib/ardour7 "$vst3_scanner" -q -f "$HOME/.vst3/$(basename "$bundle")" >"$work/scanner.log" 2>&1 ||
        fail "Ardour's VST3 scanner failed: $(cat "$work/scanner.log")"
fi

# An export preset of its own: 32-bit float WAV at the session's rate, no dither, no tags.
export_preset=6f0c2a51-8d0e-4f7a-9a3e-1c2b3d4e5f61
mkdir -p "$HOME/.config/ardour7/export"
cat >"$HOME/.config/ardour7/export/norvane-check.format" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<ExportFormatSpecification name="Norvane check" id="6f0c2a51-8d0e-4f7a-9a3e-1c2b3d4e5f60" with-cue="false" with-toc="false" with-mp4chaps="false" command="" analyse="false" soundcloud-upload="false">
  <Encoding id="F_WAV" type="T_Sndfile" extension="wav" name="WAV" has-sample-format="true" channel-limit="256"/>
  <SampleRate rate="1"/>
  <SRCQuality quality="SRC_SincBest"/>
  <EncodingOptions>
    <Option name="sample-format" value="SF_Float"/>
    <Option name="dithering" value="D_None"/>
    <Option name="tag-metadata" value="false"/>
    <Option name="tag-support" value="false"/>
    <Option name="broadcast-info" value="false"/>
  </EncodingOptions>
  <Processing>
    <Normalize enabled="false" loudness="no" dbfs="0" lufs="-23" dbtp="-1"/>
  </Processing>
</ExportFormatSpecification>
EOF
cat >"$HOME/.config/ardour7/export/norvane-check.preset" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<ExportPreset id="$export_preset" name="Norvane check">
  <ExportFormat id="6f0c2a51-8d0e-4f7a-9a3e-1c2b3d4e5f60"/>
</ExportPreset>
EOF

# Runs one step of ardour-session.lua in an Ardour process of its own. Ardour 7.3 crashes now
# and then around an export, with or without a plug-in (its heap, freed twice in the exporter):
# a step that did not finish is run again, twice at most, and its log says so.
ardour()
{
    local step="$1" log="$work/ardour-$1-$2.log" attempt
    shift 2
    for attempt in 1 2 3; do
        timeout 120 ardour7-lua "$here/ardour-session.lua" "$step" "$@" >"$log" 2>&1 || true
        grep -q '^step complete$' "$log" && return 0
        echo "note: Ardour's step \"$step\" ended early (attempt $attempt): $(grep -v '^$' "$log" | tail -n 1)"
    done
    fail "Ardour's step \"$step\" failed: $(grep -v '^$' "$log" | tail -n 5)"
}

"$renderer" --make-demo "$work/demo.wav" >/dev/null
ardour create base "$work/base" base
mkdir -p "$work/base/interchange/base/audiofiles"
length="$(python3 "$here/ardour-files.py" material "$work/demo.wav" "$work/input.wav" "$work/base/interchange/base/audiofiles")"
python3 "$here/ardour-files.py" add-region "$work/base/base.ardour" "$length"

# Compares the controls a step's log reports ("control ID VALUE") with ID=VALUE pairs.
expect_controls()
{
    local log="$1" what="$2" wrong
    shift 2
    wrong="$(awk -F= 'NR == FNR { read[$1] = $2; next }
                      { d = read[$1] - $2; if (!($1 in read) || d > 0.001 || d < -0.001) printf " %s=%s (expected %s)", $1, ($1 in read ? read[$1] : "none"), $2 }' \
                 <(awk '$1 == "control" { print $2 "=" $3 }' "$log") <(printf '%s\n' "$@"))"
    if [ -n "$wrong" ]; then
        failures+=("$what, the host's controls read$wrong")
    else
        echo "ok: $what, the host's controls read the expected values"
    fi
}

# A factory preset's values, as the renderer saves them in a state block.
host_preset="Vocal Silk"
"$renderer" "$work/demo.wav" "$work/preset.wav" --preset "$host_preset" --save-state "$work/preset.state" --quiet >/dev/null
mapfile -t preset_values < <(grep -ao '<PARAM id="[A-Za-z]*" value="[-0-9.]*"' "$work/preset.state" | sed 's/<PARAM id="\(.*\)" value="\(.*\)"/\1=\2/')
((${#preset_values[@]} == 12)) || fail "the renderer's state block of \"$host_preset\" holds ${#preset_values[@]} parameters, not 12"

# Exports the session "$work/session-NAME" and compares the file with norvane-render's
# render of the track's input with the settings and the renderer's options given.
export_and_compare()
{
    local name="$1" label="$2" null_db setting render_settings=()
    shift 2
    ardour export "$name" "$work/session-$name" base "$format" "$work/export-$name" "$export_preset"
    [ -f "$work/export-$name/export.wav" ] || fail "$label: Ardour wrote no export"
    for setting in "${settings[@]}"; do render_settings+=(--set "$setting"); done
    "$renderer" "$work/input.wav" "$work/reference-$name.wav" "${render_settings[@]}" "$@" --quiet >/dev/null
    null_db="$(python3 "$here/ardour-files.py" null "$work/reference-$name.wav" "$work/export-$name/export.wav")"
    if awk -v n="$null_db" -v limit="$limit_db" 'BEGIN { exit !(n == "-inf" || n + 0 <= limit) }'; then
        echo "ok: $label: the export nulls against norvane-render at $null_db dB"
    else
        failures+=("$label: the export nulls against norvane-render at only $null_db dB (limit $limit_db dB)")
    fi
}

failures=()
for mode in "${!modes[@]}"; do
    [ "$check" = exports ] || [ "${modes[mode]}" = 2x ] || continue
    label="$format ${modes[mode]}"
    session="$work/session-$mode"
    cp -a "$work/base" "$session"
    ardour setup "$mode" "$session" base "$format" "${settings[@]}" oversampling="$mode"

    if [ "$check" = controls ]; then
        ardour read "$mode" "$session" base "$format"
        expect_controls "$work/ardour-read-$mode.log" "$label: after reopening" "${settings[@]}" oversampling="$mode"
        ardour preset "$mode" "$session" base "$format" "$host_preset"
        # A preset sets every parameter but the oversampling choice, the instance's own.
        mapfile -t preset_settings < <(printf '%s\n' "${preset_values[@]}" | grep -v '^oversampling=')
        expect_controls "$work/ardour-preset-$mode.log" "$label: after choosing \"$host_preset\" from the host's list" \
            "${preset_settings[@]}" oversampling="$mode"
        continue
    fi

    export_and_compare "$mode" "$label" --set oversampling="${modes[mode]}"
done

# Playback off and the render quality at 4x, set in the saved session as the plug-in saves it:
# Ardour exports free-wheeling, which it tells the LV2 through its freeWheeling port and the
# VST3 through the offline process mode, so the export is the renderer's 4x render, aligned
# with the track by the one latency the plug-in reports.
if [ "$check" = exports ]; then
    session="$work/session-render"
    cp -a "$work/base" "$session"
    ardour setup render "$session" base "$format" "${settings[@]}" oversampling=0
    python3 "$here/ardour-files.py" render-quality "$session" "$format" 2
    export_and_compare render "$format Off, render 4x" --set oversampling=Off --render-oversampling 4x
fi

((${#failures[@]} == 0)) || fail "$(printf '\n  %s' "${failures[@]}")"
