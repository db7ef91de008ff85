#!/usr/bin/env bash
# Installs, with apt-get, whatever the project needs and the machine lacks. Idempotent: when
# everything is there it only checks.
# Usage: scripts/install-deps.sh [--fuzz] [--package] [--bench] [--format] [PACKAGE...]
#   --fuzz      also the clang toolchain, runtime and symbolizer that the fuzz targets need
#   --package   also the checkers that package.sh and the package test run on the packages
#               (lintian, mandoc, hardening-check from devscripts); building them needs only
#               what the default set holds
#   --bench     also the tools the measurement scripts run (curl, valgrind for callgrind,
#               GNU time for peak memory)
#   --format    also clang-format 14, which scripts/check-format.sh runs
#   PACKAGE     also these Debian packages (what a build or test script needs beyond the set)
set -euo pipefail

packages=(build-essential cmake pkg-config libcurl4-openssl-dev libssl-dev zlib1g-dev libidn2-dev
  libgumbo-dev libcctz-dev libgtest-dev libbenchmark-dev libpugixml-dev python3 openssl
  ca-certificates tzdata dpkg-dev binutils groff-base)
for arg in "$@"; do
  case "$arg" in
    --fuzz) packages+=(clang-16 libclang-rt-16-dev llvm-16) ;;
    --package) packages+=(lintian mandoc devscripts) ;;
    --bench) packages+=(curl valgrind time) ;;
    --format) packages+=(clang-format-14) ;;
    -*) echo "usage: $0 [--fuzz] [--package] [--bench] [--format] [PACKAGE...]" >&2; exit 2 ;;
    *) packages+=("$arg") ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -eq 0 ]]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1; then
  sudo=(sudo)
else
  echo "Missing packages: ${missing[*]}" >&2
  echo "Run as root: apt-get update && apt-get install -y ${missing[*]}" >&2
  exit 1
fi
echo "Installing: ${missing[*]}" >&2
# Other scripts may be installing at the same time: wait for apt's lock.
lock=(-o DPkg::Lock::Timeout=600)
"${sudo[@]}" apt-get "${lock[@]}" update -qq >&2
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get "${lock[@]}" install -y -qq \
  --no-install-recommends "${missing[@]}" >&2
