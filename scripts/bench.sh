#!/usr/bin/env bash
# Builds and runs the benchmarks (never part of the test suite: their figures belong to the
# machine they run on).
#
#   bash scripts/bench.sh                       microbenchmarks, then the side-by-side comparison
#   bash scripts/bench.sh micro [options]       microbenchmarks only; options go to Google Benchmark
#   bash scripts/bench.sh side-by-side [options]
#                                               Norvane against peer LV2 plug-ins; options go to
#                                               the host (--seconds, --passes, --block, --rates)
#
# The side-by-side comparison installs the peer plug-ins from Debian when they are missing
# (run as root): calf-plugins lsp-plugins-lv2 zam-plugins x42-plugins swh-lv2.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${NORVANE_BUILD_DIR:-$root/build}"
what="${1:-all}"
(($#)) && shift

peers=(calf-plugins lsp-plugins-lv2 zam-plugins x42-plugins swh-lv2)

install_peers() {
    local missing=()
    for package in "${peers[@]}"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
    done

    if ((${#missing[@]})); then
        echo "Installing peer plug-ins: ${missing[*]}"
        apt-get update -qq
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
    fi
}

run_micro() {
    cmake --build "$build" --target NorvaneBenchmarks
    "$build/benchmarks/NorvaneBenchmarks" "$@"
}

run_side_by_side() {
    install_peers
    cmake --build "$build" --target Norvane_LV2 norvane-side-by-side
    "$build/benchmarks/norvane-side-by-side_artefacts/Release/norvane-side-by-side" \
        "$build/Norvane_artefacts/Release/LV2/Norvane.lv2" "$@"
}

bash "$root/scripts/build.sh" >/dev/null

case "$what" in
    micro) run_micro "$@" ;;
    side-by-side) run_side_by_side "$@" ;;
    all) run_micro && run_side_by_side ;;
    *) echo "usage: bash scripts/bench.sh [micro|side-by-side|all] [options]" >&2; exit 2 ;;
esac
