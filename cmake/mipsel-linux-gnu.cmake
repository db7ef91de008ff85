# Toolchain for 32-bit little-endian MIPS Linux (o32, Debian's hard-float ABI), built with
# Debian's cross compiler against a private root of Debian mipsel packages that cross.sh
# unpacks. Unit tests and the tool run through qemu user emulation.
#
#   cmake -S . -B build-mipsel -DCMAKE_TOOLCHAIN_FILE=cmake/mipsel-linux-gnu.cmake \
#         -DREPOWATCH_MIPSEL_SYSROOT=/path/to/root
#
# REPOWATCH_MIPSEL_SYSROOT (cache variable or environment variable) names the unpacked root;
# it holds the target's libraries and headers under usr/lib/mipsel-linux-gnu and
# usr/include/mipsel-linux-gnu, and its C library and loader for the emulator.

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR mipsel)
set(CMAKE_LIBRARY_ARCHITECTURE mipsel-linux-gnu)

set(CMAKE_C_COMPILER mipsel-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER mipsel-linux-gnu-g++)

if(NOT REPOWATCH_MIPSEL_SYSROOT AND DEFINED ENV{REPOWATCH_MIPSEL_SYSROOT})
  set(REPOWATCH_MIPSEL_SYSROOT "$ENV{REPOWATCH_MIPSEL_SYSROOT}")
endif()
if(NOT REPOWATCH_MIPSEL_SYSROOT OR NOT EXISTS "${REPOWATCH_MIPSEL_SYSROOT}/usr/lib/mipsel-linux-gnu")
  message(FATAL_ERROR "REPOWATCH_MIPSEL_SYSROOT must name the unpacked mipsel root that "
                      "cross.sh makes (now: \"${REPOWATCH_MIPSEL_SYSROOT}\")")
endif()
# Checks that CMake compiles in separate projects see the same root.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES REPOWATCH_MIPSEL_SYSROOT)

set(CMAKE_SYSROOT "${REPOWATCH_MIPSEL_SYSROOT}")
# The cross compiler's own C library and libstdc++ live under /usr/mipsel-linux-gnu; every
# other library and package file comes from the unpacked root.
set(CMAKE_FIND_ROOT_PATH "${REPOWATCH_MIPSEL_SYSROOT}" /usr/mipsel-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads only the target's .pc files and prefixes their paths with the root.
set(ENV{PKG_CONFIG_LIBDIR}
    "${REPOWATCH_MIPSEL_SYSROOT}/usr/lib/mipsel-linux-gnu/pkgconfig:${REPOWATCH_MIPSEL_SYSROOT}/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${REPOWATCH_MIPSEL_SYSROOT}")

# Target programs run under qemu; -L makes the emulated loader find the root's libraries.
find_program(REPOWATCH_QEMU_MIPSEL NAMES qemu-mipsel-static qemu-mipsel REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${REPOWATCH_QEMU_MIPSEL}" -L "${REPOWATCH_MIPSEL_SYSROOT}")
