#!/usr/bin/env bash
# Builds repowatch as one static executable for a router architecture and runs every test
# with it: under the target's qemu, or natively for x86_64.
#
# Usage: ./cross.sh TARGET|all
#   TARGET   a name of scripts/cross-targets.txt: mipsel (32-bit little-endian MIPS32r2, soft
#            float, the reference target), mips, armv7, aarch64, x86_64
#   all      each of them in turn
#
# For each target:
#   1. installs what the build machine lacks (scripts/install-deps.sh, qemu-user-static,
#      binutils for the MIPS check; Zig comes through npm in step 2);
#   2. builds the libraries with scripts/cross-libs.sh (Zig 0.11's clang, libc++ and musl;
#      zlib, wolfSSL, libcurl, libidn2, gumbo, cctz and GoogleTest from Debian's source
#      packages), cached under /var/cache/repowatch-cross/TARGET and keyed by the pinned
#      versions and the flags, so a second run only builds the project;
#   3. configures build-TARGET with cmake/zig-cross.cmake and builds the tool and the unit
#      tests (-Os, warnings as errors, hardened as cmake/hardening.cmake says: the stack
#      protector, RELRO, a static PIE where the target's row says so, stack-clash probes on
#      x86_64), then strips build-TARGET/repowatch with the target's strip tool (the file to
#      copy; build-TARGET/repowatch.unstripped keeps the symbols) and checks the hardening
#      with readelf and objdump;
#   4. soft-float targets: their float check (scripts/check-soft-float.sh for MIPS) over the
#      whole executable (static, the soft-float ABI, no FPU instruction in any library) and
#      the project's objects;
#   5. runs ctest: every unit test and the black-box tests, the tool under qemu (for MIPS on
#      a 24Kc, a CPU without FPU, on which any floating-point instruction faults).
#
# Environment: REPOWATCH_CROSS_CACHE  the cache (default /var/cache/repowatch-cross);
#              REPOWATCH_HARDENING  ON (default), or OFF for the libraries and the tool
#                without the mitigations, for comparison;
#              JOBS  parallel build jobs and tests (default 4).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cd "$here"
source scripts/cross-targets.sh

usage() { echo "usage: $0 $(IFS='|'; echo "${cross_targets[*]}")|all" >&2; exit 2; }
[[ $# -eq 1 ]] || usage
if [[ "$1" == all ]]; then
  targets=("${cross_targets[@]}")
else
  cross_target "$1" || usage
  targets=("$1")
fi
export JOBS=${JOBS:-4}
export REPOWATCH_CROSS_CACHE=${REPOWATCH_CROSS_CACHE:-/var/cache/repowatch-cross}
export REPOWATCH_HARDENING=${REPOWATCH_HARDENING:-ON}
[[ $REPOWATCH_HARDENING == ON || $REPOWATCH_HARDENING == OFF ]] ||
  { echo "cross.sh: REPOWATCH_HARDENING must be ON or OFF" >&2; exit 2; }
started=$SECONDS

step() { echo "cross.sh: $*" >&2; }
die() { echo "cross.sh: $*" >&2; exit 1; }

# --- 1. Build machine ------------------------------------------------------------------------
# autoconf, automake and libtool: wolfSSL's Debian source has no configure script, and
# Debian's patches to curl change its configure.ac and makefiles.
host_packages=(qemu-user-static binutils-mipsel-linux-gnu patch dpkg-dev xz-utils autoconf
  automake libtool)
scripts/install-deps.sh "${host_packages[@]}"
command -v npm >/dev/null ||
  die "npm is missing: Zig comes from the npm registry; install Node.js with its npm"

summary=()
for target in "${targets[@]}"; do
  target_started=$SECONDS
  cross_target "$target"

  # --- 2. Libraries ---------------------------------------------------------------------------
  libs=$(scripts/cross-libs.sh "$target" | tail -n 1)
  [[ -f "$libs/.complete" ]] || die "scripts/cross-libs.sh $target gave no libraries"

  # --- 3. The tool and its tests --------------------------------------------------------------
  build=$here/build-$target
  # A build configured with other libraries (another key) names other compilers: start over.
  if [[ -e "$build" && "$(cat "$build/.cross-libs" 2>/dev/null)" != "$libs" ]]; then
    rm -rf "$build"
  fi
  step "building $build"
  emulator=
  if [[ ${#qemu[@]} -gt 0 ]]; then
    qemu[0]=$(command -v "${qemu[0]}") || die "${qemu[0]} is missing (qemu-user-static)"
    emulator=$(IFS=';'; echo "${qemu[*]}")
  fi
  cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$here/cmake/zig-cross.cmake" \
    -DREPOWATCH_CROSS_TARGET="$target" -DREPOWATCH_CROSS_LIBS="$libs" \
    -DREPOWATCH_CROSS_PROCESSOR="$processor" -DREPOWATCH_CROSS_EMULATOR="$emulator" \
    -DCMAKE_BUILD_TYPE=MinSizeRel -DREPOWATCH_WERROR=ON -DREPOWATCH_TESTS=ON \
    -DREPOWATCH_BENCH=OFF -DREPOWATCH_HARDENING="$REPOWATCH_HARDENING" \
    -DREPOWATCH_CROSS_PIE="$pie" >/dev/null
  echo "$libs" >"$build/.cross-libs"
  cmake --build "$build" -j"$JOBS"
  # A freshly linked tool still has its symbol table: keep that copy, strip the file itself.
  # Zig's objcopy leaves MIPS debug sections (their own section type) and the procedure
  # descriptors (.pdr, used by no one at run time) in place, so MIPS files go through GNU
  # strip (the table's strip tool), whose MIPS build reads both byte orders.
  # grep reads all of readelf's output: with -q it would stop at the first match, and
  # readelf's broken pipe would fail the test under pipefail.
  if readelf -S "$build/repowatch" | grep '\.symtab' >/dev/null; then
    cp "$build/repowatch" "$build/repowatch.unstripped"
    if [[ $strip_tool == zig ]]; then
      "$libs/bin/objcopy" --strip-all "$build/repowatch.unstripped" "$build/repowatch"
    else
      "$strip_tool" --strip-all -R .pdr -R .comment -o "$build/repowatch" \
        "$build/repowatch.unstripped"
    fi
  fi
  # The stack protector in the tool and in every library: each calls the guard's failure
  # path (musl's __stack_chk_fail), and the tool holds it.
  if [[ $REPOWATCH_HARDENING == ON ]]; then
    readelf -sW "$build/repowatch.unstripped" | grep ' __stack_chk_fail$' >/dev/null ||
      die "$build/repowatch.unstripped holds no __stack_chk_fail: no stack protector"
    # Static, without an executable stack; where the row says pie, a static PIE with a RELRO
    # segment (which the tool makes read-only at start, app/read_only_relocations.h), bound
    # at once.
    headers=$(readelf -hldW "$build/repowatch")
    ! grep -q 'INTERP\|(NEEDED)' <<<"$headers" || die "$build/repowatch is not static"
    grep 'GNU_STACK' <<<"$headers" | grep -q ' RW ' || die "$build/repowatch has an executable stack"
    if [[ $pie -eq 1 ]]; then
      grep -q 'Type:[[:space:]]*DYN' <<<"$headers" && grep -q '(FLAGS_1).*PIE' <<<"$headers" ||
        die "$build/repowatch is not a position-independent executable"
      grep -q 'GNU_RELRO' <<<"$headers" || die "$build/repowatch has no RELRO segment"
      grep -q '(FLAGS_1).*NOW' <<<"$headers" || die "$build/repowatch is not bound at once (-z now)"
    fi
    for archive in "$libs"/prefix/lib/*.a; do
      readelf -sW "$archive" | grep ' UND __stack_chk_fail$' >/dev/null ||
        die "$archive never calls __stack_chk_fail: built without the stack protector"
    done
    # x86-64, the one target for which Zig's clang makes stack-clash probes: a frame larger
    # than a page is reached one page at a time, each page touched before the next (in the
    # tool, gzip's 16 KiB output buffer; in libcurl and wolfSSL, their large buffers).
    if [[ $processor == x86_64 ]]; then
      for file in "$build/repowatch.unstripped" "$libs"/prefix/lib/lib{curl,wolfssl}.a; do
        objdump -d --no-show-raw-insn "$file" | grep -A1 'sub  *\$0x1000,%rsp$' |
          grep '\(mov\|or\)q  *\$0x0,(%rsp)$' >/dev/null ||
          die "$file probes no large stack frame: built without stack-clash protection"
      done
    fi
  fi

  # --- 4. No floating point on a CPU without FPU ----------------------------------------------
  if [[ $soft_float -eq 1 ]]; then
    [[ -n "$float_check" ]] || die "$target has no FPU but names no float check"
    objects=()
    while IFS= read -r -d '' object; do
      objects+=("$object")
    done < <(find "$build" -path '*/CMakeFiles/rw_*.dir/*' -name '*.o' -print0 -o \
               -path '*/CMakeFiles/repowatch.dir/*' -name '*.o' -print0)
    [[ ${#objects[@]} -gt 0 ]] || die "no object files of the project found under $build"
    "$float_check" "$build/repowatch.unstripped" "${objects[@]}"
  fi

  # --- 5. Tests ---------------------------------------------------------------------------------
  step "running the tests${qemu[*]:+ under ${qemu[*]}}"
  ctest --test-dir "$build" --output-on-failure -j"$JOBS" --timeout 1200
  size=$(stat -c %s "$build/repowatch")
  summary+=("$target: $build/repowatch, $size bytes, $((SECONDS - target_started)) s")
done

step "done in $((SECONDS - started)) s"
printf 'cross.sh: %s\n' "${summary[@]}" >&2
