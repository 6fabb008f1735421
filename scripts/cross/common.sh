# What both cross builds share; sourced by scripts/cross-build.sh, which sets root, target,
# build, reference, limit and null_options. Each target's file (arm64.sh, windows.sh) defines
# install_for_target, configure_and_build, run_checks and make_package, and for --quick
# build_for_checks and run_quick_checks.

# Installs the Debian packages that are not installed yet (as root; otherwise names them).
install_packages()
{
    local missing=() package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
    done
    ((${#missing[@]})) || return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "error: missing Debian packages (install them as root): ${missing[*]}" >&2
        exit 1
    fi
    echo "Installing Debian packages: ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# The tool chain the x86-64 build uses: cmake, Ninja, ccache, JUCE's CMake files and juceaide.
install_host_tools()
{
    install_packages cmake ninja-build ccache pkg-config python3 juce-modules-source juce-tools
    [ -f "$root/Resources/DMSans.ttf" ] || bash "$root/scripts/fetch-fonts.sh"
}

# Debian's JUCE keeps its CMake files under the build machine's multiarch folder, where a cross
# build does not look.
juce_cmake_dir()
{
    dirname "$(dpkg -L juce-modules-source juce-tools 2>/dev/null | grep -m1 '/JUCEConfig.cmake$')"
}

# cmake for the target, Release, with ccache when present; extra arguments are passed on.
cmake_configure()
{
    local launcher=()
    if command -v ccache >/dev/null 2>&1; then
        export CCACHE_BASEDIR="$root"
        launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    fi
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" \
        -DJUCE_DIR="$(juce_cmake_dir)" -DNORVANE_BUILD_BENCHMARKS=OFF "$@"
}

# The unit suite, one process per test program (an emulated program starts slowly), without the
# window tests (no display here) and the bit-exact renders (x86-64's alone).
run_unit_tests()
{
    local program
    for program in "$@"; do
        env -u DISPLAY "$build/$program-here" --gtest_brief=1 --gtest_filter="-*EditorWindow.*:FactoryPresets/BitExactRender.*"
    done
}

# The reference renderer of this machine (x86-64 Linux), built in build/ when none is given.
reference_renderer()
{
    if [ -z "$reference" ]; then
        reference="$root/build/norvane-render"
        [ -x "$reference" ] || { bash "$root/scripts/setup.sh" && bash "$root/scripts/build.sh"; } >&2
    fi
    echo "$reference"
}

# Every factory preset in every oversampling mode, rendered here through the target's emulator
# (cmake/CrossRunner.cmake) and nulled against the x86-64 render.
null_against_reference()
{
    bash "$root/scripts/null-check.sh" --before "$(reference_renderer)" --after "$build/norvane-render-here" --limit "$limit" \
        "${null_options[@]}"
}
