# Cross-builds for arm64 (a Raspberry Pi 3, 4 or 5, or another arm64 board with Debian 12) with
# Debian's cross compiler, against the arm64 libraries that tools/sysroot.sh unpacks into
# build-sysroot-arm64/ (or the folder CRUSCOTTO_SYSROOT names). The programs built run here
# under qemu-user: CMake hands them to it when it runs them (test discovery, ctest).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

if(DEFINED ENV{CRUSCOTTO_SYSROOT})
  set(CMAKE_SYSROOT $ENV{CRUSCOTTO_SYSROOT})
else()
  get_filename_component(CMAKE_SYSROOT ${CMAKE_CURRENT_LIST_DIR}/../../build-sysroot-arm64 ABSOLUTE)
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config reads the arm64 .pc files, and their paths lead into the sysroot.
set(ENV{PKG_CONFIG_SYSROOT_DIR} ${CMAKE_SYSROOT})
set(ENV{PKG_CONFIG_LIBDIR}
    ${CMAKE_SYSROOT}/usr/lib/aarch64-linux-gnu/pkgconfig:${CMAKE_SYSROOT}/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64-static -L ${CMAKE_SYSROOT})
# GCC notes an ABI change of GCC 10 for pairs of doubles: nothing links code of that age.
set(CMAKE_CXX_FLAGS_INIT "-Wno-psabi")
