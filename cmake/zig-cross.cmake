# Toolchain for the static router builds: Zig's clang, libc++ and musl through the wrappers
# that scripts/cross-libs.sh writes, against the static libraries it builds.
#
#   cmake -S . -B build-mipsel -DCMAKE_TOOLCHAIN_FILE=cmake/zig-cross.cmake \
#         -DREPOWATCH_CROSS_TARGET=mipsel -DREPOWATCH_CROSS_LIBS=<folder printed by cross-libs.sh>
#
# REPOWATCH_CROSS_TARGET names a target of scripts/cross-targets.sh; REPOWATCH_CROSS_LIBS
# holds bin/ (cc, c++, ar, ranlib) and prefix/ (headers, archives, package files). Programs
# link fully static; target programs run under the target's qemu (REPOWATCH_CROSS_EMULATOR,
# a list) unless the build machine runs them itself. REPOWATCH_CROSS_PIE (the target's pie
# column) makes the hardened tool a static PIE (cmake/hardening.cmake).

foreach(var REPOWATCH_CROSS_TARGET REPOWATCH_CROSS_LIBS REPOWATCH_CROSS_PROCESSOR REPOWATCH_CROSS_EMULATOR
    REPOWATCH_CROSS_PIE)
  if(NOT ${var} AND DEFINED ENV{${var}})
    set(${var} "$ENV{${var}}")
  endif()
endforeach()
if(NOT REPOWATCH_CROSS_LIBS OR NOT EXISTS "${REPOWATCH_CROSS_LIBS}/bin/c++")
  message(FATAL_ERROR "REPOWATCH_CROSS_LIBS must name the folder that scripts/cross-libs.sh "
                      "prints (now: \"${REPOWATCH_CROSS_LIBS}\")")
endif()
# Checks that CMake compiles in projects of their own see the same settings.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES REPOWATCH_CROSS_TARGET REPOWATCH_CROSS_LIBS
     REPOWATCH_CROSS_PROCESSOR REPOWATCH_CROSS_EMULATOR REPOWATCH_CROSS_PIE)

set(CMAKE_SYSTEM_NAME Linux)
if(REPOWATCH_CROSS_PROCESSOR)
  set(CMAKE_SYSTEM_PROCESSOR "${REPOWATCH_CROSS_PROCESSOR}")
else()
  set(CMAKE_SYSTEM_PROCESSOR "${REPOWATCH_CROSS_TARGET}")
endif()

set(CMAKE_C_COMPILER "${REPOWATCH_CROSS_LIBS}/bin/cc")
set(CMAKE_CXX_COMPILER "${REPOWATCH_CROSS_LIBS}/bin/c++")
set(CMAKE_AR "${REPOWATCH_CROSS_LIBS}/bin/ar" CACHE FILEPATH "archiver")
set(CMAKE_RANLIB "${REPOWATCH_CROSS_LIBS}/bin/ranlib" CACHE FILEPATH "archive indexer")

set(prefix "${REPOWATCH_CROSS_LIBS}/prefix")
set(CMAKE_FIND_ROOT_PATH "${prefix}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
set(ENV{PKG_CONFIG_LIBDIR} "${prefix}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# Headers of the libraries found without a package file of their own (cctz).
set(CMAKE_C_STANDARD_INCLUDE_DIRECTORIES "${prefix}/include")
set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES "${prefix}/include")
set(CMAKE_C_FLAGS_INIT "-ffunction-sections -fdata-sections")
set(CMAKE_CXX_FLAGS_INIT "-ffunction-sections -fdata-sections")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--gc-sections")
# libcurl's own archive names not the TLS archive it needs: every program gets it last.
if(EXISTS "${prefix}/lib/libwolfssl.a")
  set(CMAKE_C_STANDARD_LIBRARIES "${prefix}/lib/libwolfssl.a")
  set(CMAKE_CXX_STANDARD_LIBRARIES "${prefix}/lib/libwolfssl.a")
endif()

if(REPOWATCH_CROSS_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${REPOWATCH_CROSS_EMULATOR})
endif()
