#!/usr/bin/env bash
# Builds with clang and runs, each in a build tree of its own:
#   - the unit suite under AddressSanitizer and UndefinedBehaviorSanitizer,
#   - the concurrency test under ThreadSanitizer,
#   - the state fuzzer (libFuzzer, with AddressSanitizer and UndefinedBehaviorSanitizer) for a
#     bounded time, starting from the seed corpus in fuzz/corpus.
# Any sanitizer report, crash or failed test fails the run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
asan="${NORVANE_ASAN_BUILD_DIR:-$root/build-asan}"
tsan="${NORVANE_TSAN_BUILD_DIR:-$root/build-tsan}"
fuzz_seconds="${NORVANE_FUZZ_SECONDS:-60}"

launcher=()
if command -v ccache >/dev/null 2>&1; then
    export CCACHE_BASEDIR="$root"
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

configure()
{
    local tree="$1"
    shift
    cmake -S "$root" -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=Release \
          -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" "$@" >/dev/null
}

export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$root/tests/sanitizers/ubsan.supp"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/tests/sanitizers/tsan.supp"

echo "== AddressSanitizer + UndefinedBehaviorSanitizer: unit suite and state fuzzer"
configure "$asan" -DNORVANE_SANITIZE=address,undefined -DNORVANE_FUZZ=ON
cmake --build "$asan" --target NorvaneTests NorvaneStateFuzzer
"$asan/tests/NorvaneTests" --gtest_brief=1

echo "== ThreadSanitizer: concurrency test"
configure "$tsan" -DNORVANE_SANITIZE=thread
cmake --build "$tsan" --target NorvaneConcurrencyTests
"$tsan/tests/NorvaneConcurrencyTests" --gtest_brief=1

echo "== State fuzzer: ${fuzz_seconds} s"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus" "$work/artifacts"
# One input takes milliseconds; the time-out only catches a hang, so it is far longer than any
# slow or busy machine needs.
"$asan/fuzz/NorvaneStateFuzzer" -max_total_time="$fuzz_seconds" -timeout=300 -print_final_stats=1 \
    -artifact_prefix="$work/artifacts/" "$work/corpus" "$root/fuzz/corpus"
echo "Sanitizer builds: all passed"
