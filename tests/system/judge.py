"""Judges the report of the system test's guest (tests/system/init.sh) against the native
build: the outputs that must be the same are compared byte for byte with what build/repowatch
prints for the same documents from a loopback server on this machine; times, memory figures
and the zone cases against their bounds. Prints one line per check and the memory table;
exits 1 when any check fails.

Usage: judge.py --console LOG --native TOOL --make-feed GENERATOR --feeds DIR --tls yes|no
                [--boot-seconds N]
       judge.py --memory-runs [https]    the memory runs for the guest, NAME LINK a line
"""

import argparse
import base64
import difflib
import os
import re
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))

GUEST_HTTP = "http://127.0.0.1:8000"
GUEST_TLS = "https://127.0.0.1:8443"
FEED_SETS = ("atom", "rss", "json", "gzip")
STALL_LIMIT = 2
# A failure may come up to one second after the limit (the limits are checked about once a
# second while nothing arrives); starting and ending the processes on an emulated core adds
# some more.
TICK = 1.0
SLACK = 0.8
MB = 1000 * 1000

# Memory runs: (name, shape of bench/make_feed.cpp, size, bound on the peak in bytes). The
# shapes that fail early run at the sizes of the benchmarks; those read to their end at sizes
# an emulated core reads in seconds (qemu's 24Kc in system mode reads 7.8 million empty entries
# in three minutes, 1.15 million small dated entries in one; under its user mode, in 6 and
# 3 seconds).
HOSTILE = [
    ("nested-20m", "nested", 20000000, 32 * MB),
    ("json-items-2m", "json-empty-items", 2000000, 32 * MB),
    ("attributes-6m", "attributes", 6000000, 32 * MB),
    ("empty-entries-250k", "empty-entries", 250000, 32 * MB),
    ("small-dated-40k", "small-dated", 40000, 32 * MB),
    ("long-name-30mb", "long-name", 30000000, 32 * MB),
]
MEMORY_RUNS = [("atom-100k", "atom", 100000, 4 * MB), ("atom-10m", "atom", 10000000, 16 * MB)] + HOSTILE
# Over HTTPS: the TLS server of the guest sends its one page (TLS_SERVER_PAGE), whatever the
# request, so this run measures the exchange over TLS with the chain checked, not a feed.
HTTPS_RUN = ("https-page", None, 0, 4 * MB)
GUEST_HTTPS_FEED = "https://127.0.0.1:8444/o/r/releases.atom"


def guest_link(shape, size):
    """The link of a memory run's document in the guest."""
    if shape is None:
        return GUEST_HTTPS_FEED
    return "%s/cgi-bin/feed/%s/%d/releases.atom" % (GUEST_HTTP, shape, size)


class Report:
    """The RW- lines of the console: facts by case, files by (case, name)."""

    def __init__(self, text):
        self.lines = text.replace("\r", "").split("\n")
        self.facts = {}
        self.files = {}
        self.begun = self.done = False
        current = None
        for line in self.lines:
            line = line[line.find("RW-"):] if "RW-" in line else ""
            if line == "RW-BEGIN":
                self.begun = True
            elif line == "RW-DONE":
                self.done = True
            elif line.startswith("RW-FACT "):
                _, case, *pairs = line.split(" ")
                facts = self.facts.setdefault(case, {})
                for pair in pairs:
                    key, _, value = pair.partition("=")
                    facts[key] = value
            elif line.startswith("RW-FILE "):
                _, case, name = line.split(" ", 2)
                current = (case, name)
                self.files[current] = []
            elif line.startswith("RW-B64 ") and current:
                self.files[current].append(line[len("RW-B64 "):])
            elif line == "RW-END" and current:
                self.files[current] = base64.b64decode("".join(self.files[current]))
                current = None

    def fact(self, case, key, default=None):
        return self.facts.get(case, {}).get(key, default)

    def file(self, case, name):
        value = self.files.get((case, name))
        return value if isinstance(value, bytes) else None


class Judge:
    def __init__(self):
        self.failures = 0

    def check(self, ok, what, detail=""):
        print("%s %s%s" % ("ok  " if ok else "FAIL", what, (": " + detail) if detail and not ok else ""))
        if not ok:
            self.failures += 1
        return ok

    def same(self, guest, native, what):
        if guest == native:
            return self.check(True, what)
        if isinstance(guest, (bytes, type(None))) and isinstance(native, (bytes, type(None))):
            diff = difflib.unified_diff(
                (native or b"").decode("utf-8", "replace").splitlines(),
                (guest or b"(none)").decode("utf-8", "replace").splitlines(),
                "native", "guest", lineterm="", n=1)
            return self.check(False, what, "\n     ".join(list(diff)[:40]))
        return self.check(False, what, "guest %r, native %r" % (guest, native))


def native_run(args, env=None):
    """The native build with `args` plus a fresh -o folder: (console, stderr, reports)."""
    import harness
    folder = tempfile.mkdtemp(prefix="repowatch-system-")
    status, out, err = harness.run_tool(args + ["-o", folder], env=env, timeout=120)
    reports = {}
    for name in ("releases.atom", "commits.atom"):
        path = os.path.join(folder, name)
        if os.path.exists(path):
            with open(path, "rb") as f:
                reports[name] = f.read()
    return status, out, err, reports


def feed_server(feeds):
    """A loopback server with every feed set of `feeds` at /SET/o/r/, the gzip set sent with
    Content-Encoding gzip, as httpd sends them in the guest."""
    import harness
    server = harness.HttpServer(max_requests=200)
    for name in sorted(os.listdir(feeds)):
        for file in sorted(os.listdir(os.path.join(feeds, name))):
            with open(os.path.join(feeds, name, file), "rb") as f:
                data = f.read()
            path = "/%s/o/r/%s" % (name, file)
            if name == "gzip":
                server.route(path, harness.http_response(
                    headers=[("Content-Encoding", "gzip")], body=harness.gzip_bytes(data)))
            else:
                server.serve(path, data)
    return server


def judge_feeds(judge, report, server):
    judge.same(report.fact("gzip", "header"), "Content-Encoding:_gzip",
               "httpd sends the gzip set with Content-Encoding gzip")
    for name in FEED_SETS:
        case = "feed-" + name
        status, out, err, reports = native_run(["-u", server.url("/%s/o/r" % name), "-all", "-n", "3"])
        judge.check(report.fact(case, "status") == "0" and report.file(case, "stderr") == b"",
                    "%s: exit status 0, nothing on standard error" % case)
        judge.same(report.file(case, "console"), out, "%s: console as the native build's" % case)
        for file in ("releases.atom", "commits.atom"):
            judge.same(report.file(case, file), reports.get(file),
                       "%s: report file %s as the native build's" % (case, file))


def judge_zones(judge, report, server):
    cases = [
        # (case, TZ or None for /etc/TZ, feed set, release times expected)
        ("zone-cst-env", "CST-8", "zone-cst", ["2024-01-15 08:30:00"]),
        ("zone-edt-env", "EST5EDT,M3.2.0,M11.1.0", "zone-edt", ["2024-07-15 20:30:00", "2024-01-15 21:30:00"]),
        ("zone-cst-file", None, "zone-cst", ["2024-01-15 08:30:00"]),
    ]
    judge.check(report.fact("system", "zoneinfo") == "no" and report.fact("system", "localtime") == "no",
                "the guest has no zone database and no /etc/localtime")
    for case, tz, feed, times in cases:
        console = (report.file(case, "console") or b"").decode("utf-8", "replace")
        got = re.findall(r"^发布时间：(.*)$", console, re.M)
        judge.same(got, times, "%s: release times read in the local zone %s" % (case, tz or "of /etc/TZ"))
        if tz is not None:
            _, out, _, _ = native_run(["-u", server.url("/%s/o/r" % feed), "-r", "-n", "3"], env={"TZ": tz})
            judge.same(report.file(case, "console"), out, "%s: console as the native build's with TZ=%s" % (case, tz))


def judge_tls(judge, report, server_page):
    """The guest's TLS server answers every request with one fixed HTML page: reading it
    fails the feed detection, after a full exchange over TLS."""
    import harness
    for version, name in (("3", "TLS 1.2"), ("4", "TLS 1.3")):
        case = "tls-" + version
        with harness.HttpsServer() as server:
            server._context.minimum_version = server._context.maximum_version = (
                harness.ssl.TLSVersion.TLSv1_2 if version == "3" else harness.ssl.TLSVersion.TLSv1_3)
            server.route("/o/r/releases.atom", server_page)
            link = server.url("/o/r")
            _, out, _, _ = native_run(["-u", link, "-r"], env=server.trust_env())
        expected = out.replace(link.encode(), (GUEST_TLS + "/o/r").encode())
        judge.same(report.file(case, "console"), expected,
                   "%s: %s read, the chain checked against /etc/ssl/cert.pem" % (case, name))
        log = (report.file(case, "server-log") or b"").decode("utf-8", "replace")
        judge.check(report.fact(case, "server_status") == "0" and
                    re.search(r"^SSL version is %s$" % name.replace(" ", "v"), log, re.M) is not None,
                    "%s: the server saw a clean exchange in %s" % (case, name), log)
    console = (report.file("tls-wrong-name", "console") or b"").decode("utf-8", "replace")
    link = "https://localhost:8443/o/r/releases.atom"
    lines = console.split("\n")
    judge.check(len(lines) == 3 and lines[0].startswith('Get "%s": ' % link)
                and lines[1] == "解析发布版本时出错: %s %s" % (link, lines[0]) and lines[2] == "",
                "tls-wrong-name: a certificate for 127.0.0.1 alone is refused for localhost", console)


def judge_stall(judge, report, server):
    link = "http://127.0.0.1:8001/o/r/releases.atom"
    message = 'Get "%s": Operation too slow. Less than 1 bytes/sec transferred the last %d seconds' % (
        link, STALL_LIMIT)
    expected = "%s\n解析发布版本时出错: %s %s\n" % (message, link, message)
    for case in ("stall-before-status", "stall-header-line"):
        judge.same(report.file(case, "console"), expected.encode(), "%s: the stall text" % case)
        try:
            silent = float(report.fact(case, "end")) - float(report.fact(case, "sent"))
        except (TypeError, ValueError):
            silent = None
        judge.check(silent is not None and STALL_LIMIT - 0.05 <= silent < STALL_LIMIT + TICK + SLACK,
                    "%s: failed %s s after the last byte (bound [%g, %g))" % (
                        case, "%.2f" % silent if silent is not None else "?", STALL_LIMIT - 0.05,
                        STALL_LIMIT + TICK + SLACK))
    case = "stall-trickled-header"
    _, out, _, _ = native_run(["-u", server.url("/atom/o/r"), "-r", "-n", "3"])
    judge.same(report.file(case, "console"), out,
               "%s: bytes of an unfinished header line keep the request alive" % case)
    try:
        took = float(report.fact(case, "end")) - float(report.fact(case, "start"))
    except (TypeError, ValueError):
        took = 0.0
    judge.check(took > STALL_LIMIT, "%s: the run outlasted the stall limit (%.2f s)" % (case, took))


def judge_cron(judge, report, server):
    _, out, _, reports = native_run(["-u", server.url("/atom/o/r"), "-all", "-n", "3"])
    runs = [float(t) for t in (report.fact("cron", "runs") or "").split(",") if t]
    judge.check(len(runs) >= 2, "cron: crond ran the tool twice (%d runs)" % len(runs))
    if len(runs) >= 2:
        judge.check(50 <= runs[1] - runs[0] <= 70, "cron: a minute apart (%.1f s)" % (runs[1] - runs[0]))
    judge.same(report.fact("cron", "left"), "", "cron: nothing left running after the runs")
    for file in ("releases.atom", "commits.atom"):
        judge.same(report.file("cron", file), reports.get(file), "cron: report file %s as the native build's" % file)
    judge.same(report.file("cron", "last.log"), out, "cron: the console in last.log as the native build's")
    env = sorted(line.split("=", 1)[0] for line in
                 (report.file("cron", "env") or b"").decode("utf-8", "replace").splitlines() if "=" in line)
    judge.check("TZ" not in env and "SSL_CERT_FILE" not in env,
                "cron: the job's environment is cron's own (%s)" % " ".join(env))


def judge_memory(judge, report, runs, make_feed, https_page):
    """Each run: exit status 0, never killed, the peak within its bound, the console as the
    native build's on the same document (with the guest's link)."""
    import harness
    import subprocess
    rows = []
    for name, shape, size, bound in runs:
        case = "mem-" + name
        status = report.fact(case, "status")
        peak = report.fact(case, "peak")
        peak = int(peak) if peak and peak.isdigit() else None
        rss = report.fact(case, "rss_kb")
        console = report.file(case, "console")
        if shape is None:
            document = https_page
        else:
            document = subprocess.run([make_feed, shape, str(size)], check=True, capture_output=True).stdout
        with harness.HttpServer() as server:
            server.serve("/d/releases.atom", document)
            link = server.url("/d/releases.atom")
            _, out, _, _ = native_run(["-u", link, "-r", "-n", "1"])
            del document
        judge.check(status == "0" and report.fact(case, "oom_kill") == "0",
                    "%s: ran to its end, never killed (status %s)" % (case, status))
        judge.same(console, out.replace(link.encode(), guest_link(shape, size).encode()),
                   "%s: the console of the native build" % case)
        lines = [line for line in (console or b"").decode("utf-8", "replace").split("\n") if line]
        last = lines[-1] if lines else ""
        judge.check(peak is not None and peak <= bound,
                    "%s: peak %s within %d MB" % (case, "%.1f MB" % (peak / MB) if peak else "?", bound // MB))
        rows.append((name, peak, rss, report.fact(case, "seconds"), last))
    print("\nmemory in the guest (cgroup v2 memory.peak; maximum resident size from BusyBox time):")
    print("%-20s %10s %10s %8s  %s" % ("run", "peak", "max RSS", "seconds", "last line"))
    for name, peak, rss, seconds, last in rows:
        print("%-20s %10s %10s %8s  %s" % (
            name, "%.1f MB" % (peak / MB) if peak else "?",
            "%.1f MB" % (int(rss) * 1024 / MB) if rss and rss.isdigit() else "?", seconds or "?", last[:70]))


def main():
    if sys.argv[1:2] == ["--memory-runs"]:
        # The runs for the guest: NAME LINK lines, the HTTPS run first when asked for.
        runs = ([HTTPS_RUN] if sys.argv[2:] == ["https"] else []) + MEMORY_RUNS
        for name, shape, size, _ in runs:
            print(name, guest_link(shape, size))
        return 0
    parser = argparse.ArgumentParser()
    parser.add_argument("--console", required=True)
    parser.add_argument("--native", required=True)
    parser.add_argument("--make-feed", required=True)
    parser.add_argument("--feeds", required=True)
    parser.add_argument("--tls", choices=("yes", "no"), required=True)
    parser.add_argument("--boot-seconds", type=int)
    args = parser.parse_args()
    os.environ["REPOWATCH_BIN"] = args.native
    with open(args.console, "rb") as f:
        report = Report(f.read().decode("utf-8", "replace"))

    judge = Judge()
    if not judge.check(report.begun, "the guest started its cases"):
        print("\n".join(report.lines[-60:]))
        return 1
    judge.check(report.done, "the guest ran its cases to the end")
    system = report.facts.get("system", {})
    print("guest: kernel %s, %s, %s, %s kB of memory" % (
        system.get("kernel"), system.get("machine"), (system.get("cpu") or "").replace("_", " "),
        system.get("mem_kb")))
    with feed_server(args.feeds) as server:
        judge_feeds(judge, report, server)
        judge_zones(judge, report, server)
        judge_stall(judge, report, server)
        judge_cron(judge, report, server)
    runs = list(MEMORY_RUNS)
    if args.tls == "yes":
        judge_tls(judge, report, TLS_SERVER_PAGE)
        runs.insert(0, HTTPS_RUN)
    else:
        print("skip TLS: no TLS server for the target")
    judge_memory(judge, report, runs, args.make_feed, TLS_SERVER_PAGE)
    if args.boot_seconds is not None:
        print("boot, cases and power-off: %d s" % args.boot_seconds)
    if judge.failures:
        print("\n%d check(s) failed; the guest's console follows\n" % judge.failures)
        print("\n".join(line for line in report.lines if not line.startswith(("RW-B64",))))
        return 1
    return 0


# The page the guest's TLS server (the TLS library's example server, option -g) sends.
TLS_SERVER_PAGE = (
    b"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: 141\r\n\r\n"
    b"<html>\r\n<head>\r\n<title>Welcome to wolfSSL!</title>\r\n</head>\r\n<body>\r\n"
    b"<p>wolfSSL has successfully performed handshake!</p>\r\n</body>\r\n</html>\r\n")

if __name__ == "__main__":
    sys.exit(main())
