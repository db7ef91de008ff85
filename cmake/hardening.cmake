# The mitigations every build of the tool is compiled and linked with, in one place.
#
# Native builds (g++ and glibc) take the set Debian builds network-facing packages with
# (dpkg-buildflags with hardening=+all):
#   -fstack-protector-strong        a guard word before the return address of every function
#                                   with an array or an address-taken local
#   -D_FORTIFY_SOURCE=2             glibc's checked string and memory functions; it acts
#                                   only when optimising, so Debug builds leave it out
#   -fstack-clash-protection        large stack frames probed page by page
#   -fcf-protection                 x86-64 only: indirect branch targets and shadow-stack
#                                   use marked (CET), and the file marked for both
#   -fPIE / -pie                    a position-independent executable
#   -z relro -z now                 relocations resolved at start, then made read-only
#   -z noexecstack                  no executable stack
#   -Wformat -Werror=format-security
#
# Router builds (Zig's clang, musl, one static file; see cmake/zig-cross.cmake) take what
# musl and that toolchain support: the stack protector (musl provides the guard and
# __stack_chk_fail), -z relro -z now and -z noexecstack, and a static position-independent
# executable (-static -pie) where the target's row of scripts/cross-targets.txt says so
# (REPOWATCH_CROSS_PIE; the table's comment says which and why), and stack-clash probes on
# x86_64, the one router target for which Zig's clang 16 makes them. The tool makes its
# RELRO segment read-only itself (app/read_only_relocations.h). scripts/cross-libs.sh
# builds every library with the matching flags. musl has no _FORTIFY_SOURCE, so that is
# left out there (bench/README.md has the costs).
#
# The sanitizer and fuzz builds keep their own flags: _FORTIFY_SOURCE's checked functions
# would hide calls from AddressSanitizer's interceptors.
#
# -DREPOWATCH_HARDENING=OFF builds without any of this, for comparison.

option(REPOWATCH_HARDENING "Build with the stack protector, PIE, full RELRO and the rest" ON)

# RW_HARDENED: whether this build carries the flags (the package test checks them).
set(RW_HARDENED OFF)
if(NOT REPOWATCH_HARDENING OR REPOWATCH_SANITIZE OR REPOWATCH_FUZZ)
  return()
endif()
set(RW_HARDENED ON)

# Router builds: a static PIE where the target's row says so (cross.sh passes its pie column).
# -fPIE for the libraries too, not the -fPIC that CMake's POSITION_INDEPENDENT_CODE gives
# them: code for a shared library must allow every global function to be interposed, so the
# compiler stops inlining them (JSON Feed reading took a third more instructions).
if(NOT REPOWATCH_CROSS_TARGET OR REPOWATCH_CROSS_PIE)
  add_compile_options(-fPIE)
  add_link_options(-pie)
endif()

add_compile_options(-fstack-protector-strong)
add_link_options(-Wl,-z,relro -Wl,-z,now -Wl,-z,noexecstack)

# Stack-clash probes natively, and on the x86_64 router file: Zig's clang 16 makes them for
# no other router target (scripts/cross-libs.sh adds them to the same target's libraries).
if(NOT REPOWATCH_CROSS_TARGET OR CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
  add_compile_options(-fstack-clash-protection)
endif()

if(NOT REPOWATCH_CROSS_TARGET)
  add_compile_options(-Wformat -Werror=format-security
      $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
    # The linker marks a file for indirect branch tracking and shadow stacks only when every
    # object it links carries the marking, and glibc 2.36's start files (Scrt1.o, crti.o,
    # crtn.o) carry none: -z ibt -z shstk mark the output for the code compiled here.
    add_compile_options(-fcf-protection)
    add_link_options(-Wl,-z,ibt -Wl,-z,shstk)
  endif()
endif()
