#!/usr/bin/env bash
# Checks the built LV2 bundle the way lilv hosts see it: lv2ls finds the URI, lv2info
# describes the plug-in and lists the sixteen factory presets by name, and the bundle declares
# the twelve parameters with their labels, ranges and defaults.
set -euo pipefail
bundle="$1"
uri="https://quorinaudio.com/plugins/norvane"

command -v lv2ls >/dev/null && command -v lv2info >/dev/null || { echo "lilv-utils missing"; exit 77; }

search="$(mktemp -d)"
trap 'rm -rf "$search"' EXIT
ln -s "$bundle" "$search/Norvane.lv2"
# Debian's lv2-dev holds the LV2 core vocabulary, from which lilv names the plug-in classes.
export LV2_PATH="$search:/usr/lib/lv2"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

lv2ls | grep -qx "$uri" || fail "lv2ls does not list $uri"

info="$(lv2info "$uri")"
grep -q "Name: *Norvane$" <<<"$info" || fail "lv2info shows no name Norvane"
grep -q "Has latency: *yes" <<<"$info" || fail "no latency port"
[ "$(grep -c 'lv2core#AudioPort' <<<"$info")" -eq 4 ] || fail "expected two audio inputs and two audio outputs"
grep -q "Author Email: *mailto:" <<<"$info" || fail "author e-mail is not a mailto: address"
# Hosts file the plug-in by its class: a saturation and compression effect, not a plain "Plugin".
grep -Eq "^[[:space:]]*Class: *(Distortion|Compressor) Plugin$" <<<"$info" || fail "lv2info shows the class $(grep Class: <<<"$info")"
ttl="$(cat "$bundle"/*.ttl)"
grep -q "lv2:DistortionPlugin, lv2:CompressorPlugin" <<<"$ttl" || fail "the bundle does not declare the distortion and compressor classes"
grep -q 'doap:description "Warmth for' <<<"$ttl" || fail "the description is only the name"

# lv2info lists the presets by label, one per indented line after "Presets:", in an order of its own.
presets=(
    "Default" "Subtle Glow" "Vocal Silk" "Broadcast" "Drum Cohesion" "Percussion Smooth"
    "Bass Foundation" "Acoustic Touch" "Guitar Tone" "Piano Warmth" "String Ensemble"
    "Pad Texture" "Mix Glue" "Master Polish" "Tape Console" "Stereo Tightener"
)
listed="$(awk '/^\tPresets:/ { inPresets = 1; next } inPresets && /^\t +[^ ]/ { sub (/^\t +/, ""); print; next } { inPresets = 0 }' <<<"$info" | sort)"
if [ "$listed" != "$(printf '%s\n' "${presets[@]}" | sort)" ]; then
    fail "lv2info lists other presets than the sixteen factory presets:"
    diff <(printf '%s\n' "${presets[@]}" | sort) <(echo "$listed") || true
fi

# label|default|minimum|maximum, in host order
expected=(
    "Input Gain|0|-12|12"
    "Output Gain|0|-12|12"
    "Mix|100|0|100"
    "Warmth|0|0|100"
    "Type|0|-100|100"
    "Transient Softness|0|-100|100"
    "Attack Smooth|0|0|100"
    "Spectral Tilt|0|-100|100"
    "Presence|0|-9.6|9.6"
    "Cohesion|0|0|100"
    "Stereo|0|-100|100"
    "Oversampling|0|0|2"
)

# One line per declared parameter: label|default|minimum|maximum.
declared="$(awk '
    /a lv2:Parameter/ { inParameter = 1; label = def = lo = hi = "" }
    inParameter && /rdfs:label/ { match ($0, /"[^"]*"/); label = substr ($0, RSTART + 1, RLENGTH - 2) }
    inParameter && /lv2:default/ { def = $2 }
    inParameter && /lv2:minimum/ { lo = $2 }
    inParameter && /lv2:maximum/ { hi = $2; print label "|" def "|" lo "|" hi; inParameter = 0 }
' "$bundle/dsp.ttl")"

if [ "$declared" != "$(printf '%s\n' "${expected[@]}")" ]; then
    fail "declared parameters differ:"
    diff <(printf '%s\n' "${expected[@]}") <(echo "$declared") || true
fi

# The oversampling choice keeps the declaration JUCE gives it: range atom:Float, lv2:enumeration
# and three scale points in plain units, which hosts that read them for a property (JUCE's LV2
# hosting, Carla) offer as a list. Generic views that take choices from control ports only
# (jalv's, Ardour's) show a slider whatever a property declares; atom:Int would make theirs step
# through 0, 1 and 2, but JUCE 7's LV2 hosting converts a value to an atom:Int by truncation, so
# an automated 2x can arrive as Off: it stays a float. Every other parameter is a plain float.
# One line per declared parameter: label|range|enumeration|scale points as value=label, in order.
kinds="$(awk '
    /a lv2:Parameter/ { inParameter = 1; label = range = points = ""; enumeration = "no" }
    inParameter && /rdfs:label/ && label == "" { match ($0, /"[^"]*"/); label = substr ($0, RSTART + 1, RLENGTH - 2) }
    inParameter && /rdfs:range/ { range = $2 }
    inParameter && /lv2:portProperty.*lv2:enumeration/ { enumeration = "yes" }
    inParameter && /^[ \t]+rdfs:label/ && /\t\t/ { match ($0, /"[^"]*"/); point = substr ($0, RSTART + 1, RLENGTH - 2) }
    inParameter && /rdf:value/ { value = $2; points = points value "=" point " " }
    inParameter && / \.$/ { print label "|" range "|" enumeration "|" points; inParameter = 0 }
' "$bundle/dsp.ttl")"
expected_kinds="$(printf '%s|atom:Float|no|\n' "Input Gain" "Output Gain" "Mix" "Warmth" "Type" "Transient Softness" \
                      "Attack Smooth" "Spectral Tilt" "Presence" "Cohesion" "Stereo")
Oversampling|atom:Float|yes|0=Off 1=2x 2=4x "
if [ "$kinds" != "$expected_kinds" ]; then
    fail "the parameters' range types, enumerations or scale points differ:"
    diff <(echo "$expected_kinds") <(echo "$kinds") || true
fi

[ "$failures" -eq 0 ] && echo "LV2 bundle OK: $uri, twelve parameters, sixteen presets"
exit $((failures > 0))
