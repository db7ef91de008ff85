#!/usr/bin/env bash
# Start-up and small feeds: the static x86_64 file (./cross.sh x86_64) beside the dynamic
# release build and `curl -s -o /dev/null`, end to end on generated 30 KB and 100 KB Atom
# feeds from a loopback HTTP server, interleaved in one run. Prints the median wall time of
# each, the ratios, and the target (the static file within half of curl's time).
# Usage: bench/static.sh [RUNS]   (RUNS per document and program, default 31; one warm-up)
# Needs build-x86_64/repowatch; builds the dynamic tool in build-e2e (Release, stripped).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. bench/lib.sh
runs=${1:-31}

static_bin=build-x86_64/repowatch
[[ -x "$static_bin" ]] || { echo "bench/static.sh: run ./cross.sh x86_64 first" >&2; exit 1; }
scripts/install-deps.sh curl
cmake -S . -B build-e2e -DCMAKE_BUILD_TYPE=Release -DREPOWATCH_TESTS=OFF >/dev/null
cmake --build build-e2e --target repowatch -j4 >/dev/null
cmake --install build-e2e --strip --prefix build-e2e/install >/dev/null
dynamic_bin=build-e2e/install/bin/repowatch

make_work

g++ -std=c++23 -O2 -I. bench/make_feed.cpp -o "$work/make_feed"
for size in 30000 100000; do
  mkdir -p "$work/docs/atom-$size"
  "$work/make_feed" atom "$size" >"$work/docs/atom-$size/releases.atom"
done
serve_docs "$work/docs"

echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')"
echo "static:  $static_bin, $(stat -c %s "$static_bin") bytes"
echo "dynamic: $dynamic_bin, $(stat -c %s "$dynamic_bin") bytes, $(ldd "$dynamic_bin" | wc -l) shared objects"
echo "curl:    $(command -v curl), $(curl --version | head -n 1 | cut -d' ' -f1-2)"
python3 - "$static_bin" "$dynamic_bin" "$port" "$work" "$runs" <<'EOF'
import os, statistics, subprocess, sys, time

static_bin, dynamic_bin, port, work, runs = sys.argv[1:6]
port, runs = int(port), int(runs)

def timed(args):
    """Runs args once; returns (seconds, exit status, stdout)."""
    out_path = os.path.join(work, "stdout")
    with open(out_path, "wb") as out:
        start = time.monotonic()
        child = subprocess.Popen(args, stdout=out, stderr=subprocess.STDOUT,
                                 stdin=subprocess.DEVNULL)
        _, status, _ = os.wait4(child.pid, 0)
        seconds = time.monotonic() - start
    with open(out_path, "rb") as out:
        return seconds, os.waitstatus_to_exitcode(status), out.read()

out_dir = os.path.join(work, "out")
os.makedirs(out_dir, exist_ok=True)
heading = "=== 发布版本信息 ===".encode()
print()
print("%-12s %11s %11s %9s %13s %14s" % (
    "document", "static ms", "dynamic ms", "curl ms", "static/curl", "dynamic/curl"))
verdicts = []
for size in (30000, 100000):
    link = "http://127.0.0.1:%d/atom-%d/releases.atom" % (port, size)
    programs = {
        "static": [static_bin, "-u", link, "-r", "-n", "1", "-o", out_dir],
        "dynamic": [dynamic_bin, "-u", link, "-r", "-n", "1", "-o", out_dir],
        "curl": ["curl", "-s", "-o", "/dev/null", link],
    }
    times = {name: [] for name in programs}
    for i in range(runs + 1):
        for name, args in programs.items():
            seconds, status, out = timed(args)
            if name != "curl" and (status != 0 or heading not in out):
                sys.exit("%s: the %s tool did not report: %r" % (link, name, out[:400]))
            if i > 0:  # the first round warms the caches
                times[name].append(seconds)
    s, d, c = (statistics.median(times[n]) for n in ("static", "dynamic", "curl"))
    print("%-12s %11.2f %11.2f %9.2f %13.2f %14.2f" % (
        "atom %d KB" % (size // 1000), s * 1e3, d * 1e3, c * 1e3, s / c, d / c))
    verdicts.append(("atom %d KB: static within half of curl's time" % (size // 1000),
                     s <= 0.5 * c, "%.2f x" % (s / c)))

# Start-up alone: the help text, no network.
times = {"static": [], "dynamic": []}
for i in range(runs + 1):
    for name, binary in (("static", static_bin), ("dynamic", dynamic_bin)):
        seconds, _, _ = timed([binary, "-h"])
        if i > 0:
            times[name].append(seconds)
print("%-12s %11.2f %11.2f" % ("-h alone", statistics.median(times["static"]) * 1e3,
                               statistics.median(times["dynamic"]) * 1e3))
print()
for label, ok, figure in verdicts:
    print("%-4s %s: %s" % ("ok" if ok else "MISS", label, figure))
EOF
