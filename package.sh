#!/usr/bin/env bash
# Builds the installable packages of repowatch.
#
# Usage:
#   ./package.sh deb [--build DIR] [--out DIR] [--no-lint]
#       A Debian package of the native build: repowatch_<version>_<arch>.deb. Without
#       --build it configures and builds build-package/ (Release, no tests); with it, it
#       packages that build directory as it is. Depends is computed by dpkg-shlibdeps from
#       the shared libraries the tool actually links.
#   ./package.sh deb --static FILE [--arch ARCH] [--build DIR] [--out DIR] [--no-lint]
#       The same around a static executable FILE (no interpreter, no shared libraries), with
#       no Depends. ARCH is Debian's name; by default the debian column of
#       scripts/cross-targets.txt for the row whose ELF class, data and machine the file
#       has. The manual page comes from DIR, else from build-package/ (configured only).
#   ./package.sh ipk ARCH [FILE] [--out DIR]
#       An OpenWrt package around the static executable FILE for OpenWrt's architecture
#       ARCH, one of the openwrt column of scripts/cross-targets.txt (mipsel_24kc, ...); the
#       default FILE is the one `./cross.sh NAME` builds for that row, build-NAME/repowatch.
#       The .ipk is an ar archive of debian-binary, control.tar.gz and data.tar.gz
#       (./usr/bin/repowatch), every member owned by 0:0 with one fixed time, so that the
#       same file gives the same bytes.
#
# The packages go to --out (default dist/). The version is the project version in
# CMakeLists.txt. Times in the packages are SOURCE_DATE_EPOCH when it is set, else the time
# of the last commit (0 outside a git checkout). A deb is checked with lintian (errors fail
# the build) unless --no-lint is given.
#
# Environment: JOBS  parallel build jobs for build-package/ (default 4).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/scripts/cross-targets.sh"

# Package metadata, in one place for both formats.
name=repowatch
maintainer="repowatch maintainers <maintainers@users.noreply.c-seed-8eb1c41f.example>"
# No licence has been chosen for the project yet: the packages make no assertion.
license=NOASSERTION
summary="print the newest releases and commits of a GitHub repository"
description=" repowatch reads the release feed, the commit feed or both of a GitHub
 repository (Atom, RSS or JSON Feed, recognised by their content) and prints
 the newest entries as short text blocks with Chinese labels, on standard
 output and into one report file per feed. Made for unattended runs from cron."

work=""
die() { echo "package.sh: $*" >&2; exit 1; }
usage() { sed -n '3,/^# The packages go/{/^# The packages go/d;s/^# \{0,1\}//p;}' "$0" >&2; exit 2; }

version=$(sed -n 's/^project(repowatch VERSION \([0-9][0-9.]*\)[ )].*/\1/p' "$here/CMakeLists.txt")
[[ -n "$version" ]] || die "no project version found in CMakeLists.txt"

if [[ -z "${SOURCE_DATE_EPOCH:-}" ]]; then
  SOURCE_DATE_EPOCH=$(git -C "$here" log -1 --format=%ct 2>/dev/null || echo 0)
fi
[[ "$SOURCE_DATE_EPOCH" =~ ^[0-9]+$ ]] || die "SOURCE_DATE_EPOCH is not a number of seconds"
export SOURCE_DATE_EPOCH

# elf_field FILE FIELD: a field of the ELF header as readelf shows it ("Class", "Data",
# "Machine"), empty when FILE is no ELF file.
elf_field() {
  LC_ALL=C readelf -h "$1" 2>/dev/null | sed -n "s/^ *$2: *//p"
}

# is_static FILE: true when FILE loads no interpreter and needs no shared library.
is_static() {
  local headers dynamic
  headers=$(LC_ALL=C readelf -l "$1" 2>/dev/null || true)
  dynamic=$(LC_ALL=C readelf -d "$1" 2>/dev/null || true)
  [[ "$headers" != *INTERP* && "$dynamic" != *"(NEEDED)"* ]]
}

# check_static_elf FILE: fails unless FILE is a static ELF executable.
check_static_elf() {
  [[ -f "$1" ]] || die "$1: no such file"
  [[ -n "$(elf_field "$1" Class)" ]] || die "$1: not an ELF file"
  is_static "$1" || die "$1: not a static executable (it loads an interpreter or shared libraries)"
}

# elf_kind FILE: the file's ELF class, data encoding and machine as the target table writes
# them, e.g. "32/le/8" for little-endian 32-bit MIPS.
elf_kind() {
  local bytes class data machine
  bytes=($(od -An -tu1 -N20 "$1"))
  class=$(( bytes[4] == 2 ? 64 : 32 ))
  if [[ ${bytes[5]} -eq 2 ]]; then
    data=be machine=$(( bytes[18] * 256 + bytes[19] ))
  else
    data=le machine=$(( bytes[19] * 256 + bytes[18] ))
  fi
  echo "$class/$data/$machine"
}

# elf_description FILE: elf_kind with the machine's name, for messages.
elf_description() {
  echo "$(elf_kind "$1") ($(elf_field "$1" Machine))"
}

# tar_gz DIR OUT: a gzip-compressed tar of DIR's contents as ./..., sorted by name, owned by
# 0:0 (numbers only), every time SOURCE_DATE_EPOCH; gzip stores no name and no time.
tar_gz() {
  tar --format=gnu --sort=name --numeric-owner --owner=0 --group=0 \
      --mtime="@$SOURCE_DATE_EPOCH" -C "$1" -cf - . | gzip -9 -n > "$2"
}

# ar_archive OUT MEMBER...: an ar archive of the member files (names as given, without
# directories), in that order, each with owner 0:0, mode 100644 and time SOURCE_DATE_EPOCH:
# the layout dpkg writes.
ar_archive() {
  local out=$1 member size
  shift
  printf '!<arch>\n' > "$out"
  for member in "$@"; do
    size=$(stat -c %s "$member")
    printf '%-16s%-12s%-6s%-6s%-8s%-10s`\n' "$(basename "$member")" "$SOURCE_DATE_EPOCH" 0 0 100644 "$size" >> "$out"
    cat "$member" >> "$out"
    if (( size % 2 == 1 )); then printf '\n' >> "$out"; fi
  done
}

# --- deb -----------------------------------------------------------------------------------

# Configures (and, unless only the page is wanted, builds) build-package/.
prepare_build_dir() {
  local dir=$here/build-package
  cmake -S "$here" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DREPOWATCH_TESTS=OFF >/dev/null
  if [[ "$1" == build ]]; then
    cmake --build "$dir" -j"${JOBS:-4}" --target repowatch >&2
  fi
  echo "$dir"
}

build_deb() {
  local build="" static="" arch="" out=$here/dist lint=1
  while [[ $# -gt 0 ]]; do
    case "$1" in
      --build) [[ $# -ge 2 ]] || usage; build=$2; shift 2 ;;
      --static) [[ $# -ge 2 ]] || usage; static=$2; shift 2 ;;
      --arch) [[ $# -ge 2 ]] || usage; arch=$2; shift 2 ;;
      --out) [[ $# -ge 2 ]] || usage; out=$2; shift 2 ;;
      --no-lint) lint=0; shift ;;
      *) usage ;;
    esac
  done
  [[ -z "$arch" || -n "$static" ]] || die "--arch goes with --static (a native build has the machine's)"

  "$here/scripts/install-deps.sh" $([[ $lint -eq 1 ]] && echo --package)
  mkdir -p "$out"
  out=$(cd "$out" && pwd)

  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  # dpkg-shlibdeps wants a source tree whose debian/control names the package, with the
  # package's files in debian/<package>.
  mkdir -p "$work/debian"
  printf 'Source: %s\n\nPackage: %s\nArchitecture: any\n' "$name" "$name" > "$work/debian/control"
  local root=$work/debian/$name
  mkdir -p "$root/DEBIAN"

  if [[ -n "$static" ]]; then
    check_static_elf "$static"
    if [[ -z "$arch" ]]; then
      cross_target_where elf "$(elf_kind "$static")" ||
        die "$static: no Debian architecture known for $(elf_description "$static"); give --arch"
      arch=$debian_arch
    fi
    [[ -n "$build" ]] || build=$(prepare_build_dir configure)
    [[ -f "$build/$name.1" ]] || die "$build: no configured manual page $name.1"
    install -D -m 0755 "$static" "$root/usr/bin/$name"
    install -D -m 0644 "$build/$name.1" "$root/usr/share/man/man1/$name.1"
    # A static file is the point of this variant: it carries its libraries (libc, curl,
    # the TLS library, zlib, libidn2) inside, which lintian reports as errors.
    mkdir -p "$root/usr/share/lintian/overrides"
    cat > "$root/usr/share/lintian/overrides/$name" <<EOF
# One file without dependencies, for machines without Debian's libraries.
$name: statically-linked-binary [usr/bin/$name]
$name: embedded-library * [usr/bin/$name]
EOF
  else
    if [[ -z "$build" ]]; then
      build=$(prepare_build_dir build)
    fi
    [[ -f "$build/CMakeCache.txt" ]] || die "$build: not a configured build directory"
    DESTDIR=$root cmake --install "$build" --prefix /usr --strip >/dev/null
    arch=$(dpkg --print-architecture)
  fi

  # Debian's layout: the page compressed, a copyright file and the changelog of a native
  # package beside it.
  gzip -9 -n "$root/usr/share/man/man1/$name.1"
  local doc=$root/usr/share/doc/$name
  mkdir -p "$doc"
  cat > "$doc/copyright" <<EOF
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: $name
Comment: No licence has been chosen for repowatch yet. The tool links the
 libraries named in the package's Depends (or, in a static build, carries
 them); each keeps its own licence.

Files: *
Copyright: $(date -u -d "@$SOURCE_DATE_EPOCH" +%Y) ${maintainer%% <*}
License: $license
EOF
  cat > "$work/changelog" <<EOF
$name ($version) unstable; urgency=medium

  * Package of $name $version.

 -- $maintainer  $(LC_ALL=C date -u -R -d "@$SOURCE_DATE_EPOCH")
EOF
  gzip -9 -n -c "$work/changelog" > "$doc/changelog.gz"

  local depends=""
  if [[ -z "$static" ]]; then
    depends=$(cd "$work" && dpkg-shlibdeps -O "debian/$name/usr/bin/$name" | sed -n 's/^shlibs:Depends=//p')
    [[ -n "$depends" ]] || die "dpkg-shlibdeps found no shared library in the native build"
  fi

  find "$root" -type d -exec chmod 0755 {} +
  find "$root" -type f -exec chmod 0644 {} +
  chmod 0755 "$root/usr/bin/$name"
  (cd "$root" && find usr -type f | LC_ALL=C sort | xargs md5sum) > "$root/DEBIAN/md5sums"
  chmod 0644 "$root/DEBIAN/md5sums"

  # Installed-Size as dpkg-gencontrol counts it: KiB per file, rounded up, plus one per
  # directory.
  local size
  size=$(cd "$root" && find usr \( -type f -printf '%s\n' \) -o \( -type d -printf '1024\n' \) |
         awk '{ s += int(($1 + 1023) / 1024) } END { print s }')

  {
    echo "Package: $name"
    echo "Version: $version"
    echo "Architecture: $arch"
    echo "Maintainer: $maintainer"
    echo "Installed-Size: $size"
    [[ -z "$depends" ]] || echo "Depends: $depends"
    echo "Recommends: ca-certificates"
    echo "Section: net"
    echo "Priority: optional"
    echo "Description: $summary"
    echo "$description"
  } > "$root/DEBIAN/control"
  chmod 0644 "$root/DEBIAN/control"

  local deb=$out/${name}_${version}_${arch}.deb
  dpkg-deb --root-owner-group -Zxz --build "$root" "$deb" >/dev/null
  if [[ $lint -eq 1 ]]; then
    # Warnings and notes are shown; only errors fail. The static variant overrides the
    # two errors it is made for (above).
    local as_root=()
    [[ $(id -u) -ne 0 ]] || as_root=(--allow-root)
    lintian "${as_root[@]}" --fail-on error "$deb" >&2 ||
      die "lintian reports errors in $deb"
  fi
  echo "$deb"
}

# --- ipk -----------------------------------------------------------------------------------

build_ipk() {
  [[ $# -ge 1 ]] || usage
  local arch=$1 file="" out=$here/dist
  shift
  while [[ $# -gt 0 ]]; do
    case "$1" in
      --out) [[ $# -ge 2 ]] || usage; out=$2; shift 2 ;;
      -*) usage ;;
      *) [[ -z "$file" ]] || usage; file=$1; shift ;;
    esac
  done

  # OpenWrt's architecture -> the cross build's directory and the ELF kind it needs.
  if ! cross_target_where openwrt "$arch"; then
    local known=() each
    for each in "${cross_targets[@]}"; do cross_target "$each"; known+=("$openwrt_arch"); done
    die "unknown architecture \"$arch\" ($(IFS=,; echo "${known[*]}" | sed 's/,/, /g'))"
  fi
  [[ -n "$file" ]] || file=$here/build-$target_name/$name
  check_static_elf "$file"
  [[ "$(elf_kind "$file")" == "$elf_signature" ]] ||
    die "$file: built for $(elf_description "$file"), not for $arch ($elf_signature)"

  mkdir -p "$out"
  out=$(cd "$out" && pwd)
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  mkdir -p "$work/data/usr/bin" "$work/control"
  install -m 0755 "$file" "$work/data/usr/bin/$name"
  chmod 0755 "$work/data" "$work/data/usr" "$work/data/usr/bin"

  # opkg counts Installed-Size in bytes.
  {
    echo "Package: $name"
    echo "Version: $version"
    echo "Depends: ca-bundle"
    echo "License: $license"
    echo "Architecture: $arch"
    echo "Installed-Size: $(stat -c %s "$file")"
    echo "Maintainer: $maintainer"
    echo "Description: $summary"
    echo "$description"
  } > "$work/control/control"
  chmod 0755 "$work/control"
  chmod 0644 "$work/control/control"

  echo "2.0" > "$work/debian-binary"
  tar_gz "$work/control" "$work/control.tar.gz"
  tar_gz "$work/data" "$work/data.tar.gz"
  local ipk=$out/${name}_${version}_${arch}.ipk
  ar_archive "$ipk.tmp" "$work/debian-binary" "$work/control.tar.gz" "$work/data.tar.gz"
  mv "$ipk.tmp" "$ipk"
  echo "$ipk"
}

[[ $# -ge 1 ]] || usage
command=$1
shift
case "$command" in
  deb) build_deb "$@" ;;
  ipk) build_ipk "$@" ;;
  *) usage ;;
esac
