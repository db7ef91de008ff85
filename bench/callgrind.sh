#!/usr/bin/env bash
# Instruction counts (callgrind), the figure that does not move between machines: the tool
# (`-r -n 1`, from a loopback HTTP server) and the pugixml load-and-walk peer on generated
# GitHub-shaped Atom, RSS and JSON Feed documents of 1 MB and 10 MB. Prints each count and
# the marginal instructions per input byte, (I(10 MB) - I(1 MB)) / (bytes(10 MB) - bytes(1 MB)),
# which leaves out start-up and the fixed costs of a fetch. With BASELINE_REV, the tool built
# from that git revision is counted too.
# Usage: bench/callgrind.sh [BASELINE_REV]   (builds in build-e2e and build-e2e-base, as
# bench/e2e.sh does)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. bench/lib.sh

scripts/install-deps.sh --bench
cmake -S . -B build-e2e -DCMAKE_BUILD_TYPE=Release -DREPOWATCH_TESTS=OFF -DREPOWATCH_BENCH=ON >/dev/null
cmake --build build-e2e --target repowatch pugixml_walk make_feed -j4 >/dev/null
bin=build-e2e/repowatch
baseline_rev=${1:-}
base_bin=
if [[ -n "$baseline_rev" ]]; then
  build_baseline "$baseline_rev"
  base_bin=build-e2e-base/build/repowatch
fi

make_work

for kind in atom rss json; do
  for mb in 1 10; do
    mkdir -p "$work/docs/$kind-$mb"
    build-e2e/bench/make_feed "$kind" "${mb}000000" >"$work/docs/$kind-$mb/releases.atom"
  done
done
serve_docs "$work/docs"

# Total instructions of one program run under callgrind.
instructions() {
  valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" "$@" >/dev/null 2>"$work/valgrind.log"
  grep -E '^(summary|totals):' "$work/callgrind.out" | head -n 1 | awk '{print $2}'
}

printf '%-6s %-8s %16s %16s %10s\n' kind program "Ir at 1 MB" "Ir at 10 MB" "Ir/byte"
for kind in atom rss json; do
  small="$work/docs/$kind-1/releases.atom"
  large="$work/docs/$kind-10/releases.atom"
  bytes=$(( $(stat -c %s "$large") - $(stat -c %s "$small") ))
  programs=(tool)
  [[ -n "$base_bin" ]] && programs+=(baseline)
  [[ $kind != json ]] && programs+=(pugixml)
  for program in "${programs[@]}"; do
    if [[ $program == tool || $program == baseline ]]; then
      binary=$bin
      [[ $program == baseline ]] && binary=$base_bin
      run() { instructions "$binary" -u "http://127.0.0.1:$port/$kind-$1/releases.atom" -r -n 1 -o "$work/out"; }
    else
      run() { instructions build-e2e/bench/pugixml_walk "$work/docs/$kind-$1/releases.atom"; }
    fi
    mkdir -p "$work/out"
    i1=$(run 1)
    i10=$(run 10)
    printf '%-6s %-8s %16s %16s %10s\n' "$kind" "$program" "$i1" "$i10" \
      "$(python3 -c "print('%.2f' % (($i10 - $i1) / $bytes))")"
  done
done
