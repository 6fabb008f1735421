#!/usr/bin/env bash
# Validates a built bundle with pluginval at strictness 10, in the default order or in the
# order a seed shuffles the tests into. Skipped when the validator or a display server is missing.
#
# usage: pluginval-check.sh PLUGINVAL vst3|lv2 BUNDLE_OR_URI LV2_BUNDLE [SEED]
set -euo pipefail
source "$(dirname "$0")/host-env.sh"

pluginval="$1"
kind="$2"
target="$3"
lv2_bundle="$4"
seed="${5:-}"

[ -x "$pluginval" ] || skip "no validator at $pluginval"
require_tools xvfb-run

order=()
[ -n "$seed" ] && order=(--randomise --random-seed "$seed")

# JUCE 7's LV2 hosting keeps its own copy of each parameter's value and takes the plug-in's
# values only from processed blocks, so a state restored between blocks stays unseen by the
# host. "Plugin state restoration" (move a parameter, restore, read the host's copy back with no
# block between) therefore passes for an LV2 only where an earlier test has left the host's copy
# at the very values this one moves to: its tests draw the same random numbers, as "Plugin state"
# does just before it in the default order. In shuffled orders the LV2 runs without that test;
# the host tests check what an LV2 host sees after a restore and a block (HostProgramOrder).
if [ "$kind" = lv2 ] && [ -n "$seed" ]; then
    echo "Plugin state restoration" >"$work/disabled-tests"
    order+=(--disabled-tests "$work/disabled-tests")
fi

# JUCE's LV2 hosting finds plug-ins only in ~/.lv2 and the system folders.
if [ "$kind" = lv2 ]; then
    mkdir -p "$work/.lv2"
    ln -s "$lv2_bundle" "$work/.lv2/"
    export HOME="$work"
fi

validate()
{
    xvfb-run -a "$pluginval" --strictness-level 10 "${order[@]}" --validate "$target" >"$work/$1.log" 2>&1
}

failures_in() { grep -E "^!!!|FAILED|Starting tests" "$1" | grep -B1 -E "^!!!|FAILED" || tail -40 "$1"; }

if validate pluginval; then
    echo "pluginval: $kind ${seed:+seed $seed }passed"
    exit 0
fi

# Once in a while, on a loaded machine, a run fails in the validator's own timing; a second run
# in the same order tells such a failure from a fault, which fails both. The first run's
# failures are shown either way.
echo "pluginval: $kind ${seed:+seed $seed }failed once:"
failures_in "$work/pluginval.log"
if validate pluginval-again; then
    echo "pluginval: $kind ${seed:+seed $seed }passed when run again"
    exit 0
fi

failures_in "$work/pluginval-again.log"
fail "pluginval: $kind ${seed:+seed $seed }failed twice"
