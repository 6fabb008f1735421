# Windows x86-64: Debian's MinGW-w64 GCC, statically linked; programs run under Wine, headless.
# Debian's JUCE takes zlib, PNG, JPEG, FLAC, Ogg and Vorbis from the system instead of its own
# copies, and the plug-in reads outside XML with expat: these are built for Windows from
# Debian's source packages into <build>/deps. Sourced by scripts/cross-build.sh.

toolchain="$root/cmake/toolchains/x86_64-w64-mingw32.cmake"
deps="$build/deps"
export WINEPREFIX="$build/wine" WINEDEBUG=-all

# apt-get source reads deb-src entries: the same archive and suites as the machine's own (the
# security archive's mirror here serves no sources, and the main archive has every package).
enable_debian_sources()
{
    local list=/etc/apt/sources.list.d/norvane-deb-src.sources file
    [ -f "$list" ] && return 0
    [ "$(id -u)" -eq 0 ] || { echo "error: add deb-src entries for Debian's archive as root" >&2; exit 1; }
    for file in /etc/apt/sources.list.d/*.sources; do
        awk 'BEGIN { RS = ""; ORS = "\n\n" }
             /(^|\n)Types:[^\n]*deb([ \t\n]|$)/ && /debian/ && ! /security/ { sub (/Types:[^\n]*/, "Types: deb-src"); print }' "$file"
    done >"$list"
    if [ -f /etc/apt/sources.list ]; then
        sed -n '/security/!s/^deb \(.*debian.*\)$/deb-src \1/p' /etc/apt/sources.list >"${list%.sources}.list"
    fi
    apt-get update -qq
}

install_for_target()
{
    install_host_tools
    install_packages g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix wine64 xvfb xauth dpkg-dev make \
        libgtest-dev
    enable_debian_sources
}

# Where apt-get source unpacked a package.
unpacked()
{
    find "$deps/src" -mindepth 1 -maxdepth 1 -type d -name "$1-*" | head -n1
}

# One library from its source, configured with CMake for Windows; extra arguments are its own
# options. The output is kept in <build>/deps/logs.
configure_dependency()
{
    local name="$1" source="$2"
    shift 2
    cmake -S "$source" -B "$deps/build/$name" -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DNORVANE_WINDOWS_DEPS="$deps/prefix" \
        -DCMAKE_INSTALL_PREFIX="$deps/prefix" -DCMAKE_PREFIX_PATH="$deps/prefix" \
        -DBUILD_SHARED_LIBS=OFF "$@" >>"$deps/logs/$name.log"
}

# The same, built and installed into the prefix.
build_dependency()
{
    configure_dependency "$@"
    cmake --build "$deps/build/$1" --target install >>"$deps/logs/$1.log"
}

build_dependencies()
{
    [ -f "$deps/prefix/.complete" ] && return 0
    mkdir -p "$deps/src" "$deps/logs" "$deps/prefix/include" "$deps/prefix/lib"
    (cd "$deps/src" && apt-get source -qq zlib libjpeg-turbo libpng1.6 flac libogg libvorbis expat >/dev/null)

    # Debian's zlib source leaves out the Windows resource file of the DLL: the static library only,
    # under the name Debian's JUCE links it by (z).
    configure_dependency zlib "$(unpacked zlib)"
    cmake --build "$deps/build/zlib" --target zlibstatic >>"$deps/logs/zlib.log"
    cp "$(unpacked zlib)/zlib.h" "$deps/build/zlib/zconf.h" "$deps/prefix/include/"
    cp "$deps/build/zlib/libzlibstatic.a" "$deps/prefix/lib/libz.a"
    build_dependency libjpeg-turbo "$(unpacked libjpeg-turbo)" -DENABLE_SHARED=OFF -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF
    # The framework's JPEG loader reads libjpeg's private declarations too, as Debian installs them,
    # and includes the headers inside a namespace of its own after windows.h: boolean must be
    # declared there as well, as the same type rpcndr.h gives it.
    cp "$(unpacked libjpeg-turbo)/jpegint.h" "$deps/prefix/include/"
    sed -i 's|^#ifndef __RPCNDR_H__ .*|#if 1|' "$deps/prefix/include/jconfig.h"
    build_dependency libpng1.6 "$(unpacked libpng1.6)" -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF
    build_dependency libogg "$(unpacked libogg)" -DINSTALL_DOCS=OFF
    build_dependency libvorbis "$(unpacked libvorbis)"
    build_dependency flac "$(unpacked flac)" -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOCS=OFF -DBUILD_CXXLIBS=OFF \
        -DINSTALL_MANPAGES=OFF -DWITH_STACK_PROTECTOR=OFF
    # Debian's fixes to expat test XML_DTD as its autotools build defines it (1); the CMake build
    # defines it empty.
    configure_dependency expat "$(unpacked expat)/expat" -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF \
        -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF -DEXPAT_SHARED_LIBS=OFF
    sed -i 's/^#define XML_DTD$/#define XML_DTD 1/' "$deps/build/expat/expat_config.h"
    cmake --build "$deps/build/expat" --target install >>"$deps/logs/expat.log"
    build_dependency googletest /usr/src/googletest -DBUILD_GMOCK=OFF
    touch "$deps/prefix/.complete"
}

configure()
{
    build_dependencies
    cmake_configure -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DNORVANE_WINDOWS_DEPS="$deps/prefix"
}

configure_and_build()
{
    configure
    cmake --build "$build"
}

# The unit tests under a Wine prefix made afresh: Windows finds the preset folder through the
# user's profile, which the prefix holds.
run_windows_unit_tests()
{
    local WINEPREFIX="$build/wine-tests"
    rm -rf "$WINEPREFIX"
    export WINEPREFIX
    run_unit_tests NorvaneTests NorvaneConcurrencyTests
}

# The VST3 loaded through JUCE's VST3 hosting in a host program of our own, under Wine, rendering
# every factory preset in every mode, nulled against the x86-64 renderer. On Windows, JUCE's
# hosting opens the module inside the bundle, as Windows hosts find it there.
null_vst3_against_reference()
{
    local command="$build/norvane-vst3-render-null"
    printf '#!/bin/sh\nexec bash "%s" "%s" "%s" "%s" "$@"\n' "$root/scripts/cross/vst3-render.sh" \
        "$build/norvane-render-here" "$build/norvane-vst3-render-here" "$build/Norvane_artefacts/Release/VST3/Norvane.vst3/Contents/x86_64-win/Norvane.vst3" >"$command"
    chmod +x "$command"
    bash "$root/scripts/null-check.sh" --before "$(reference_renderer)" --after "$command" --limit "$limit" "${null_options[@]}"
}

# The renderer alone, nulled.
build_for_checks()
{
    configure
    cmake --build "$build" --target norvane-render
}

run_quick_checks()
{
    null_against_reference
}

run_checks()
{
    run_windows_unit_tests
    null_against_reference
    null_vst3_against_reference
}

# Norvane-<version>-windows-x86_64.zip: the VST3 bundle, the Standalone, the renderer, the
# README and the licence, stripped.
make_package()
{
    local version name stage
    version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
    name="Norvane-$version-windows-x86_64"
    stage="$build/packages/$name"
    rm -rf "$stage" "$stage.zip"
    mkdir -p "$stage"
    cp -r "$build/Norvane_artefacts/Release/VST3/Norvane.vst3" "$stage/"
    cp "$build/Norvane_artefacts/Release/Standalone/Norvane.exe" "$build/norvane-render.exe" "$stage/"
    cp "$root/README.md" "$root/LICENSE" "$stage/"
    x86_64-w64-mingw32-strip "$stage/Norvane.exe" "$stage/norvane-render.exe" "$stage/Norvane.vst3/Contents/x86_64-win/Norvane.vst3"
    (cd "$build/packages" && cmake -E tar cf "$name.zip" --format=zip "$name")
    ls "$build/packages/$name.zip"
}
