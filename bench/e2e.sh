#!/usr/bin/env bash
# End-to-end timing: the stripped release build of the tool (`-r -n 1`) fetching generated
# GitHub-shaped feeds from a loopback HTTP server, beside `curl -s -o /dev/null` of the same
# link in the same run. Prints, per document: median wall time of both, the tool's
# throughput, the ratio to curl and the tool's peak resident size, then the targets.
# Usage: bench/e2e.sh [RUNS]   (RUNS per document, default 7; the first run is a warm-up)
# Builds in build-e2e (Release, installed stripped into build-e2e/install); documents and the
# server live in a temporary directory that is removed at the end.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
runs=${1:-7}

scripts/install-deps.sh
command -v curl >/dev/null 2>&1 || {
  echo "Installing: curl" >&2
  apt-get update -qq >&2 && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq curl >&2; }

cmake -S . -B build-e2e -DCMAKE_BUILD_TYPE=Release -DREPOWATCH_TESTS=OFF >/dev/null
cmake --build build-e2e --target repowatch -j"$(nproc)" >/dev/null
cmake --install build-e2e --strip --prefix build-e2e/install >/dev/null
bin=build-e2e/install/bin/repowatch

work=$(mktemp -d)
server_pid=
cleanup() {
  [[ -n "$server_pid" ]] && kill "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

g++ -std=c++23 -O2 -I. bench/make_feed.cpp -o "$work/make_feed"
# name kind bytes: each document is served as /NAME/releases.atom.
documents=(
  "atom-100k atom 100000"
  "atom-10m atom 10000000"
  "atom-50m atom 50000000"
  "rss-50m rss 50000000"
  "json-50m json 50000000"
)
mkdir -p "$work/docs"
for doc in "${documents[@]}"; do
  read -r name kind bytes <<<"$doc"
  mkdir -p "$work/docs/$name"
  "$work/make_feed" "$kind" "$bytes" >"$work/docs/$name/releases.atom"
done

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$work/docs" >/dev/null 2>&1 &
server_pid=$!
for _ in $(seq 100); do
  curl -s -o /dev/null "http://127.0.0.1:$port/" && break
  sleep 0.1
done

echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')"
echo "binary: $bin, $(stat -c %s "$bin") bytes stripped"
python3 - "$bin" "$port" "$work" "$runs" "${documents[@]}" <<'EOF'
import os, statistics, subprocess, sys, time

binary, port, work, runs = sys.argv[1], int(sys.argv[2]), sys.argv[3], int(sys.argv[4])
documents = [d.split() for d in sys.argv[5:]]

def timed(args):
    """Runs args once; returns (seconds, peak resident KiB, exit status, stdout)."""
    out_path = os.path.join(work, "stdout")
    with open(out_path, "wb") as out:
        start = time.monotonic()
        child = subprocess.Popen(args, stdout=out, stderr=subprocess.STDOUT,
                                 stdin=subprocess.DEVNULL)
        _, status, usage = os.wait4(child.pid, 0)
        seconds = time.monotonic() - start
    with open(out_path, "rb") as out:
        return seconds, usage.ru_maxrss, os.waitstatus_to_exitcode(status), out.read()

results = {}
print("%-10s %9s %10s %9s %10s %7s %9s %9s" % (
    "document", "MB", "tool ms", "MB/s", "curl ms", "ratio", "peak MB", "limit MB"))
for name, kind, size in documents:
    link = "http://127.0.0.1:%d/%s/releases.atom" % (port, name)
    size = os.path.getsize(os.path.join(work, "docs", name, "releases.atom"))
    out_dir = os.path.join(work, "out")
    os.makedirs(out_dir, exist_ok=True)
    tool, curl, peaks = [], [], []
    for i in range(runs + 1):
        t = timed([binary, "-u", link, "-r", "-n", "1", "-o", out_dir])
        c = timed(["curl", "-s", "-o", "/dev/null", link])
        if t[2] != 0 or "=== 发布版本信息 ===".encode() not in t[3]:
            sys.exit("%s: the tool did not report: %r" % (name, t[3][:400]))
        if i == 0:
            continue  # warm-up
        tool.append(t[0]); curl.append(c[0]); peaks.append(t[1])
    tool_s, curl_s = statistics.median(tool), statistics.median(curl)
    peak_mb = max(peaks) / 1024
    limit_mb = 2 * size / 1e6 + 16
    results[name] = (size, tool_s, curl_s, peak_mb, limit_mb)
    print("%-10s %9.2f %10.1f %9.0f %10.1f %7.2f %9.1f %9.1f" % (
        name, size / 1e6, tool_s * 1e3, size / 1e6 / tool_s, curl_s * 1e3, tool_s / curl_s,
        peak_mb, limit_mb))

print()
def check(label, ok, figure):
    print("%-4s %s: %s" % ("ok" if ok else "MISS", label, figure))
for name, kind, _ in documents:
    if name.endswith("50m"):
        size, tool_s, _, _, _ = results[name]
        want = 300 if kind == "json" else 250
        rate = size / 1e6 / tool_s
        check("%s throughput >= %d MB/s" % (name, want), rate >= want, "%.0f MB/s" % rate)
for name, (size, _, _, peak_mb, limit_mb) in results.items():
    check("%s peak memory <= 2 x size + 16 MB" % name, peak_mb <= limit_mb,
          "%.1f MB of %.1f MB" % (peak_mb, limit_mb))
_, tool_s, curl_s, _, _ = results["atom-100k"]
check("atom-100k within 1.3 x curl", tool_s <= 1.3 * curl_s,
      "%.1f ms against %.1f ms (%.2f x)" % (tool_s * 1e3, curl_s * 1e3, tool_s / curl_s))
EOF
