#!/usr/bin/env bash
# Builds Norvane for another platform on this Debian machine and proves it by running it here:
#
#   bash scripts/cross-build.sh arm64     Linux arm64 into build-arm64/, run under qemu-user
#   bash scripts/cross-build.sh windows   Windows x86-64 into build-windows/, run under Wine
#
# As root, it first installs what it needs from Debian (cross compilers, arm64 libraries by
# multiarch, Wine, and for Windows the source packages of the codecs the framework takes from
# the system). Then it builds, runs the unit tests that need no display or host, nulls the
# renderer (and on Windows the VST3 in a host) against this machine's own x86-64 renderer, and
# writes the package into <build>/packages/.
#
#   --no-check        build and package only
#   --quick           what the test command runs (label cross): only the renderer, nulled for
#                     Tape Console at Off and 4x; no unit tests, no package
#   --reference BIN   the x86-64 norvane-render to null against (default: build/norvane-render,
#                     built when missing)
#   --limit DB        the worst null allowed (default -120)
#   --preset NAME, --mode MODE
#                     null only these factory presets and oversampling modes (repeatable;
#                     default every preset at Off, 2x and 4x)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
target="${1:-}"
shift || true
check=1 quick=0 reference="" limit="-120"
null_options=()

while (($#)); do
    case "$1" in
        --no-check) check=0; shift ;;
        --quick) quick=1; shift ;;
        --reference) reference="$2"; shift 2 ;;
        --limit) limit="$2"; shift 2 ;;
        --preset | --mode) null_options+=("$1" "$2"); shift 2 ;;
        *) target="" ; break ;;
    esac
done

case "$target" in
    arm64) build="${NORVANE_BUILD_DIR:-$root/build-arm64}" ;;
    windows) build="${NORVANE_BUILD_DIR:-$root/build-windows}" ;;
    *) echo "usage: bash scripts/cross-build.sh arm64|windows [--no-check|--quick] [--reference BIN] [--limit DB] [--preset NAME]... [--mode MODE]..." >&2; exit 2 ;;
esac

source "$root/scripts/cross/common.sh"
source "$root/scripts/cross/$target.sh"

if ((quick)) && ((${#null_options[@]} == 0)); then
    null_options=(--preset "Tape Console" --mode Off --mode 4x)
fi

install_for_target
if ((quick)); then
    build_for_checks
    run_quick_checks
    exit 0
fi

configure_and_build
if ((check)); then
    run_checks
fi
make_package
