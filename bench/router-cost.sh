#!/usr/bin/env bash
# Instructions of whole runs of the mipsel file on the reference CPU (qemu-mipsel -cpu 24Kc),
# counted by a qemu TCG plugin (bench/insn_count_plugin.c), beside Debian's mipsel curl on
# the same links; then a split by library of the largest run, from the unstripped file's
# symbols. Instruction counts do not move between machines; between runs they move by about
# 0.2 % over HTTPS (the random parts of TLS) and 1 % over HTTP (the timing of reads).
#
# Usage:
#   bench/router-cost.sh [--bin FILE] [--save DIR] [--only REGEX]
#       the whole table (make_cases in bench/router_cost.py lists the cases) and the split
#       of the largest run; with --only, the cases whose name REGEX finds, e.g.
#       --only 'TLS 1.3 ECDSA P-256, one root' (Python's re.search)
#   bench/router-cost.sh [--target NAME] [--bin FILE] --count [--split] [--blocks FILE] -- ARGS...
#       one run of the mipsel file (with --target, of that target's file) with ARGS and the
#       current environment: the tool's own output goes to standard error, standard output
#       gets "instructions N" (with --split, mipsel only: the split by library and the
#       costliest functions after it); the exit status is the tool's; --blocks FILE keeps
#       the plugin's per-block counts
#   bench/router-cost.sh --count-curl [--blocks FILE] -- ARGS...
#       the same for Debian's mipsel curl (under -cpu 24Kf: it is hard-float)
# Options:
#   --target NAME  a target of scripts/cross-targets.txt for --count (default mipsel): the
#                file runs under the dynamic qemu-user of its row's qemu (qemu-arm for
#                qemu-arm-static; for a target the build machine runs, the qemu of its
#                processor, e.g. qemu-x86_64) with the row's CPU
#   --bin FILE   the stripped file (default build-TARGET/repowatch, built with
#                ./cross.sh TARGET when absent); its symbols come from FILE.unstripped, its
#                libraries from the folder that FILE's build folder names in .cross-libs
#   --save DIR   also write the table, the split and the raw counts of every run into DIR
#                (nothing else is written into the source tree)
#
# Cached under $REPOWATCH_CROSS_CACHE/router-cost (default /var/cache/repowatch-cross),
# keyed by the pins below: the plugin (built against the plugin header of Debian's qemu
# source package, the one matching the dynamic qemu-user that loads it), the root of Debian's
# curl for mipsel with its libraries (unpacked with dpkg-deb, nothing installed) and the
# test certificates. Downloads go through apt states of the script's own, from the mirror the
# machine's apt configuration names; every file is checked against its SHA-256.
#
# Environment: REPOWATCH_CROSS_CACHE; JOBS (runs at once, default 4).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
caller=$PWD

die() { echo "router-cost: $*" >&2; exit 1; }
step() { echo "router-cost: $*" >&2; }
usage() {
  sed -n '/^# Usage:/,/^# Environment/p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

target=mipsel
bin=
save=
only=
mode=table
split=0
blocks=
while [[ $# -gt 0 ]]; do
  case "$1" in
    --target) [[ $# -ge 2 ]] || usage; target=$2; shift 2 ;;
    --bin) [[ $# -ge 2 ]] || usage; bin=$2; shift 2 ;;
    --save) [[ $# -ge 2 ]] || usage; save=$2; shift 2 ;;
    --only) [[ $# -ge 2 ]] || usage; only=$2; shift 2 ;;
    --count) mode=count; shift ;;
    --count-curl) mode=count-curl; shift ;;
    --split) split=1; shift ;;
    --blocks) [[ $# -ge 2 ]] || usage; blocks=$2; shift 2 ;;
    --) shift; break ;;
    -h|--help) usage ;;
    *) usage ;;
  esac
done
[[ $mode != table || $# -eq 0 ]] || usage
[[ $mode == count || $split -eq 0 ]] || usage
[[ $mode != table || -z "$blocks" ]] || usage
[[ $mode == table || -z "$only$save" ]] || usage
# The table and the split read MIPS code and compare with Debian's curl for mipsel.
[[ $target == mipsel || ( $mode == count && $split -eq 0 ) ]] || usage
# Paths given are the caller's; the rest of the script runs in the source tree.
absolute() { [[ -z "$1" || "$1" == /* ]] && echo "$1" || echo "$caller/$1"; }
bin=$(absolute "$bin") save=$(absolute "$save") blocks=$(absolute "$blocks")
cd "$root"
source scripts/cross-targets.sh
cross_target "$target" || die "$target is not a target of scripts/cross-targets.txt"

cache=${REPOWATCH_CROSS_CACHE:-/var/cache/repowatch-cross}/router-cost
jobs=${JOBS:-4}
mkdir -p "$cache"

# --- Pins -----------------------------------------------------------------------------------
# The qemu source package whose plugin header the plugin is built against: the version of
# the installed qemu-user without its binary rebuild suffix (+bN).
qemu_source=qemu=1:7.2+dfsg-7+deb12u18
declare -A qemu_sha256=(
  [qemu_7.2+dfsg-7+deb12u18.dsc]=6b6bd27b947ec89e40a1d6b26d9c9f3c698ca691da13163e0483f6061bbb20b3
  [qemu_7.2+dfsg.orig.tar.xz]=91aca71520040edc40b8d437aa3004dae614f58e286cf653ee8996c07af2962f
  [qemu_7.2+dfsg-7+deb12u18.debian.tar.xz]=28a1c86310ee53b6bf1854cffe6f6be6ed29a08db7d05759f8ac57b8d6a6cb2f
)
qemu_header=qemu-7.2.0/include/qemu/qemu-plugin.h

# Debian 12's curl for mipsel and every library it loads (its dependencies as apt resolves
# them on an empty system, without recommends), with the SHA-256 of each package file.
curl_packages=(
  "curl 7.88.1-10+deb12u15 6a2e226ba69474dca075f3ab00cbd3a080060581034026eaff1a1111aafce27b"
  "libcurl4 7.88.1-10+deb12u15 df81fd77dc603a98452740ec3d263064747556e51c53e3acb56499aad55b5992"
  "gcc-12-base 12.2.0-14+deb12u1 8990c45f48beb371df10b5701388b731512ea9372f567cf93784fcdcf0414bd3"
  "libgcc-s1 12.2.0-14+deb12u1 7f37e54a4d555eaf1bc7752b83768fcda526032755ffada77cd1ad79be181afc"
  "libatomic1 12.2.0-14+deb12u1 c4d2ff8c91dfe0279ce0ce9c11d1fa65214fcf9de8060d819e58034a7e86112d"
  "libc6 2.36-9+deb12u14 c1857cd91fd59d63c8fbd75b7a64397af81153d5a9972dfd2872e6764fbbb6a1"
  "libbrotli1 1.0.9-2+b6 d01c5d76911bac2fdeeeb51ed046807594de45d141329ae21bc35ab4392296b3"
  "libcom-err2 1.47.0-2+b2 5331faac61d2ffc0d75076accd82e43e0c30071bb5df1c4e1e7490d095e45804"
  "libkrb5support0 1.20.1-2+deb12u5 8846f2df48958e26d4a1f4f0d09b2f9eebc8e986d8e22d5ec040186964bc6cec"
  "libk5crypto3 1.20.1-2+deb12u5 55c4964427de416db7068eb719bbad7a283da439a80cabbcd5ae25dc0380b8e4"
  "libkrb5-3 1.20.1-2+deb12u5 357c918266c331a35e04b41e8ca7b65d4543b304c0b4573bc648fb5ce5e2e460"
  "libgssapi-krb5-2 1.20.1-2+deb12u5 70aa4f809fd4611bfee2c292b0af90dd28aa6d7c26b43dbe552021b38d48ba44"
  "libkeyutils1 1.6.3-2 8b6295ef2b4523fd58c73081b658eb639c08068061c8aaad656f893ce1d9db38"
  "libssl3 3.0.20-1~deb12u2 a43c59be7e929e8b31571b6ea69df53153c9fa0f109808282300ec967c57c0b7"
  "libunistring2 1.0-2 b0726dcae6f96946fadea86a9f250814bac278f13ae15452ac16f02bf4793f37"
  "libidn2-0 2.3.3-1+b1 ce6dae3e144ae22a4e1bdde24c422afb9ad480516fc175a5a9f2454e00002eff"
  "libgmp10 2:6.2.1+dfsg1-1.1 aa8f2e1892b8141a40de945eb906f04a464064bf4660ed852639ff5c208e887d"
  "libnettle8 3.8.1-2 3c7dc644b6411ea39e747b78d80c9d5cb0ef68fe37050a263168b8e9fe6a2e03"
  "libhogweed6 3.8.1-2 0b8dada344042c9185832d9215053f84e3f005dbcca36c2a99d6235b46fc7f61"
  "libffi8 3.4.4-1 da3c6d45e1ecd5312880b6b2d4dc1eae2c7248ae4db16ce3845741b48fa68caf"
  "libp11-kit0 0.24.1-2 43b04c614b2e3183d8884527ed308baf90e1c39e7ce343d1cd3dc9e461c5e99f"
  "libtasn1-6 4.19.0-2+deb12u1 bd46e9b0ba292d23c6b4b1953316faf7fecc49559db38b2dff7dd2249a62e324"
  "libgnutls30 3.7.9-2+deb12u7 107c70adc0c23aaa5e8ef960234ffb9dfeee4d61d369c22def87bd2fe8f9aae1"
  "libdb5.3 5.3.28+dfsg2-1 0b3de6ca7deb627c00bfaa945140b26696a54ff192a2e85d0f894e1354026ad5"
  "libsasl2-modules-db 2.1.28+dfsg-10 7e172b145a89e6871e06fc4742278e16eb2e3bb9a4fb5979224ac15237f310ff"
  "libsasl2-2 2.1.28+dfsg-10 7bcca9356e86fa77aaa9332a20190ee99f1374d0909cea9ea2e6bd840eb00284"
  "libldap-2.5-0 2.5.13+dfsg-5 8756065fbfa0cc0998462eefde83b0a44f6775b19427f28ebf6735d1c8142e7e"
  "libnghttp2-14 1.52.0-1+deb12u3 aaaf58d80a2b7cff3616e085af11bef1bcc139f04ea904b3ef45d4db402f03b2"
  "libpsl5 0.21.2-1 4c2faf7a8fbe698803206a986cc6eb588155205c3b63cc31cd64bac054741cff"
  "zlib1g 1:1.2.13.dfsg-1 f00f85c33e27d954d4659463852e0fd60d473d6eb5a5dba639652b26ae35f25a"
  "librtmp1 2.4+20151223.gitfa8646d.1-2+b2 b4c36521aeab897b6916d3dee9a9e9e962bc81246cf588596d263a50e9b3287b"
  "libssh2-1 1.10.0-3+b1 af8f1053eb6e55e0e9ecc3746079efe4589b6619ad3d6875844d7486541c2cec"
  "libzstd1 1.5.4+dfsg2-5 a6a0c2cf65181eb7195bfa4b6a61c3d807a6b7a62703bb9d2086003b3903ea61"
)

# --- Build machine --------------------------------------------------------------------------
# qemu-user is the dynamic build: the static one (qemu-user-static) loads no plugins.
host_packages=(qemu-user gcc libc6-dev g++ python3 openssl ca-certificates gzip xz-utils
  binutils-mipsel-linux-gnu)
"$root/scripts/install-deps.sh" "${host_packages[@]}"
qemu_mipsel=/usr/bin/qemu-mipsel
[[ -x $qemu_mipsel ]] || die "$qemu_mipsel is missing (package qemu-user)"
# The target's: the dynamic build of its row's qemu, with the row's options (-cpu).
if [[ ${#qemu[@]} -gt 0 ]]; then
  qemu_target=(/usr/bin/"${qemu[0]%-static}" "${qemu[@]:1}")
else
  qemu_target=(/usr/bin/qemu-"$processor")
fi
[[ -x ${qemu_target[0]} ]] || die "${qemu_target[0]} is missing (package qemu-user)"

# apt_state DIR ARCH LINE...: an apt state of this script's own in DIR (source list, package
# lists, cache, an empty dpkg status), for ARCH; prints the options that select it.
apt_state() {
  local dir=$1 arch=$2
  shift 2
  mkdir -p "$dir/lists/partial" "$dir/cache/archives/partial" "$dir/parts"
  [[ -f "$dir/status" ]] || : >"$dir/status"
  printf '%s\n' "$@" >"$dir/sources.list"
  printf '%s\n' -o "Dir::Etc::SourceList=$dir/sources.list" -o "Dir::Etc::SourceParts=$dir/parts" \
    -o "Dir::Etc::Preferences=$dir/preferences" -o "Dir::Etc::PreferencesParts=$dir/parts" \
    -o "Dir::State::Lists=$dir/lists" -o "Dir::Cache=$dir/cache" \
    -o "Dir::State::status=$dir/status" -o Debug::NoLocking=1 -o APT::Sandbox::User=root \
    -o "APT::Architecture=$arch" -o "APT::Architectures::=$arch"
}
sha_ok() { [[ -f "$1" && "$(sha256sum "$1" | cut -d' ' -f1)" == "$2" ]]; }

# --- The plugin -----------------------------------------------------------------------------
plugin_src=$root/bench/insn_count_plugin.c
plugin_key=$( { echo "$qemu_source"; sha256sum "$plugin_src" bench/insn_count_check.s | cut -d' ' -f1
                gcc -dumpfullversion; } | sha256sum | cut -c1-16)
plugin=$cache/plugin-$plugin_key/insn_count_plugin.so
if [[ ! -f $plugin ]]; then
  downloads=$cache/downloads/qemu
  mkdir -p "$downloads"
  all_there() {
    local f
    for f in "${!qemu_sha256[@]}"; do sha_ok "$downloads/$f" "${qemu_sha256[$f]}" || return 1; done
  }
  if ! all_there; then
    # shellcheck source=scripts/apt-mirror.sh
    source "$root/scripts/apt-mirror.sh"
    mapfile -t apt_src < <(apt_state "$cache/apt-src" amd64 \
      "deb-src $debian_mirror bookworm main" "deb-src $debian_security_mirror bookworm-security main")
    step "fetching source package lists into $cache/apt-src"
    apt-get -qq "${apt_src[@]}" update >&2
    step "downloading the source of $qemu_source"
    (cd "$downloads" && apt-get -qq "${apt_src[@]}" source --download-only "$qemu_source" >&2)
    for f in "${!qemu_sha256[@]}"; do
      sha_ok "$downloads/$f" "${qemu_sha256[$f]}" ||
        die "$downloads/$f is missing or does not match its pinned SHA-256"
    done
  fi
  out=$cache/plugin-$plugin_key
  rm -rf "$out" "$out.new"
  mkdir -p "$out.new"
  # Only the plugin header is needed; Debian's patches leave it as it is upstream.
  tar -xJf "$downloads/qemu_7.2+dfsg.orig.tar.xz" -C "$out.new" "$qemu_header"
  gcc -std=gnu11 -O2 -Wall -Wextra -Wconversion -Werror -fPIC -shared \
    -I"$out.new/$(dirname "$qemu_header")" "$plugin_src" -o "$out.new/insn_count_plugin.so"
  # The plugin must count a program counted by hand exactly, per block and in all.
  check_count=0x12345
  mipsel-linux-gnu-as -mips32r2 --defsym COUNT=$check_count -o "$out.new/check.o" \
    bench/insn_count_check.s
  mipsel-linux-gnu-ld -static -o "$out.new/check" "$out.new/check.o"
  "$qemu_mipsel" -cpu 24Kc -plugin "$out.new/insn_count_plugin.so,out=$out.new/check.txt,blocks=on" \
    "$out.new/check"
  expected=$((3 * check_count + 5))
  read -r _ counted <"$out.new/check.txt"
  summed=$(awk 'NR > 1 { n += $2 * $3 } END { print n }' "$out.new/check.txt")
  [[ "$counted" == "$expected" && "$summed" == "$expected" ]] ||
    die "the plugin counted $counted instructions (blocks: $summed) of bench/insn_count_check.s, not $expected"
  mv "$out.new" "$out"
  for old in "$cache"/plugin-*; do [[ "$old" == "$out" ]] || rm -rf "$old"; done
fi

# --- Debian's curl for mipsel ---------------------------------------------------------------
curl_key=$(printf '%s\n' "${curl_packages[@]}" | sha256sum | cut -c1-16)
curl_root=$cache/curl-$curl_key/root
if [[ ! -f $curl_root/.complete ]]; then
  downloads=$cache/downloads/mipsel
  mkdir -p "$downloads"
  pins=() files=()
  for entry in "${curl_packages[@]}"; do
    read -r name version sum <<<"$entry"
    # apt names the file NAME_VERSION_ARCH.deb, the epoch's colon written %3a.
    file=$downloads/${name}_${version/:/%3a}_mipsel.deb
    files+=("$file")
    sha_ok "$file" "$sum" || pins+=("$name:mipsel=$version")
  done
  if [[ ${#pins[@]} -gt 0 ]]; then
    # shellcheck source=scripts/apt-mirror.sh
    source "$root/scripts/apt-mirror.sh"
    mapfile -t apt_bin < <(apt_state "$cache/apt-mipsel" mipsel \
      "deb [arch=mipsel] $debian_mirror bookworm main" \
      "deb [arch=mipsel] $debian_security_mirror bookworm-security main")
    step "fetching mipsel package lists into $cache/apt-mipsel"
    apt-get -qq "${apt_bin[@]}" update >&2
    step "downloading ${#pins[@]} mipsel packages of curl"
    (cd "$downloads" && apt-get -qq "${apt_bin[@]}" download "${pins[@]}" >&2)
  fi
  for i in "${!curl_packages[@]}"; do
    read -r name version sum <<<"${curl_packages[$i]}"
    sha_ok "${files[$i]}" "$sum" || die "${files[$i]} is missing or does not match its pinned SHA-256"
  done
  rm -rf "$cache/curl-$curl_key"
  mkdir -p "$curl_root"
  for file in "${files[@]}"; do dpkg-deb -x "$file" "$curl_root"; done
  touch "$curl_root/.complete"
  for old in "$cache"/curl-*; do [[ "$old" == "$cache/curl-$curl_key" ]] || rm -rf "$old"; done
fi
curl_bin=$curl_root/usr/bin/curl

# --- Single runs ----------------------------------------------------------------------------
if [[ $mode == count-curl ]]; then
  tmp=$(mktemp)
  trap 'rm -f "$tmp"' EXIT
  options="out=$tmp"
  [[ -n "$blocks" ]] && options+=",blocks=on"
  status=0
  (cd "$caller" && exec "$qemu_mipsel" -L "$curl_root" -cpu 24Kf -plugin "$plugin,$options" \
     "$curl_bin" "$@") >&2 || status=$?
  [[ -s "$tmp" ]] || die "the plugin wrote no count (the run ended by a signal?)"
  head -n 1 "$tmp"
  [[ -z "$blocks" ]] || cp "$tmp" "$blocks"
  exit "$status"
fi

# --- The target's file ----------------------------------------------------------------------
if [[ -z "$bin" ]]; then
  bin=$root/build-$target/repowatch
  if [[ ! -x "$bin" ]]; then
    step "building $bin with ./cross.sh $target"
    # cross.sh also runs every test; a failed test leaves the file built and measurable.
    ./cross.sh "$target" >&2 ||
      step "./cross.sh $target failed (above); measuring the file it left"
  fi
fi
[[ -x "$bin" ]] || die "$bin is not an executable"
bin=$(cd "$(dirname "$bin")" && pwd)/$(basename "$bin")

if [[ $mode == count ]]; then
  tmp=$(mktemp)
  trap 'rm -f "$tmp"' EXIT
  options="out=$tmp"
  [[ -n "$blocks" || $split -eq 1 ]] && options+=",blocks=on"
  status=0
  (cd "$caller" && exec "${qemu_target[@]}" -plugin "$plugin,$options" "$bin" "$@") >&2 ||
    status=$?
  [[ -s "$tmp" ]] || die "the plugin wrote no count (the run ended by a signal?)"
  head -n 1 "$tmp"
  [[ -z "$blocks" ]] || cp "$tmp" "$blocks"
  if [[ $split -eq 1 ]]; then
    python3 bench/router_cost.py split --bin "$bin" --blocks "$tmp"
  fi
  exit "$status"
fi

# --- The whole table ------------------------------------------------------------------------
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
g++ -std=c++23 -O2 -I. bench/make_feed.cpp -o "$work/make_feed"
python3 bench/router_cost.py table --bin "$bin" --qemu "$qemu_mipsel" --plugin "$plugin" \
  --curl-root "$curl_root" --make-feed "$work/make_feed" --certs "$cache/certs" \
  --work "$work" --jobs "$jobs" ${save:+--save "$save"} ${only:+--only "$only"}
