# Linux on arm64, cross-built with Debian's aarch64 GCC against arm64 libraries installed by
# multiarch (scripts/cross-build.sh arm64). Programs built for the target run under qemu-user.
set (CMAKE_SYSTEM_NAME Linux)
set (CMAKE_SYSTEM_PROCESSOR aarch64)
set (CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set (CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set (CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# The programs load the arm64 libraries installed by multiarch, with their own C library and
# loader (libc6:arm64). The cross compiler's copy in /usr/aarch64-linux-gnu is an older build of
# the same glibc: its loader with the newer libc hangs the first thread created.
set (CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /)

# pkg-config must describe the arm64 libraries, never the build machine's.
set (ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
set (ENV{PKG_CONFIG_PATH} "")
