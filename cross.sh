#!/usr/bin/env bash
# Cross-builds repowatch for a router and runs every test through user-mode emulation.
#
# Usage: ./cross.sh mipsel [--static]
#   mipsel    32-bit little-endian MIPS Linux (o32, Debian's hard-float ABI): build-mipsel/
#   --static  checks whether a fully static binary can be linked from Debian's packages;
#             it cannot (see below), so this fails, naming the archives they lack
#
# Steps, each one skipped when already done:
#   1. installs the cross compiler, binutils and qemu-user-static from Debian's archive,
#      enables the mipsel architecture in apt and fetches its package lists;
#   2. unpacks the target's libraries (Debian mipsel packages, resolved by apt with a status
#      of its own) into a private root, so that the host's packages are never touched;
#   3. configures build-mipsel with cmake/mipsel-linux-gnu.cmake and builds the tool and the
#      unit tests (Release), then packs build-mipsel/repowatch-mipsel.tar.gz: the stripped
#      tool with the shared libraries it needs, the target's loader and a start script;
#   4. disassembles the project's own object files and fails on any floating-point
#      instruction or call, naming the function: the target has no FPU;
#   5. runs ctest (unit tests and black-box tests, the tool under qemu), then the black-box
#      tests once more against the bundle alone.
#
# Environment: REPOWATCH_CROSS_CACHE  where the package cache and the unpacked root live
#              (default /var/cache/repowatch-cross as root, else ~/.cache/repowatch-cross);
#              JOBS  parallel build jobs and tests (default: the number of cores).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cd "$here"

usage() { echo "usage: $0 mipsel [--static]" >&2; exit 2; }
[[ $# -ge 1 && "$1" == mipsel ]] || usage
shift
static=0
for arg in "$@"; do
  case "$arg" in
    --static) static=1 ;;
    *) usage ;;
  esac
done

triplet=mipsel-linux-gnu
jobs=${JOBS:-$(nproc)}
if [[ $(id -u) -eq 0 ]]; then
  sudo=()
  default_cache=/var/cache/repowatch-cross
else
  sudo=(sudo)
  default_cache=${XDG_CACHE_HOME:-$HOME/.cache}/repowatch-cross
fi
cache=${REPOWATCH_CROSS_CACHE:-$default_cache}/mipsel
# The static check needs more development packages; it keeps a root of its own so that the
# two variants do not unpack over each other.
sysroot=$cache/root
[[ $static -eq 0 ]] || sysroot=$cache/root-static
started=$SECONDS

step() { echo "cross.sh: $*" >&2; }
die() { echo "cross.sh: $*" >&2; exit 1; }

# --- 1. Host tools -------------------------------------------------------------------------
scripts/install-deps.sh

host_packages=(g++-$triplet binutils-$triplet qemu-user-static)
missing=()
for p in "${host_packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
lists_stale=0
if ! dpkg --print-foreign-architectures | grep -qx mipsel; then
  step "enabling the mipsel architecture in apt"
  "${sudo[@]}" dpkg --add-architecture mipsel
  lists_stale=1
fi
# The mipsel package lists are there once apt knows a mipsel C library.
if [[ $lists_stale -eq 1 ]] || ! apt-cache show libc6:mipsel >/dev/null 2>&1; then
  lists_stale=1
fi
if [[ $lists_stale -eq 1 || ${#missing[@]} -gt 0 ]]; then
  step "updating apt's package lists"
  "${sudo[@]}" apt-get update -qq >&2
fi
if [[ ${#missing[@]} -gt 0 ]]; then
  step "installing ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}" >&2
fi

# --- 2. The target's libraries ------------------------------------------------------------
# Debian's mipsel packages lag behind the host's security updates, and a Multi-Arch: same
# library must have the very same version for both architectures, so installing them with
# dpkg beside the host's would fail or downgrade the host's own libraries. Instead apt
# resolves and downloads them with a private, empty status and they are unpacked into a root
# of their own; nothing of the host's package state changes.
target_packages=(libc6 libstdc++6 libcurl4-openssl-dev zlib1g-dev libidn2-dev libgumbo-dev
  libcctz-dev libgtest-dev)
if [[ $static -eq 1 ]]; then
  # The development packages of everything libcurl links against: only these would carry
  # the static archives a static link needs.
  target_packages+=(libssl-dev libnghttp2-dev librtmp-dev libssh2-1-dev libpsl-dev
    libkrb5-dev libldap-dev libsasl2-dev libzstd-dev libbrotli-dev libunistring-dev
    libgnutls28-dev)
fi
mkdir -p "$cache/apt/archives/partial" "$cache/apt/none/partial"
: >"$cache/apt/status.empty"
target_apt=(apt-get -qq
  -o APT::Architecture=mipsel -o APT::Architectures::=mipsel
  -o Dir::State::status="$cache/apt/status.empty"
  -o Dir::Cache="$cache/apt" -o Dir::Cache::archives="$cache/apt/archives"
  -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache=
  -o Debug::NoLocking=1 -o APT::Install-Recommends=0 -o APT::Install-Suggests=0)
# One line per package: 'URI' file size hash (listed against an archive folder that stays
# empty, since apt lists only what it would download). The sorted file names are the root's
# identity.
uris=$("${target_apt[@]}" -o Dir::Cache::archives="$cache/apt/none" --print-uris -y \
  install "${target_packages[@]}") \
  || die "apt could not resolve the mipsel packages ${target_packages[*]}"
wanted=$(awk '{print $2}' <<<"$uris" | sort)
[[ -n "$wanted" ]] || die "apt resolved no mipsel packages"
if [[ ! -f "$sysroot/.packages" || "$(cat "$sysroot/.packages")" != "$wanted" ]]; then
  step "downloading and unpacking $(wc -l <<<"$wanted") mipsel packages into $sysroot"
  "${target_apt[@]}" -y --download-only install "${target_packages[@]}" >&2
  rm -rf "$sysroot.new"
  mkdir -p "$sysroot.new"
  while read -r file; do
    dpkg-deb -x "$cache/apt/archives/$file" "$sysroot.new"
  done <<<"$wanted"
  printf '%s\n' "$wanted" >"$sysroot.new/.packages"
  rm -rf "$sysroot"
  mv "$sysroot.new" "$sysroot"
fi
export REPOWATCH_MIPSEL_SYSROOT=$sysroot

# --- Static link: possible only when every library exists as an archive ------------------
if [[ $static -eq 1 ]]; then
  pc_libdir=$sysroot/usr/lib/$triplet/pkgconfig:$sysroot/usr/share/pkgconfig
  link_line=$(PKG_CONFIG_LIBDIR=$pc_libdir PKG_CONFIG_SYSROOT_DIR=$sysroot \
    pkg-config --static --libs-only-l libcurl libidn2 gumbo zlib)
  absent=()
  for lib in $link_line -lcctz; do
    name=${lib#-l}
    found=0
    for dir in "$sysroot/usr/lib/$triplet" "$sysroot/lib/$triplet" "/usr/$triplet/lib"; do
      [[ -f "$dir/lib$name.a" ]] && found=1
    done
    [[ $found -eq 1 ]] || [[ " ${absent[*]} " == *" lib$name.a "* ]] || absent+=("lib$name.a")
  done
  if [[ ${#absent[@]} -gt 0 ]]; then
    die "a fully static mipsel build is impossible with Debian's packages: they ship no" \
      "${absent[*]}. Debian's libcurl is built with GSS-API, and Kerberos (libkrb5-dev," \
      "krb5-multidev) exists only as shared objects; libcctz-dev has no static archive." \
      "(A static glibc would also need its own NSS modules at run time for any host lookup" \
      "service in /etc/nsswitch.conf beyond files and dns.) Use './cross.sh mipsel': its" \
      "build-mipsel/repowatch-mipsel.tar.gz carries the tool with its libraries and loader."
  fi
  die "every static archive is present, but a static link is not set up in this build"
fi

# --- 3. Configure and build --------------------------------------------------------------
build=$here/build-mipsel
step "building $build"
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$here/cmake/$triplet.cmake" \
  -DREPOWATCH_MIPSEL_SYSROOT="$sysroot" -DCMAKE_BUILD_TYPE=Release -DREPOWATCH_WERROR=ON \
  -DREPOWATCH_TESTS=ON -DREPOWATCH_BENCH=OFF >/dev/null
cmake --build "$build" -j"$jobs"

# --- Bundle: the tool with its shared libraries and the loader ---------------------------
# A router rarely has Debian's libraries, and a fully static binary cannot be linked from
# Debian's packages (see --static). The bundle carries the stripped tool, every shared
# library it needs (resolved through the DT_NEEDED entries) and the target's loader, and a
# shell script that starts the tool through that loader with those libraries.
bundle_parent=$build/bundle
bundle=$bundle_parent/repowatch
rm -rf "$bundle_parent"
mkdir -p "$bundle/lib"
"$triplet-strip" -o "$bundle/lib/repowatch" "$build/repowatch"
pending=("$bundle/lib/repowatch")
while [[ ${#pending[@]} -gt 0 ]]; do
  file=${pending[0]}
  pending=("${pending[@]:1}")
  for needed in $("$triplet-readelf" -d "$file" | awk '/\(NEEDED\)/ { gsub(/[][]/, "", $5); print $5 }'); do
    [[ -e "$bundle/lib/$needed" ]] && continue
    source_file=
    for dir in "$sysroot/lib/$triplet" "$sysroot/usr/lib/$triplet"; do
      [[ -e "$dir/$needed" ]] && { source_file=$dir/$needed; break; }
    done
    [[ -n "$source_file" ]] || die "$needed, needed by ${file##*/}, is not in $sysroot"
    cp -L "$source_file" "$bundle/lib/$needed"
    pending+=("$bundle/lib/$needed")
  done
done
cp -L "$sysroot/lib/ld.so.1" "$bundle/lib/ld.so.1"
cat >"$bundle/repowatch" <<'END_OF_SCRIPT'
#!/bin/sh
# Starts repowatch through the loader beside it, with the libraries beside it.
dir=$(dirname "$0")
exec "$dir/lib/ld.so.1" --library-path "$dir/lib" --argv0 "$0" "$dir/lib/repowatch" "$@"
END_OF_SCRIPT
chmod 755 "$bundle/repowatch"
tar -C "$bundle_parent" -czf "$build/repowatch-mipsel.tar.gz" repowatch

# --- 4. No floating point in the project's own code --------------------------------------
# The object files of the project's libraries and of the tool; test programs, gtest and the
# third-party libraries are left out. Floating-point instructions are those of coprocessor 1:
# its loads, stores and moves (lwc1 ... cfc1), its branches (bc1t, bc1f, ...), the moves on
# its condition codes (movf, movt), comparisons (c.cond.fmt, cmp.cond.fmt) and every
# operation on the .s, .d and .ps formats (add.s, cvt.d.w, trunc.w.s, ...). Floating point
# also hides in calls: libgcc's conversion and arithmetic helpers (__fixdfdi, __floatdidf,
# __adddf3, ...), the C library's floating-point functions, any callee taking or returning
# float or double, and the rehash policy of the unordered containers (their load factor is a
# float).
objects=()
while IFS= read -r -d '' object; do
  objects+=("$object")
done < <(find "$build" -path '*/CMakeFiles/rw_*.dir/*' -name '*.o' -print0 -o \
           -path '*/CMakeFiles/repowatch.dir/*' -name '*.o' -print0)
[[ ${#objects[@]} -gt 0 ]] || die "no object files of the project found under $build"
fp_report=$("$triplet-objdump" -d -r --no-show-raw-insn -C "${objects[@]}" | awk '
  function report(what) {
    if (!((object, function_name) in seen)) {
      seen[object, function_name] = 1
      printf "%s: %s: %s\n", object, function_name, what
    }
  }
  /^[^ \t].*:[ \t]+file format/ { object = $1; sub(/:$/, "", object); next }
  /^[0-9a-f]+ <.*>:$/ {
    function_name = $0; sub(/^[0-9a-f]+ </, "", function_name); sub(/>:$/, "", function_name)
    next
  }
  /^[ \t]+[0-9a-f]+: R_MIPS_/ {
    symbol = $0; sub(/^[ \t]+[0-9a-f]+: R_MIPS_[A-Z0-9_]+[ \t]+/, "", symbol)
    sub(/[+-]0x[0-9a-f]+$/, "", symbol)
    if (symbol ~ /^__(fix|fixuns)(sf|df|tf|xf)(si|di|ti)$/ ||
        symbol ~ /^__(float|floatun)(si|di|ti)(sf|df|tf|xf)$/ ||
        symbol ~ /^__[a-z]+(sf|df|tf|xf)[23]$/ ||
        symbol ~ /^(strto(d|f|ld)|atof|sqrtf?|powf?|floorf?|ceilf?|l?l?roundf?|truncf?|fmodf?|log(10|2)?f?|exp2?f?|frexpf?|ldexpf?|modff?|fabsf?)$/ ||
        symbol ~ /[(, ](float|double|long double)[,)]/ ||
        symbol ~ /_Prime_rehash_policy::_M_(need_rehash|next_bkt)\(/) {
      if (length(symbol) > 200) symbol = substr(symbol, 1, 200) "..."
      report("calls " symbol)
    }
    next
  }
  /^[ \t]+[0-9a-f]+:\t/ {
    line = $0; sub(/^[ \t]+[0-9a-f]+:\t/, "", line)
    split(line, words, /[ \t]+/); op = words[1]
    if (op ~ /c1$/ || op ~ /^bc1/ || op ~ /^cop1/ || op ~ /^c\./ || op ~ /^cmp\./ ||
        op == "movf" || op == "movt" || op ~ /\.(s|d|ps)$/ || op ~ /\.(s|d|ps)\./)
      report(line)
  }')
if [[ -n "$fp_report" ]]; then
  echo "cross.sh: floating point in the project's own code (object: function: first use):" >&2
  sed "s|$build/||" <<<"$fp_report" >&2
  die "the target has no FPU: use integer arithmetic in the functions above"
fi
step "no floating point in ${#objects[@]} object files"

# --- 5. Tests under emulation -------------------------------------------------------------
step "running the tests under qemu"
ctest --test-dir "$build" --output-on-failure -j"$jobs" --timeout 1200

# The black-box tests once more against the bundle, run by qemu without the root: the
# loader and libraries of the bundle alone must serve.
step "running the black-box tests against the bundle"
launcher_dir=$build/bundle-launcher
mkdir -p "$launcher_dir"
cat >"$launcher_dir/launcher_config.h" <<END_OF_CONFIG
#define EMULATOR_WORDS "$(command -v qemu-mipsel-static)", "$bundle/lib/ld.so.1", "--library-path", "$bundle/lib",
#define ARGV0_OPTION "--argv0"
#define PROGRAM "$bundle/lib/repowatch"
END_OF_CONFIG
cc -O2 -Wall -Wextra -I "$launcher_dir" -o "$launcher_dir/repowatch-bundled" cmake/emulator_launcher.c
failed=()
for script in tests/test_*.py; do
  name=${script##*/}
  if ! (cd tests && REPOWATCH_BIN=$launcher_dir/repowatch-bundled PYTHONDONTWRITEBYTECODE=1 \
          python3 "$name" >"$launcher_dir/$name.log" 2>&1); then
    failed+=("$name")
    cat "$launcher_dir/$name.log" >&2
  fi
done
[[ ${#failed[@]} -eq 0 ]] || die "black-box tests failed against the bundle: ${failed[*]}"
step "the bundle passes the black-box tests"

step "done in $((SECONDS - started)) s; $build/repowatch-mipsel.tar.gz:" \
  "$(stat -c %s "$build/repowatch-mipsel.tar.gz") bytes; stripped tool" \
  "$(stat -c %s "$bundle/lib/repowatch") bytes, with libraries and loader" \
  "$(du -sb "$bundle" | cut -f1) bytes"
