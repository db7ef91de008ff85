#!/usr/bin/env bash
# The system test: the router file on a real MIPS kernel with BusyBox, where it will live.
#
# Usage: tests/system/system-test.sh mipsel
#
# Takes build-mipsel/repowatch (from ./cross.sh mipsel) and boots Debian 12's mipsel kernel
# for the Malta board under qemu-system-mipsel (24Kc, a core without FPU, 64 MB) with an
# initramfs of Debian's static BusyBox, the tool, the feed generator of the benchmarks
# (bench/make_feed.cpp, built for the target), the test CA at /etc/ssl/cert.pem (OpenWrt's
# path; no zone database, no /etc/localtime), the feeds of tests/system/feeds and
# tests/system/init.sh as /init. Every server runs inside the guest on 127.0.0.1; nothing
# leaves it. The guest prints its report on the console and powers off; judge.py reads the
# report, runs the native build (build/repowatch) on the same feeds from a loopback server
# for the outputs that must be byte-identical, and decides.
#
# The kernel and BusyBox are Debian packages at pinned versions, fetched through an apt
# state of this script's own (mirror from the machine's apt configuration), every file
# checked against its SHA-256 and unpacked with dpkg-deb -x; nothing is installed. They are
# cached in $REPOWATCH_SYSTEM_CACHE (default /var/cache/repowatch-system), keyed by the pins.
#
# Environment: REPOWATCH_SYSTEM_CACHE, REPOWATCH_CROSS_CACHE (the cross libraries, for the
# feed generator and the TLS server), REPOWATCH_SYSTEM_TIMEOUT (seconds the whole boot may
# take, default 300).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
cd "$root"

[[ $# -eq 1 && "$1" == mipsel ]] || { echo "usage: $0 mipsel" >&2; exit 2; }
target=$1
step() { echo "system-test: $*" >&2; }
die() { echo "system-test: $*" >&2; exit 1; }
started=$SECONDS

# --- Pinned inputs --------------------------------------------------------------------------
kernel_package=linux-image-6.1.0-50-4kc-malta
kernel_version=6.1.176-1
kernel_deb_sha256=7814a3e09dcd75835963be7beeea8e01d8b7db5edcd4dc91e6a2fc1e1b380168
kernel_file=boot/vmlinuz-6.1.0-50-4kc-malta
kernel_file_sha256=2ea99cc48b0662aa424689da6db6a5a677b663008b64a7e8938414a11c4baab8
busybox_package=busybox-static
busybox_version=1:1.35.0-4+deb12u1+b1
busybox_deb_sha256=3d154a0681a75938b7c27f2bd40625852d37471fb768c98ea3c98019111d1352
busybox_file=bin/busybox
busybox_file_sha256=b273e6e65483b7d68b684e951fb5498afb191f1d3c8fa637abd944b12e3169d0

tool=$root/build-$target/repowatch
native=$root/build/repowatch
work=$root/build-$target/system
timeout=${REPOWATCH_SYSTEM_TIMEOUT:-300}
[[ -x "$tool" ]] || die "$tool is missing: run ./cross.sh $target first"

# --- Build machine --------------------------------------------------------------------------
host_packages=(qemu-system-mips cpio gzip openssl python3 dpkg apt coreutils binutils-mipsel-linux-gnu)
scripts/install-deps.sh "${host_packages[@]}"

# --- Kernel and BusyBox, pinned and cached --------------------------------------------------
key=$(printf '%s\n' "$kernel_package=$kernel_version $kernel_deb_sha256" \
        "$kernel_file $kernel_file_sha256" "$busybox_package=$busybox_version $busybox_deb_sha256" \
        "$busybox_file $busybox_file_sha256" | sha256sum | cut -c1-16)
cache=${REPOWATCH_SYSTEM_CACHE:-/var/cache/repowatch-system}
pinned=$cache/$target-$key
checked() { [[ -f "$1" && "$(sha256sum "$1" | cut -d' ' -f1)" == "$2" ]]; }
if ! checked "$pinned/vmlinuz" "$kernel_file_sha256" ||
   ! checked "$pinned/busybox" "$busybox_file_sha256"; then
  apt_dir=$cache/apt-$target
  apt_options=(-o APT::Architecture="$target" -o APT::Architectures="$target"
    -o Dir::Etc::SourceList="$apt_dir/sources.list" -o Dir::Etc::SourceParts=/nonexistent
    -o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache="$apt_dir/cache"
    -o Dir::State::status="$apt_dir/status" -o Debug::NoLocking=1 -o APT::Sandbox::User=root)
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$cache/downloads"
  : >"$apt_dir/status"
  source "$root/scripts/apt-mirror.sh"
  echo "deb [arch=$target] $debian_mirror bookworm main" >"$apt_dir/sources.list"
  step "fetching the $target package lists into $apt_dir"
  apt-get -qq "${apt_options[@]}" update >&2
  unpacked=$cache/unpack-$target-$key
  rm -rf "$unpacked" "$pinned.new"
  mkdir -p "$unpacked" "$pinned.new"
  fetch() { # package version sha256 file file-sha256 name
    local deb
    step "downloading $1=$2"
    (cd "$cache/downloads" && apt-get -qq "${apt_options[@]}" download "$1=$2" >&2)
    deb=$(ls "$cache/downloads/$1_"*"_$target.deb")
    checked "$deb" "$3" || die "$deb does not match its pinned SHA-256 $3"
    dpkg-deb -x "$deb" "$unpacked/$1"
    checked "$unpacked/$1/$4" "$5" || die "$4 of $deb does not match its pinned SHA-256 $5"
    cp "$unpacked/$1/$4" "$pinned.new/$6"
    rm -f "$deb"
  }
  fetch "$kernel_package" "$kernel_version" "$kernel_deb_sha256" "$kernel_file" \
    "$kernel_file_sha256" vmlinuz
  fetch "$busybox_package" "$busybox_version" "$busybox_deb_sha256" "$busybox_file" \
    "$busybox_file_sha256" busybox
  rm -rf "$unpacked" "$pinned"
  mv "$pinned.new" "$pinned"
  # Copies under other pins are out of date.
  for old in "$cache/$target"-*; do [[ "$old" == "$pinned" ]] || rm -rf "$old"; done
fi

# --- What runs beside the tool: the feed generator and the TLS server -----------------------
libs=$(scripts/cross-libs.sh "$target" | tail -n 1)
[[ -f "$libs/.complete" ]] || die "scripts/cross-libs.sh $target gave no libraries"
rm -rf "$work"
mkdir -p "$work"
step "building the feed generator for $target"
"$libs/bin/c++" -std=c++2b -Os -s -static -I"$root" "$root/bench/make_feed.cpp" \
  -o "$work/make_feed"
# The same generator for this machine, for the native build's runs on the same documents.
g++ -std=c++23 -O2 -I"$root" "$root/bench/make_feed.cpp" -o "$work/make_feed-native"
tls_server=$libs/prefix/bin/tls-test-server
[[ -x "$tls_server" ]] || step "no $tls_server: the HTTPS cases are left out"

# The native build, for the outputs that must be the same.
if [[ ! -x "$native" ]]; then
  step "building $native"
  scripts/install-deps.sh
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build --target repowatch -j"${JOBS:-4}"
fi

# --- Certificates: a CA and a chain for 127.0.0.1 -------------------------------------------
tls=$work/tls
mkdir -p "$tls"
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 \
  -subj "/CN=repowatch system test CA" -keyout "$tls/ca.key" -out "$tls/ca.pem" 2>/dev/null
openssl req -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -subj "/CN=127.0.0.1" \
  -keyout "$tls/key.pem" -out "$tls/server.csr" 2>/dev/null
openssl x509 -req -in "$tls/server.csr" -CA "$tls/ca.pem" -CAkey "$tls/ca.key" \
  -CAcreateserial -days 2 -out "$tls/server.pem" \
  -extfile <(printf 'subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n') \
  2>/dev/null
cat "$tls/server.pem" "$tls/ca.pem" >"$tls/chain.pem"

# --- The initramfs --------------------------------------------------------------------------
tree=$work/initramfs
mkdir -p "$tree"/{bin,dev,proc,sys,tmp,etc/ssl,srv/tls,srv/www,var/spool/cron}
cp "$pinned/busybox" "$tree/bin/busybox"
cp "$tool" "$tree/bin/repowatch"
cp "$work/make_feed" "$tree/bin/make_feed"
[[ -x "$tls_server" ]] && mipsel-linux-gnu-strip -o "$tree/bin/tls-test-server" "$tls_server"
cp "$here/init.sh" "$tree/init"
cp -r "$here/stall" "$tree/srv/stall"
cp -r "$here/www/cgi-bin" "$tree/srv/www/cgi-bin"
for set in "$here"/feeds/*/; do
  name=$(basename "$set")
  mkdir -p "$tree/srv/www/$name/o/r"
  cp "$set"/* "$tree/srv/www/$name/o/r/"
done
# httpd sends FILE.gz, with Content-Encoding gzip, to a client that accepts gzip.
for f in "$tree"/srv/www/gzip/o/r/*; do gzip -9 -n -k "$f"; done
cp "$tls/ca.pem" "$tree/etc/ssl/cert.pem"
cp "$tls/chain.pem" "$tls/key.pem" "$tree/srv/tls/"
python3 "$here/judge.py" --memory-runs $([[ -x "$tls_server" ]] && echo https) \
  >"$tree/srv/memory-runs"
printf 'root:x:0:0:root:/root:/bin/sh\n' >"$tree/etc/passwd"
printf 'root:x:0:\n' >"$tree/etc/group"
printf '127.0.0.1 localhost\n' >"$tree/etc/hosts"
chmod 755 "$tree/init" "$tree"/bin/* "$tree"/srv/stall/* "$tree/srv/www/cgi-bin/feed"
(cd "$tree" && find . -print0 | LC_ALL=C sort -z |
   cpio --null --create --format=newc --owner=0:0 --quiet) | gzip -6 -n >"$work/initrd.gz"
step "initramfs: $(stat -c %s "$work/initrd.gz") bytes gzipped"

# --- Boot -----------------------------------------------------------------------------------
step "booting $kernel_package (at most $timeout s)"
boot_started=$SECONDS
status=0
# No network card and no graphics card (-nic none -vga none): the guest's only network is
# its loopback, its only terminal the serial console, and qemu needs none of their ROMs.
timeout --kill-after=10 "$timeout" qemu-system-mipsel -M malta -cpu 24Kc -m 64 -nographic \
  -no-reboot -nic none -vga none -kernel "$pinned/vmlinuz" -initrd "$work/initrd.gz" \
  -append "console=ttyS0 panic=1" </dev/null >"$work/console.log" 2>&1 || status=$?
boot_seconds=$((SECONDS - boot_started))
step "guest ended after $boot_seconds s (status $status); console: $work/console.log"
[[ $status -eq 124 || $status -eq 137 ]] && step "the boot took longer than $timeout s"

# --- Judgement ------------------------------------------------------------------------------
python3 "$here/judge.py" --console "$work/console.log" --native "$native" \
  --make-feed "$work/make_feed-native" --feeds "$here/feeds" --tls "$([[ -x "$tls_server" ]] && echo yes || echo no)" \
  --boot-seconds "$boot_seconds"
step "passed in $((SECONDS - started)) s"
