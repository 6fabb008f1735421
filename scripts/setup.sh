#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build and test Norvane: the compiler
# tool chain and JUCE from Debian, and the two typefaces from the npm registry.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

packages=(
    build-essential cmake ninja-build ccache pkg-config
    juce-modules-source juce-tools
    libgtest-dev libbenchmark-dev libexpat1-dev
    libjack-jackd2-dev lilv-utils lv2-dev jalv jackd2 xvfb xauth xdotool x11-utils imagemagick sox gdb
    ardour python3
    clang libclang-rt-14-dev
    libasound2 libbrotli1 libflac12 libfreetype6 libjpeg62-turbo libogg0 libpng16-16
    libvorbis0a libvorbisenc2 libvorbisfile3
    dpkg-dev file lintian man-db groff-base desktop-file-utils
    libx11-6 libxext6 libxcursor1 libxinerama1 libxrandr2 libxss1
)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done

command -v npm >/dev/null 2>&1 || missing+=(nodejs npm)

if ((${#missing[@]})); then
    echo "Installing Debian packages: ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

bash "$root/scripts/fetch-fonts.sh"
