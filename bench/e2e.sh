#!/usr/bin/env bash
# End-to-end measurements, side by side in one run. The stripped release build of the tool
# (`-r -n 1`) fetches generated documents from a loopback HTTP server; beside it run, on the
# same documents: `curl -s -o /dev/null` of the same link, the pugixml load-and-walk peer
# (bench/pugixml_walk.cpp) on the Atom and RSS files, Python's json.load on the JSON Feed
# file, and, when a baseline revision is given, the tool built from that revision.
# Prints median wall times and peak resident sizes (GNU time's of each child), then the
# hostile shapes (one run each: peak resident size, time, exit status, the last line the
# tool printed), then the targets.
# Usage: bench/e2e.sh [RUNS] [BASELINE_REV]
#   RUNS          runs per document, default 7; the first is a warm-up
#   BASELINE_REV  a git revision to build and time beside the tool (e.g. main~5)
# Builds in build-e2e (Release, installed stripped into build-e2e/install) and, for a
# baseline, build-e2e-base (its sources, build and install); documents and the server live
# in a temporary directory.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. bench/lib.sh
runs=${1:-7}
baseline_rev=${2:-}

scripts/install-deps.sh --bench

cmake -S . -B build-e2e -DCMAKE_BUILD_TYPE=Release -DREPOWATCH_TESTS=OFF -DREPOWATCH_BENCH=ON >/dev/null
cmake --build build-e2e --target repowatch pugixml_walk make_feed -j4 >/dev/null
cmake --install build-e2e --strip --prefix build-e2e/install >/dev/null
bin=build-e2e/install/bin/repowatch

make_work

base_bin=
if [[ -n "$baseline_rev" ]]; then
  build_baseline "$baseline_rev"
  cmake --install build-e2e-base/build --strip --prefix build-e2e-base/install >/dev/null
  base_bin=build-e2e-base/install/bin/repowatch
fi

make_feed=build-e2e/bench/make_feed
# name shape size: each document is served as /NAME/releases.atom.
documents=(
  "atom-100k atom 100000"
  "atom-50m atom 50000000"
  "rss-50m rss 50000000"
  "json-50m json 50000000"
  "atom-50m-gzip atom-gzip 50000000"
)
hostile=(
  "nested-20m nested 20000000"
  "json-items-20m json-empty-items 20000000"
  "attributes-6m attributes 6000000"
  "empty-entries-7.8m empty-entries 7800000"
  "small-dated-1.15m small-dated 1150000"
  "text-node-60mb text-node 60000000"
  "long-name-30mb long-name 30000000"
)
mkdir -p "$work/docs"
for doc in "${documents[@]}" "${hostile[@]}"; do
  read -r name shape size <<<"$doc"
  mkdir -p "$work/docs/$name"
  if [[ $shape == *-gzip ]]; then
    # Served with Content-Encoding gzip (serve_docs).
    "$make_feed" "${shape%-gzip}" "$size" | gzip -6 >"$work/docs/$name/releases.atom.gz"
  else
    "$make_feed" "$shape" "$size" >"$work/docs/$name/releases.atom"
  fi
done

serve_docs "$work/docs"

echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')"
echo "binary: $bin, $(stat -c %s "$bin") bytes stripped${base_bin:+; baseline $baseline_rev: $base_bin}"
python3 - "$bin" "$port" "$work" "$runs" "$base_bin" build-e2e/bench/pugixml_walk \
  "${#documents[@]}" "${documents[@]}" "${hostile[@]}" <<'EOF'
import os, statistics, subprocess, sys, time

binary, port, work, runs, base_bin, pugixml = sys.argv[1:7]
port, runs = int(port), int(runs)
count = int(sys.argv[7])
documents = [d.split() for d in sys.argv[8:8 + count]]
hostile = [d.split() for d in sys.argv[8 + count:]]

def timed(args):
    """Runs args once; returns (seconds, peak resident MB, exit status, output). The peak is
    what GNU time reports for its child: the rusage of a child forked from this Python
    process would include the Python process's own size."""
    out_path = os.path.join(work, "stdout")
    peak_path = os.path.join(work, "peak")
    with open(out_path, "wb") as out:
        start = time.monotonic()
        child = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", peak_path] + args,
                               stdout=out, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        seconds = time.monotonic() - start
    with open(peak_path) as peak:
        kib = int(peak.read().split()[-1])
    with open(out_path, "rb") as out:
        return seconds, kib / 1024, child.returncode, out.read()

def link(name):
    return "http://127.0.0.1:%d/%s/releases.atom" % (port, name)

def path(name):
    return os.path.join(work, "docs", name, "releases.atom")

out_dir = os.path.join(work, "out")
os.makedirs(out_dir, exist_ok=True)

def tool(binary_path, name):
    return [binary_path, "-u", link(name), "-r", "-n", "1", "-o", out_dir]

peers = {
    "tool": lambda name, kind: tool(binary, name),
    "baseline": (lambda name, kind: tool(base_bin, name)) if base_bin else None,
    "curl": lambda name, kind: ["curl", "-s", "-o", "/dev/null", link(name)],
    "pugixml": lambda name, kind: [pugixml, path(name)] if kind in ("atom", "rss") else None,
    "json.load": lambda name, kind: ([sys.executable, "-c",
                                      "import json, sys; json.load(open(sys.argv[1], 'rb'))", path(name)]
                                     if kind == "json" else None),
}

results = {}
print()
print("%-10s %7s  %-10s %10s %8s %9s" % ("document", "MB", "program", "median ms", "MB/s", "peak MB"))
for name, kind, _ in documents:
    size = os.path.getsize(path(name) if os.path.exists(path(name)) else path(name) + ".gz")
    programs = {p: make for p, make in peers.items() if make is not None and make(name, kind) is not None}
    times = {p: [] for p in programs}
    peaks = {p: [] for p in programs}
    for i in range(runs + 1):
        for p, make in programs.items():
            t = timed(make(name, kind))
            if t[2] != 0:
                sys.exit("%s: %s failed: %r" % (name, p, t[3][:400]))
            if p in ("tool", "baseline") and "=== 发布版本信息 ===".encode() not in t[3]:
                sys.exit("%s: %s did not report: %r" % (name, p, t[3][:400]))
            if i > 0:  # the first round is a warm-up
                times[p].append(t[0]); peaks[p].append(t[1])
    results[name] = {}
    for p in programs:
        median = statistics.median(times[p])
        results[name][p] = (median, max(peaks[p]))
        print("%-10s %7.2f  %-10s %10.1f %8.0f %9.1f" % (
            name, size / 1e6, p, median * 1e3, size / 1e6 / median, max(peaks[p])))

print()
print("hostile shapes (tool -r -n 1, one run each)")
print("%-20s %7s %9s %8s %5s  %s" % ("document", "MB", "peak MB", "ms", "exit", "last line printed"))
hostile_results = {}
for name, shape, _ in hostile:
    size = os.path.getsize(path(name))
    seconds, peak, status, out = timed(tool(binary, name))
    lines = out.decode("utf-8", "replace").strip().splitlines()
    last = lines[-1] if lines else ""
    hostile_results[name] = (size, peak)
    print("%-20s %7.2f %9.1f %8.0f %5d  %s" % (name, size / 1e6, peak, seconds * 1e3, status, last[:90]))

print()
def check(label, ok, figure):
    print("%-4s %s: %s" % ("ok" if ok else "MISS", label, figure))
for name, kind, _ in documents:
    r = results[name]
    if name.endswith("50m-gzip"):
        check("%s peak memory <= 24 MB" % name, r["tool"][1] <= 24, "%.1f MB" % r["tool"][1])
    if not name.endswith("50m"):
        continue
    if "pugixml" in r:
        check("%s tool time <= pugixml load-and-walk" % name, r["tool"][0] <= r["pugixml"][0],
              "%.1f ms against %.1f ms" % (r["tool"][0] * 1e3, r["pugixml"][0] * 1e3))
    if "json.load" in r:
        check("%s tool time <= 0.5 x json.load" % name, r["tool"][0] <= 0.5 * r["json.load"][0],
              "%.1f ms against %.1f ms" % (r["tool"][0] * 1e3, r["json.load"][0] * 1e3))
    check("%s peak memory <= 24 MB" % name, r["tool"][1] <= 24, "%.1f MB" % r["tool"][1])
for name, (size, peak) in hostile_results.items():
    limit = 2 * size / 1e6 + 32 if name.startswith("text-node") else 32
    check("%s peak memory <= %.0f MB" % (name, limit), peak <= limit, "%.1f MB" % peak)
r = results["atom-100k"]
if "baseline" in r:
    check("atom-100k no slower than the baseline", r["tool"][0] <= r["baseline"][0] * 1.05,
          "%.1f ms against %.1f ms" % (r["tool"][0] * 1e3, r["baseline"][0] * 1e3))
EOF
