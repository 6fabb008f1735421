#!/usr/bin/env bash
# Renders every factory preset in every oversampling mode, mono and stereo, with two builds of
# norvane-render and prints how far each pair of outputs is from nulling: the energy of their
# difference against the energy of the earlier build's output, in dB. Fails when any case is
# above the limit.
#
#   bash scripts/null-check.sh [--before BIN] [--after BIN] [--base REV] [--limit DB]
#                              [--preset NAME]... [--mode MODE]...
#
#   --after BIN    the renderer under test (default: build/norvane-render, built when missing)
#   --before BIN   the reference renderer; without it the renderer is built from --base in a
#                  worktree of its own (build-null-base/), only that target
#   --base REV     the reference revision (default: where HEAD left main)
#   --limit DB     the worst null allowed (default -100)
#   --preset NAME  only this factory preset (repeatable; default every one)
#   --mode MODE    only this oversampling mode, Off, 2x or 4x (repeatable; default all three)
#
# The material is the renderer's own demo phrase, stereo, and its left channel as a mono file.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${NORVANE_BUILD_DIR:-$root/build}"
before="" after="" base="" limit="-100"
presets=() modes=()

while (($#)); do
    case "$1" in
        --before) before="$2"; shift 2 ;;
        --after) after="$2"; shift 2 ;;
        --base) base="$2"; shift 2 ;;
        --limit) limit="$2"; shift 2 ;;
        --preset) presets+=("$2"); shift 2 ;;
        --mode) modes+=("$2"); shift 2 ;;
        *) echo "usage: bash scripts/null-check.sh [--before BIN] [--after BIN] [--base REV] [--limit DB] [--preset NAME]... [--mode MODE]..." >&2; exit 2 ;;
    esac
done

build_renderer() # source tree, build tree
{
    local launcher=()
    if command -v ccache >/dev/null 2>&1; then
        export CCACHE_BASEDIR="$1"
        launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    fi
    cmake -S "$1" -B "$2" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" >/dev/null
    cmake --build "$2" --target norvane-render >/dev/null
}

if [ -z "$after" ]; then
    [ -x "$build/norvane-render" ] || build_renderer "$root" "$build"
    after="$build/norvane-render"
fi

if [ -z "$before" ]; then
    base="${base:-$(git -C "$root" merge-base HEAD main)}"
    tree="$root/build-null-base/source"
    if [ ! -d "$tree" ]; then
        git -C "$root" worktree add --detach "$tree" "$base" >/dev/null
        mkdir -p "$tree/Resources"
        cp "$root"/Resources/*.ttf "$tree/Resources/"
    fi
    git -C "$tree" checkout --quiet --detach "$base"
    build_renderer "$tree" "$root/build-null-base/build"
    before="$root/build-null-base/build/norvane-render"
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$before" --make-demo "$work/stereo.wav" >/dev/null

python3 - "$work/stereo.wav" "$work/mono.wav" <<'EOF'
import struct, sys

# The left channel of a PCM WAV file as a mono file of the same sample format.
data = open(sys.argv[1], "rb").read()
pos, fmt, frames = 12, None, None
while pos < len(data):
    chunk, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
    body = data[pos + 8:pos + 8 + size]
    if chunk == b"fmt ":
        fmt = body
    elif chunk == b"data":
        frames = body
    pos += 8 + size + (size & 1)
tag, channels, rate, _, _, bits = struct.unpack("<HHIIHH", fmt[:16])
width = bits // 8
left = b"".join(frames[i:i + width] for i in range(0, len(frames), width * channels))
mono_fmt = struct.pack("<HHIIHH", tag, 1, rate, rate * width, width, bits)
out = b"WAVE" + b"fmt " + struct.pack("<I", len(mono_fmt)) + mono_fmt + b"data" + struct.pack("<I", len(left)) + left
open(sys.argv[2], "wb").write(b"RIFF" + struct.pack("<I", len(out)) + out)
EOF

((${#presets[@]})) || mapfile -t presets < <("$before" --list-presets)
((${#modes[@]})) || modes=(Off 2x 4x)

render() # binary, output folder, preset, mode
{
    mkdir -p "$2"
    "$1" --out-dir "$2" --jobs 1 --quiet --sample-format 32f --preset "$3" --set "oversampling=$4" \
        "$work/mono.wav" "$work/stereo.wav" >/dev/null
}

cases="$work/cases.txt"
: >"$cases"
for preset in "${presets[@]}"; do
    for mode in "${modes[@]}"; do
        dir="$work/$(echo "$preset" | tr ' /' '__')-$mode"
        render "$before" "$dir/before" "$preset" "$mode"
        render "$after" "$dir/after" "$preset" "$mode"
        for channels in mono stereo; do
            printf '%s\t%s\t%s\t%s\t%s\n' "$preset" "$mode" "$channels" "$dir/before/$channels.wav" "$dir/after/$channels.wav" >>"$cases"
        done
    done
done

python3 - "$cases" "$limit" <<'EOF'
import array, math, struct, sys

def samples(path):
    """The 32-bit float samples of a WAV file, all channels interleaved."""
    data = open(path, "rb").read()
    pos = 12
    while pos < len(data):
        chunk, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        if chunk == b"fmt ":
            tag, bits = struct.unpack("<H", data[pos + 8:pos + 10])[0], struct.unpack("<H", data[pos + 22:pos + 24])[0]
            if not (bits == 32 and tag in (3, 0xFFFE)):
                sys.exit(f"{path}: not 32-bit float")
        if chunk == b"data":
            values = array.array("f")
            values.frombytes(data[pos + 8:pos + 8 + size])
            return values
        pos += 8 + size + (size & 1)
    sys.exit(f"{path}: no data")

def null_db(reference, candidate):
    if len(reference) != len(candidate):
        return math.inf
    signal = math.fsum(x * x for x in reference)
    difference = math.fsum((x - y) * (x - y) for x, y in zip(reference, candidate))
    if difference == 0.0:
        return -math.inf
    return 10.0 * math.log10(difference / signal) if signal > 0.0 else math.inf

limit = float(sys.argv[2])
worst = {}
print(f"{'preset':<20} {'mode':<4} {'channels':<8} null dB")
for line in open(sys.argv[1]):
    preset, mode, channels, before, after = line.rstrip("\n").split("\t")
    db = null_db(samples(before), samples(after))
    print(f"{preset:<20} {mode:<4} {channels:<8} {db:8.1f}")
    key = (mode, channels)
    worst[key] = max(worst.get(key, -math.inf), db)

print("\nworst null per case (dB; -inf: identical)")
for (mode, channels), db in worst.items():
    print(f"  {mode:<4} {channels:<8} {db:8.1f}")
overall = max(worst.values())
print(f"worst of all: {overall:.1f} dB (limit {limit:.1f} dB)")
sys.exit(0 if overall <= limit else 1)
EOF
