# Linux arm64: Debian's aarch64 GCC and arm64 libraries by multiarch; programs run under
# qemu-user. Sourced by scripts/cross-build.sh.

install_for_target()
{
    install_host_tools
    if ! dpkg --print-foreign-architectures | grep -qx arm64; then
        [ "$(id -u)" -eq 0 ] || { echo "error: add the arm64 architecture as root (dpkg --add-architecture arm64)" >&2; exit 1; }
        dpkg --add-architecture arm64
        apt-get update -qq
    fi
    install_packages g++-aarch64-linux-gnu qemu-user \
        libasound2-dev:arm64 libfreetype-dev:arm64 libx11-dev:arm64 libxext-dev:arm64 libxrandr-dev:arm64 \
        libxinerama-dev:arm64 libxcursor-dev:arm64 libpng-dev:arm64 libjpeg-dev:arm64 zlib1g-dev:arm64 \
        libflac-dev:arm64 libvorbis-dev:arm64 libogg-dev:arm64 libexpat1-dev:arm64 libgtest-dev:arm64 \
        libstdc++6:arm64
}

configure()
{
    cmake_configure -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/aarch64-linux-gnu.cmake"
}

configure_and_build()
{
    configure
    cmake --build "$build"
}

run_checks()
{
    run_unit_tests NorvaneTests NorvaneRealtimeTests NorvaneConcurrencyTests
    null_against_reference
}

# The renderer alone, nulled: the unit suite under qemu-user takes longer than the test command has.
build_for_checks()
{
    configure
    cmake --build "$build" --target norvane-render
}

run_quick_checks()
{
    null_against_reference
}

# The portable archive, as for x86-64 (the Debian package is x86-64's alone).
make_package()
{
    (cd "$build" && cpack -G External)
    ls "$build"/packages/Norvane-*-linux-aarch64.tar.gz
}
