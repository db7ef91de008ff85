# Sourced by the benchmark scripts. build_baseline REV builds the tool as it was at revision
# REV in build-e2e-base/build; the revision's sources are kept in build-e2e-base/src and
# unpacked again only for another revision. REPOWATCH_BASELINE_FLAGS adds cmake options to
# that build, e.g. -DREPOWATCH_HARDENING=OFF with REV=HEAD for the cost of the hardening alone.
build_baseline() {
  local commit
  commit=$(git rev-parse "$1^{commit}")
  if [[ "$(cat build-e2e-base/revision 2>/dev/null)" != "$commit" ]]; then
    rm -rf build-e2e-base
    mkdir -p build-e2e-base/src
    git archive "$commit" | tar -x -C build-e2e-base/src
    echo "$commit" >build-e2e-base/revision
  fi
  # Options once given stay in a cmake cache: other options start the build over.
  if [[ "$(cat build-e2e-base/flags 2>/dev/null)" != "${REPOWATCH_BASELINE_FLAGS:-}" ]]; then
    rm -rf build-e2e-base/build
    echo "${REPOWATCH_BASELINE_FLAGS:-}" >build-e2e-base/flags
  fi
  # shellcheck disable=SC2086 # the flags are words
  cmake -S build-e2e-base/src -B build-e2e-base/build -DCMAKE_BUILD_TYPE=Release -DREPOWATCH_TESTS=OFF \
    ${REPOWATCH_BASELINE_FLAGS:-} >/dev/null
  cmake --build build-e2e-base/build --target repowatch -j4 >/dev/null
}
