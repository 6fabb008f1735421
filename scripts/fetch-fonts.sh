#!/usr/bin/env bash
# Unpacks the two embedded typefaces from their pinned npm packages into Resources/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
resources="$root/Resources"

fetch()
{
    local package="$1" member="$2" target="$3"
    [ -s "$resources/$target" ] && return 0
    local work
    work="$(mktemp -d)"
    (cd "$work" && npm pack --silent "$package" >/dev/null)
    tar -xzf "$work"/*.tgz -C "$work" "package/$member"
    cp "$work/package/$member" "$resources/$target"
    rm -rf "$work"
    echo "Fetched $target from $package"
}

mkdir -p "$resources"
fetch "@expo-google-fonts/dm-sans@0.4.2" "400Regular/DMSans_400Regular.ttf" "DMSans.ttf"
fetch "@expo-google-fonts/instrument-sans@0.4.2" "400Regular/InstrumentSans_400Regular.ttf" "InstrumentSans.ttf"
