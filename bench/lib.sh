# Sourced by the benchmark scripts (after `root` is set to the checkout): what they share.
#
#   make_work            $work: a temporary folder, removed at exit together with the
#                        server in $server_pid
#   free_port            prints a loopback TCP port that is free now
#   wait_for_link LINK [CURL OPTION...]
#                        waits until LINK answers (10 s at most, then fails)
#   serve_docs DIR       a loopback HTTP server of DIR's files, FILE.gz served as FILE with
#                        Content-Encoding gzip (bench/serve_docs.py); sets $port and
#                        $server_pid and returns once it answers
#   build_baseline REV   the tool as it was at revision REV, in build-e2e-base/build
work=
server_pid=
port=

make_work() {
  work=$(mktemp -d)
  trap remove_work EXIT
}

remove_work() {
  [[ -n "$server_pid" ]] && kill "$server_pid" 2>/dev/null || true
  [[ -n "$work" ]] && rm -rf "$work"
}

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

wait_for_link() {
  local link=$1
  shift
  for _ in $(seq 100); do
    curl -s -o /dev/null "$@" "$link" && return 0
    sleep 0.1
  done
  echo "bench: no answer from $link" >&2
  return 1
}

serve_docs() {
  port=$(free_port)
  python3 "$root/bench/serve_docs.py" "$port" "$1" >/dev/null 2>&1 &
  server_pid=$!
  wait_for_link "http://127.0.0.1:$port/"
}

# The revision's sources are kept in build-e2e-base/src and unpacked again only for another
# revision. REPOWATCH_BASELINE_FLAGS adds cmake options to that build, e.g.
# -DREPOWATCH_HARDENING=OFF with REV=HEAD for the cost of the hardening alone.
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
