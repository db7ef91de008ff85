#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the unit tests and the black-box
# tests of the built tool, all through CTest. Then the same tests run once more on a build
# with AddressSanitizer and UndefinedBehaviorSanitizer (build-asan), where any sanitizer
# report ends the program that made it and so fails its test.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cd "$here"
# --package: the package test checks the .deb with lintian and hardening-check.
scripts/install-deps.sh --package
jobs=$(nproc)
# The benchmarks are built (not run) too, so that they keep compiling.
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DREPOWATCH_WERROR=ON -DREPOWATCH_BENCH=ON
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs" --timeout 600

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DREPOWATCH_SANITIZE=ON \
  -DREPOWATCH_BENCH=OFF
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1 \
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j"$jobs" --timeout 900
