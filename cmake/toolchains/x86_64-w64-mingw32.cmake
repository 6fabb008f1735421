# Windows x86-64, cross-built with Debian's MinGW-w64 GCC (the POSIX-threads variant, which
# std::thread needs) by scripts/cross-build.sh windows. Programs built for the target run under
# Wine. The codecs and expat come from a prefix the script builds from Debian's sources
# (NORVANE_WINDOWS_DEPS).
set (CMAKE_SYSTEM_NAME Windows)
set (CMAKE_SYSTEM_PROCESSOR AMD64)

set (CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set (CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set (CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set (CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${NORVANE_WINDOWS_DEPS})
set (CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set (CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set (CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set (CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set (CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)

# Users install the plug-in and the programs alone: the compiler's run-time libraries go into
# every binary instead of DLLs beside it.
set (CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set (CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set (CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

set (ENV{PKG_CONFIG_LIBDIR} "${NORVANE_WINDOWS_DEPS}/lib/pkgconfig:${NORVANE_WINDOWS_DEPS}/share/pkgconfig")
set (ENV{PKG_CONFIG_PATH} "")

# The test compilations CMake makes while configuring read this file again.
list (APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES NORVANE_WINDOWS_DEPS)
