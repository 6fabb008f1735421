#!/usr/bin/env bash
# The plug-ins as the package installs them, from the extracted tree: lilv finds and describes
# the LV2 plug-in there through LV2_PATH, and JUCE's hosting loads both bundles and plays audio
# through them, equal to the renderer's.
#
#   extracted-hosts-check.sh OUT VERSION HOST_TESTS_PROGRAM
set -euo pipefail
source "$(dirname "$0")/package-env.sh"
host_tests="${1:?the host tests program}"

require_tools lv2ls lv2info

lv2="$root/usr/lib/lv2"
vst3="$root/usr/lib/vst3/Norvane.vst3"

LV2_PATH="$lv2" lv2ls >"$work/lv2ls"
grep -qxF "$uri" "$work/lv2ls" || fail "lv2ls does not list $uri in $lv2: $(tr '\n' ' ' <"$work/lv2ls")"
echo "ok: lv2ls lists $uri"

LV2_PATH="$lv2" lv2info "$uri" >"$work/lv2info" || fail "lv2info cannot describe $uri"
grep -qE '^\s*Name:\s+Norvane$' "$work/lv2info" || fail "lv2info shows no name Norvane"
grep -qE "^\s*Binary:\s+file://$lv2/Norvane.lv2/libNorvane.so$" "$work/lv2info" \
    || fail "lv2info does not take the plug-in from the extracted tree: $(grep Binary "$work/lv2info")"
grep -q 'Vocal Silk' "$work/lv2info" || fail "lv2info lists no factory presets"
echo "ok: lv2info describes Norvane from $lv2/Norvane.lv2"

# The host program takes the bundles from these variables instead of the build tree: first make
# sure it does, since a program that ignored them would load the built bundles and prove nothing.
if NORVANE_HOST_VST3_BUNDLE="$work/none/Norvane.vst3" NORVANE_HOST_LV2_BUNDLE="$work/none/Norvane.lv2" \
    "$host_tests" --gtest_filter='Hosted/HostIdentity.NameBusesAndMidiAreWhatTheProcessorDeclares/*' >/dev/null 2>&1; then
    fail "the host tests program loads plug-ins where NORVANE_HOST_VST3_BUNDLE and NORVANE_HOST_LV2_BUNDLE name none"
fi

# Loading, identity, parameters, presets and audio of both formats, from the extracted tree.
tests='Hosted/HostIdentity.*'
tests+=':Hosted/HostParameters.TwelveInOrderWithNamesRangesAndDefaults/*'
tests+=':Hosted/HostPresets.ProgramListNamesTheSixteenFactoryPresets/*'
tests+=':Hosted/HostAudio.RenderEqualsTheInProcessRender/*_VocalSilk'
tests+=':Hosted/HostAudio.RenderEqualsTheInProcessRender/*_DrumCohesionAt2x'

status=0
NORVANE_HOST_VST3_BUNDLE="$vst3" NORVANE_HOST_LV2_BUNDLE="$lv2/Norvane.lv2" \
    "$host_tests" --gtest_filter="$tests" >"$work/hosts" 2>&1 || status=$?
cat "$work/hosts"
[ "$status" -eq 0 ] || fail "the extracted plug-ins fail in JUCE's hosting"
# A filter that matched nothing (tests renamed) would pass as well: each family must have run.
for family in HostIdentity HostParameters HostPresets HostAudio; do
    for format in VST3 LV2; do
        grep -qE "^\[       OK \] Hosted/$family\..*/${format}(_|$| )" "$work/hosts" || fail "no $family test ran for the $format"
    done
done
echo "ok: JUCE's hosting loads the extracted VST3 and LV2 and they play as the renderer does"
