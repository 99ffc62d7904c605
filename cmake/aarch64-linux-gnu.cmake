# Cross-compiling for arm64 (Android's main ABI) on Debian with its aarch64
# cross toolchain and multiarch :arm64 packages; scripts/test-arm64.sh uses it.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu /usr/lib/aarch64-linux-gnu)
# Programs (python3, javac, xvfb-run) are the build machine's; libraries and
# headers the target's, from the multiarch directories.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
# Test programs, and the build's own tools (the resource pipeline), run under
# qemu-user with the multiarch root as the guest's root: its dynamic loader
# (/lib/ld-linux-aarch64.so.1 from libc6:arm64) is the one that matches the
# libc.so.6 the guest's ld.so.cache resolves to (/lib/aarch64-linux-gnu).
# With -L /usr/aarch64-linux-gnu the loader came from the cross toolchain's
# own glibc build (libc6-arm64-cross) while libc.so.6 still came from the
# multiarch package; the two share the loader's private state, whose layout
# differs between the builds, and pthread_create walked its stack cache list
# forever (every thread-starting program hung at 100 % CPU).
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64;-L;/)
