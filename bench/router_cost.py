#!/usr/bin/env python3
"""The measuring half of bench/router-cost.sh, which prepares what this needs.

  router_cost.py table --bin FILE --qemu QEMU --plugin SO --curl-root DIR --make-feed EXE
                       --certs DIR --work DIR [--jobs N] [--save DIR] [--only REGEX]
      serves generated feeds on 127.0.0.1 (HTTP, and HTTPS over TLS 1.2 and 1.3 with an
      ECDSA P-256 and an RSA-2048 chain), runs every case of make_cases with the mipsel
      file and with Debian's curl under the counting plugin, prints the table, the
      instructions per byte of Atom from 1 to 10 MB, the cipher suites chosen, the targets
      and the split by library of the largest run of the file (leaving out those two).
  router_cost.py split --bin FILE --blocks COUNTS
      the split by library of one run from the plugin's per-block counts (blocks=on).

The split maps each executed instruction to the function of the unstripped file
(FILE.unstripped) that holds it, and each function to the archive that defines it: the
project's own objects (the build folder's CMakeFiles) are "repowatch", the archives of the
cross-libs prefix (named in the build folder's .cross-libs) their library, the runtime
archives Zig built for the target musl, libc++ and compiler-rt.
"""

import argparse
import bisect
import collections
import concurrent.futures
import functools
import glob
import http.server
import os
import re
import shutil
import ssl
import subprocess
import sys
import threading

import serve_docs  # bench/serve_docs.py: the static server of every benchmark

RELEASES_HEADING = "=== 发布版本信息 ==="
COMMITS_HEADING = "=== 提交记录信息 ==="

# Targets of the router build (mipsel, stripped file; instructions of whole runs).
SIZE_TARGET = 2_200_000
BUNDLE_TARGET = 40_000_000
ONE_ROOT_TARGET = 35_000_000
# Over HTTP no more than the OpenSSL file of before (commit c07d768), measured with this
# script; reads over loopback vary by up to about 1 % with the timing of the arrivals.
HTTP_BEFORE = {"HTTP 30 KB": 2_918_912, "HTTP 30 KB gzip": 3_405_935,
               "HTTP 100 KB": 4_553_560, "HTTP 100 KB gzip": 6_138_925}
HTTP_SLACK = 1.01

RUN_TIMEOUT = 600  # seconds for one emulated run; the largest takes about 10
MIPS_INSN = 4  # bytes per instruction: no MIPS16 or microMIPS code in the file


# --- Certificates ---------------------------------------------------------------------------

# Raise when the recipe below changes: cached certificates of another recipe are made again.
CERT_RECIPE = "1"
CHAINS = {
    "ECDSA P-256": ("ecdsa", ["-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-256"]),
    "RSA-2048": ("rsa", ["-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:2048"]),
}
EXTENSIONS = """\
[root]
basicConstraints = critical, CA:TRUE
keyUsage = critical, keyCertSign, cRLSign
subjectKeyIdentifier = hash
[intermediate]
basicConstraints = critical, CA:TRUE, pathlen:0
keyUsage = critical, keyCertSign, cRLSign
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid:always
[leaf]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature, keyEncipherment
extendedKeyUsage = serverAuth
subjectAltName = IP:127.0.0.1
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid:always
"""


def openssl(*args):
    subprocess.run(["openssl", *args], check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.PIPE)


def make_certs(folder):
    """Root, intermediate and leaf (IP 127.0.0.1) for each chain, kept in folder while they
    stay valid for a month, so that every run verifies the same certificates."""
    stamp = os.path.join(folder, ".complete")
    if os.path.exists(stamp) and open(stamp).read() == CERT_RECIPE:
        fresh = all(subprocess.run(
            ["openssl", "x509", "-checkend", str(30 * 86400), "-noout", "-in",
             os.path.join(folder, prefix + "-" + part + ".pem")],
            stdout=subprocess.DEVNULL).returncode == 0
            for prefix, _ in CHAINS.values() for part in ("root", "intermediate", "leaf"))
        if fresh:
            return
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    ext = os.path.join(folder, "extensions.cnf")
    with open(ext, "w") as f:
        f.write(EXTENSIONS)
    for label, (prefix, keygen) in CHAINS.items():
        p = lambda part, suffix: os.path.join(folder, "%s-%s.%s" % (prefix, part, suffix))
        issuer = None
        for serial, part in enumerate(("root", "intermediate", "leaf"), start=1):
            openssl("genpkey", *keygen, "-out", p(part, "key"))
            subject = "/O=repowatch bench/CN=%s" % (
                "127.0.0.1" if part == "leaf" else "%s %s" % (label, part))
            openssl("req", "-new", "-key", p(part, "key"), "-subj", subject, "-out",
                    p(part, "csr"))
            sign = (["-signkey", p(part, "key")] if issuer is None else
                    ["-CA", p(issuer, "pem"), "-CAkey", p(issuer, "key")])
            openssl("x509", "-req", "-in", p(part, "csr"), *sign, "-set_serial", str(serial),
                    "-days", "3650", "-sha256", "-extfile", ext, "-extensions", part,
                    "-out", p(part, "pem"))
            issuer = part
        with open(p("chain", "pem"), "w") as chain:
            chain.write(open(p("leaf", "pem")).read() + open(p("intermediate", "pem")).read())
    with open(stamp, "w") as f:
        f.write(CERT_RECIPE)


# --- Servers --------------------------------------------------------------------------------

class TlsServer(http.server.ThreadingHTTPServer):
    """The handshake runs in the connection's own thread, so a slow emulated client holds
    up no other. Each handshake's cipher suite is noted under the client named in
    `client` when it was made."""
    context = None
    label = None
    client = ["repowatch"]  # shared by every server; set between the two rounds of runs
    suites = collections.defaultdict(collections.Counter)  # (client, label) -> suites
    suites_lock = threading.Lock()

    def finish_request(self, request, client_address):
        try:
            request = self.context.wrap_socket(request, server_side=True)
        except (ssl.SSLError, OSError):
            return
        with self.suites_lock:
            self.suites[(self.client[0], self.label)][request.cipher()[0]] += 1
        super().finish_request(request, client_address)

    def handle_error(self, request, client_address):
        pass


def tls_context(certs, prefix, version, group=None):
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.minimum_version = context.maximum_version = version
    context.load_cert_chain(os.path.join(certs, prefix + "-chain.pem"),
                            os.path.join(certs, prefix + "-leaf.key"))
    if group is not None:
        # The one key-exchange group the server takes (a client offering another first
        # is asked again for this one).
        context.set_ecdh_curve(group)
    # The client's order of cipher suites decides, as it would with most servers.
    context.options &= ~ssl.OP_CIPHER_SERVER_PREFERENCE
    return context


# Key-exchange groups of the TLS 1.3 ECDSA servers limited to one: label -> OpenSSL name.
GROUPS = {"X25519": "X25519", "P-256": "prime256v1"}


def start_servers(docs, certs):
    """Returns {(scheme, version, chain, group): port}; the servers run in daemon threads."""
    handler = functools.partial(serve_docs.Handler, directory=docs)
    ports = {}
    servers = [(("http", None, None, None),
                http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler))]
    tls = [(v, c, None) for v in ("TLS 1.2", "TLS 1.3") for c in CHAINS]
    tls += [("TLS 1.3", "ECDSA P-256", g) for g in GROUPS]
    versions = {"TLS 1.2": ssl.TLSVersion.TLSv1_2, "TLS 1.3": ssl.TLSVersion.TLSv1_3}
    for version, chain, group in tls:
        server = TlsServer(("127.0.0.1", 0), handler)
        server.context = tls_context(certs, CHAINS[chain][0], versions[version],
                                     GROUPS.get(group))
        server.label = "%s %s%s" % (version, chain, ", %s only" % group if group else "")
        servers.append((("https", version, chain, group), server))
    for key, server in servers:
        server.daemon_threads = True
        threading.Thread(target=server.serve_forever, daemon=True).start()
        ports[key] = server.server_address[1]
    return ports


# --- Cases ----------------------------------------------------------------------------------

Case = collections.namedtuple("Case", "name tool curl env headings")


def curl_env(env):
    """The same roots for curl 7.88, whose command line reads SSL_CERT_FILE only while
    SSL_CERT_DIR is unset (and then keeps its built-in folder, /etc/ssl/certs, which it
    only looks up by hash): with both set it would drop the file."""
    if "SSL_CERT_FILE" in env:
        return {k: v for k, v in env.items() if k != "SSL_CERT_DIR"}
    return env


# The two plain Atom feeds whose difference gives the instructions per input byte, as in
# bench/callgrind.sh: (I(10 MB) - I(1 MB)) / (bytes(10 MB) - bytes(1 MB)). The fixed cost of
# a run (start-up, connection, the heading) falls out.
PER_BYTE = (("atom-1m", "HTTP 1 MB", 1_000_000), ("atom-10m", "HTTP 10 MB", 10_000_000))


def make_documents(make_feed, docs):
    """Atom feeds of 30 KB and 100 KB, plain and gzip, each as releases.atom and as
    commits.atom (for -all); and those of PER_BYTE, plain, as releases.atom. Returns
    {document: bytes} of the PER_BYTE ones."""
    for size in (30_000, 100_000):
        body = subprocess.run([make_feed, "atom", str(size)], check=True,
                              stdout=subprocess.PIPE).stdout
        plain = os.path.join(docs, "atom-%dk" % (size // 1000))
        packed = plain + "-gzip"
        os.makedirs(plain)
        os.makedirs(packed)
        for name in ("releases.atom", "commits.atom"):
            with open(os.path.join(plain, name), "wb") as f:
                f.write(body)
            with open(os.path.join(packed, name + ".gz"), "wb") as f:
                f.write(subprocess.run(["gzip", "-6", "-n"], input=body, check=True,
                                       stdout=subprocess.PIPE).stdout)
    sizes = {}
    for doc, _, size in PER_BYTE:
        folder = os.path.join(docs, doc)
        os.makedirs(folder)
        with open(os.path.join(folder, "releases.atom"), "wb") as f:
            subprocess.run([make_feed, "atom", str(size)], check=True, stdout=f)
        sizes[doc] = os.path.getsize(os.path.join(folder, "releases.atom"))
    return sizes


def make_cases(ports, certs, work):
    empty = os.path.join(work, "empty-folder")
    os.makedirs(empty, exist_ok=True)
    folders = []

    def out():
        """A folder of its own for each case's report files, since cases run at once."""
        folders.append(os.path.join(work, "reports", str(len(folders))))
        os.makedirs(folders[-1])
        return folders[-1]
    bundle_src = "/etc/ssl/certs/ca-certificates.crt"
    machine_bundle = open(bundle_src).read()
    cases = [Case("-h", ["-h"], ["-h"], {}, [])]

    def http_link(doc):
        return "http://127.0.0.1:%d/%s/releases.atom" % (ports[("http", None, None, None)], doc)

    for doc, label in (("atom-30k", "30 KB"), ("atom-30k-gzip", "30 KB gzip"),
                       ("atom-100k", "100 KB"), ("atom-100k-gzip", "100 KB gzip")):
        link = http_link(doc)
        cases.append(Case("HTTP %s" % label, ["-u", link, "-r", "-n", "1", "-o", out()],
                          ["-s", "-o", "/dev/null", link], {}, [RELEASES_HEADING]))
    for doc, name, _ in PER_BYTE:
        link = http_link(doc)
        cases.append(Case(name, ["-u", link, "-r", "-n", "1", "-o", out()],
                          ["-s", "-o", "/dev/null", link], {}, [RELEASES_HEADING]))

    trusts = {}
    for chain, (prefix, _) in CHAINS.items():
        root = os.path.join(certs, prefix + "-root.pem")
        bundle = os.path.join(work, prefix + "-bundle.pem")
        with open(bundle, "w") as f:
            f.write(machine_bundle.rstrip("\n") + "\n" + open(root).read())
        trusts[chain] = {
            "one root": {"SSL_CERT_FILE": root, "SSL_CERT_DIR": empty},
            "bundle": {"SSL_CERT_FILE": bundle},
        }
    for version in ("TLS 1.2", "TLS 1.3"):
        for chain in CHAINS:
            link = "https://127.0.0.1:%d/atom-30k-gzip/releases.atom" % ports[
                ("https", version, chain, None)]
            for trust, env in trusts[chain].items():
                cases.append(Case("HTTPS %s %s, %s" % (version, chain, trust),
                                  ["-u", link, "-r", "-n", "1", "-o", out()],
                                  ["-s", "-o", "/dev/null", link], env, [RELEASES_HEADING]))
    chain = "ECDSA P-256"
    # What each key-exchange group costs: servers that take only that one.
    for group in GROUPS:
        link = "https://127.0.0.1:%d/atom-30k-gzip/releases.atom" % ports[
            ("https", "TLS 1.3", chain, group)]
        cases.append(Case("HTTPS TLS 1.3 %s, one root, %s only" % (chain, group),
                          ["-u", link, "-r", "-n", "1", "-o", out()],
                          ["-s", "-o", "/dev/null", link], trusts[chain]["one root"],
                          [RELEASES_HEADING]))
    link = "https://127.0.0.1:%d/atom-30k-gzip/releases.atom" % ports[
        ("https", "TLS 1.3", chain, None)]
    commits = link.replace("releases.atom", "commits.atom")
    for trust, env in trusts[chain].items():
        cases.append(Case("-all HTTPS TLS 1.3 %s, %s" % (chain, trust),
                          ["-u", link, "-all", "-n", "1", "-o", out()],
                          ["-s", "-o", "/dev/null", link, "-o", "/dev/null", commits], env,
                          [RELEASES_HEADING, COMMITS_HEADING]))
    root_count = machine_bundle.count("-----BEGIN CERTIFICATE-----")
    return cases, root_count


def counted(command, env, counts):
    """Runs command under the plugin (its options already name counts); returns
    (instructions, exit status, output)."""
    try:
        result = subprocess.run(command, env=env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                timeout=RUN_TIMEOUT)
        status, output = result.returncode, result.stdout
    except subprocess.TimeoutExpired as timeout:
        status, output = "none (killed after %d s)" % RUN_TIMEOUT, timeout.output or b""
    try:
        with open(counts) as f:
            first = f.readline().split()
        instructions = int(first[1])
    except (OSError, IndexError, ValueError):
        instructions = None
    return instructions, status, output.decode("utf-8", "replace")


def run_table(args):
    work = args.work
    docs = os.path.join(work, "docs")
    counts_dir = os.path.join(work, "counts")
    home = os.path.join(work, "home")
    for d in (docs, counts_dir, home):
        os.makedirs(d, exist_ok=True)
    make_certs(args.certs)
    doc_sizes = make_documents(args.make_feed, docs)
    ports = start_servers(docs, args.certs)
    cases, root_count = make_cases(ports, args.certs, work)
    if args.only:
        cases = [c for c in cases if re.search(args.only, c.name)]
        if not cases:
            sys.exit("router-cost: no case matches %r" % args.only)
    curl = os.path.join(args.curl_root, "usr/bin/curl")

    base_env = {"PATH": "/usr/bin:/bin", "HOME": home, "LC_ALL": "C.UTF-8"}
    jobs = []
    for i, case in enumerate(cases):
        env = dict(base_env, **case.env)
        tool_counts = os.path.join(counts_dir, "%02d-repowatch.txt" % i)
        curl_counts = os.path.join(counts_dir, "%02d-curl.txt" % i)
        jobs.append((i, "repowatch", [args.qemu, "-cpu", "24Kc", "-plugin",
                                      "%s,out=%s,blocks=on" % (args.plugin, tool_counts),
                                      args.bin, *case.tool], env, tool_counts))
        jobs.append((i, "curl", [args.qemu, "-L", args.curl_root, "-cpu", "24Kf", "-plugin",
                                 "%s,out=%s" % (args.plugin, curl_counts), curl, *case.curl],
                     dict(base_env, **curl_env(case.env)), curl_counts))
    # The file's runs first, then curl's, so that the servers can tell whose handshakes
    # chose which cipher suite.
    results = {}
    for client in ("repowatch", "curl"):
        TlsServer.client[0] = client
        with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
            futures = {pool.submit(counted, command, env, out): (i, who)
                       for i, who, command, env, out in jobs if who == client}
            for future in concurrent.futures.as_completed(futures):
                results[futures[future]] = future.result()

    failures = []
    for i, case in enumerate(cases):
        for who in ("repowatch", "curl"):
            instructions, status, output = results[(i, who)]
            ok = instructions is not None and status == 0
            if who == "repowatch":
                ok = ok and all(h in output for h in case.headings) and "出错" not in output
            if not ok:
                failures.append("%s, %s: exit status %s, %s instructions, output:\n%s" % (
                    case.name, who, status, instructions, output[-1500:]))
                results[(i, who)] = (None, status, output)
    # A failed run shows as such in the table and fails the script at the end.
    for failure in failures:
        print("router-cost: run failed: " + failure, file=sys.stderr)

    size = os.path.getsize(args.bin)
    lines = []
    lines.append("file: %s, %s bytes stripped" % (args.bin, format(size, ",")))
    lines.append("curl: Debian 12 curl 7.88.1 for mipsel (OpenSSL 3.0), under -cpu 24Kf")
    lines.append("bundle: the machine's %d roots (/etc/ssl/certs/ca-certificates.crt) and the "
                 "test root as SSL_CERT_FILE; one root: the test root as SSL_CERT_FILE, "
                 "SSL_CERT_DIR an empty folder" % root_count)
    lines.append("HTTPS cases: the 30 KB Atom with gzip; instructions of the whole run, "
                 "qemu-mipsel -cpu 24Kc")
    lines.append("")
    width = max(len(c.name) for c in cases)
    lines.append("%-*s %14s %14s %8s" % (width, "case", "repowatch", "curl", "ratio"))
    figures = {}
    for i, case in enumerate(cases):
        tool = results[(i, "repowatch")][0]
        other = results[(i, "curl")][0]
        figures[case.name] = tool
        ratio = "%.2f" % (tool / other) if tool is not None and other is not None else ""
        lines.append("%-*s %14s %14s %8s" % (width, case.name, mega(tool), mega(other), ratio))
    per_byte = {}
    (small_doc, small, _), (large_doc, large, _) = PER_BYTE
    index = {case.name: i for i, case in enumerate(cases)}
    if small in index and large in index:
        for who in ("repowatch", "curl"):
            counts = [results[(index[name], who)][0] for name in (small, large)]
            if None not in counts:
                per_byte[who] = (counts[1] - counts[0]) / (doc_sizes[large_doc] -
                                                           doc_sizes[small_doc])
        lines.append("%-*s %14s %14s" % (width, "per byte, %s to %s" % (
            small[len("HTTP "):], large[len("HTTP "):]), *(
            "%.2f" % per_byte[who] if who in per_byte else "failed"
            for who in ("repowatch", "curl"))))
    lines.append("")
    labels = sorted({label for _, label in TlsServer.suites})
    if labels:
        width = max(len(label) for label in labels)
        lines.append("%-*s %-32s %s" % (width, "cipher suite chosen", "repowatch", "curl"))
        for label in labels:
            lines.append("%-*s %-32s %s" % (width, label, *(
                ", ".join(sorted(TlsServer.suites.get((who, label), ()))) or "-"
                for who in ("repowatch", "curl"))))
        lines.append("")
    lines += targets({k: v for k, v in figures.items() if v is not None}, size)
    # The per-byte documents are far larger than any real feed: the split is of the largest
    # of the other runs.
    ran = [i for i in range(len(cases)) if results[(i, "repowatch")][0] is not None and
           cases[i].name not in (small, large)]
    if ran:
        largest = max(ran, key=lambda i: results[(i, "repowatch")][0])
        lines.append("")
        lines.append("split of the largest run, %s (%s instructions):" % (
            cases[largest].name, format(results[(largest, "repowatch")][0], ",")))
        blocks = os.path.join(counts_dir, "%02d-repowatch.txt" % largest)
        lines += split_lines(args.bin, blocks)
    text = "\n".join(lines) + "\n"
    sys.stdout.write(text)

    if args.save:
        os.makedirs(args.save, exist_ok=True)
        with open(os.path.join(args.save, "router-cost.txt"), "w") as f:
            f.write(text)
        with open(os.path.join(args.save, "router-cost.tsv"), "w") as f:
            f.write("case\trepowatch\tcurl\n")
            for i, case in enumerate(cases):
                f.write("%s\t%s\t%s\n" % (case.name, results[(i, "repowatch")][0],
                                          results[(i, "curl")][0]))
            if per_byte:
                f.write("per byte\t%s\t%s\n" % tuple(
                    "%.4f" % per_byte[who] if who in per_byte else None
                    for who in ("repowatch", "curl")))
        shutil.copytree(counts_dir, os.path.join(args.save, "counts"), dirs_exist_ok=True)
    if failures:
        sys.exit("router-cost: %d runs failed (above)" % len(failures))


def mega(n):
    if n is None:
        return "failed"
    return "%.2f M" % (n / 1e6) if n < 10_000_000 else "%.1f M" % (n / 1e6)


def targets(figures, size):
    """The verdicts on the targets whose cases ran."""
    def verdict(ok):
        return "ok  " if ok else "MISS"
    lines = ["%s stripped file at most %s bytes: %s" % (
        verdict(size <= SIZE_TARGET), format(SIZE_TARGET, ","), format(size, ","))]
    for trust, target in (("bundle", BUNDLE_TARGET), ("one root", ONE_ROOT_TARGET)):
        one = figures.get("HTTPS TLS 1.3 ECDSA P-256, " + trust)
        both = figures.get("-all HTTPS TLS 1.3 ECDSA P-256, " + trust)
        if one is not None:
            lines.append("%s HTTPS -r TLS 1.3 ECDSA, %s, at most %s: %s" % (
                verdict(one <= target), trust, mega(target), mega(one)))
        if one is not None and both is not None:
            lines.append("%s -all at most twice -r (%s): %.2f x" % (
                verdict(both <= 2 * one), trust, both / one))
    for name, before in HTTP_BEFORE.items():
        if name in figures:
            lines.append("%s %s no more than before (%s): %s" % (
                verdict(figures[name] <= before * HTTP_SLACK), name, mega(before),
                mega(figures[name])))
    return lines


# --- The split ------------------------------------------------------------------------------

def nm(path):
    """(address, size or None, type, name) of every defined symbol, by address."""
    out = subprocess.run(["mipsel-linux-gnu-nm", "-n", "-S", "--defined-only", path],
                         check=True, stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL).stdout.decode("utf-8", "replace")
    symbols = []
    for line in out.splitlines():
        parts = line.split()
        if len(parts) == 4:
            symbols.append((int(parts[0], 16), int(parts[1], 16), parts[2], parts[3]))
        elif len(parts) == 3:
            symbols.append((int(parts[0], 16), None, parts[1], parts[2]))
    return symbols


LLVM_NM = "llvm-nm-16"  # reads the bitcode of Zig 0.11's clang (LTO objects)


_llvm_lock = threading.Lock()


def ensure_llvm_nm():
    """True when llvm-nm-16 can run: installed with apt-get (as root) on first need."""
    with _llvm_lock:
        return _ensure_llvm_nm()


@functools.lru_cache(maxsize=None)
def _ensure_llvm_nm():
    if shutil.which(LLVM_NM):
        return True
    if os.geteuid() != 0:
        return False
    print("router-cost: installing llvm-16 for %s (bitcode members)" % LLVM_NM, file=sys.stderr)
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    apt = ["apt-get", "-o", "DPkg::Lock::Timeout=600"]
    subprocess.run(apt + ["update", "-qq"], env=env, stdout=sys.stderr)
    subprocess.run(apt + ["install", "-y", "-qq", "--no-install-recommends", "llvm-16"],
                   env=env, stdout=sys.stderr)
    return shutil.which(LLVM_NM) is not None


def archive_names(path):
    """{name: strong} for the functions and objects an archive or object file defines.
    binutils' nm reads no LLVM bitcode; llvm-nm-16 (Debian's llvm-16), where installed,
    reads those members too. Also returns whether members were left unread."""
    result = subprocess.run(["mipsel-linux-gnu-nm", "--defined-only", path],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    outputs = [result.stdout]
    # Its words for a bitcode member: no BFD target reads it, or the LLVM plugin it tries
    # (the message on standard output) is too old for the bitcode.
    said = result.stdout + result.stderr
    unread = b"format not recognized" in said or b"failed to create LTO module" in said
    if unread and ensure_llvm_nm():
        llvm = subprocess.run([LLVM_NM, "--defined-only", path], stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL)
        outputs.append(llvm.stdout)
        unread = llvm.returncode != 0
    names = {}
    for output in outputs:
        for line in output.decode("utf-8", "replace").splitlines():
            parts = line.split()
            if len(parts) >= 2 and len(parts[-2]) == 1:
                kind, name = parts[-2], parts[-1]
                strong = kind not in "wWvV"
                names[name] = names.get(name, False) or strong
    return names, unread


def is_mipsel_elf(path):
    """True for a 32-bit little-endian MIPS ELF object, or an archive whose first object
    is one."""
    def mipsel(ident):
        return ident[:4] == b"\x7fELF" and ident[4] == 1 and ident[5] == 1 and ident[18] == 8
    try:
        with open(path, "rb") as f:
            magic = f.read(8)
            if magic != b"!<arch>\n":
                return mipsel(magic + f.read(12))
            while True:
                header = f.read(60)
                if len(header) < 60:
                    return False
                name, size = header[:16].strip(), int(header[48:58])
                if name in (b"/", b"//", b"/SYM64/"):  # symbol table, long names
                    f.seek(size + (size & 1), os.SEEK_CUR)
                    continue
                return mipsel(f.read(20))
    except (OSError, ValueError):
        return False


RUNTIME_ARCHIVES = {"libc.a": "musl", "crt1.o": "musl", "crti.o": "musl", "crtn.o": "musl",
                    "libc++.a": "libc++", "libc++abi.a": "libc++", "libunwind.a": "libc++",
                    "libcompiler_rt.a": "compiler-rt"}
RUNTIME_REST = "(in no archive found)"


def library_map(build):
    """{name: library} from the objects and archives that make up the file, best first:
    a strong definition over a weak one, the project over the libraries over the runtime."""
    sources = []  # (rank, library, path)
    for path in glob.glob(os.path.join(build, "**", "CMakeFiles", "*.dir", "**", "*.o"),
                          recursive=True):
        part = path.split(os.sep + "CMakeFiles" + os.sep, 1)[1].split(os.sep, 1)[0]
        if part.startswith("rw_") or part == "repowatch.dir":
            sources.append((0, "repowatch", path))
    libs = None
    try:
        libs = open(os.path.join(build, ".cross-libs")).read().strip()
    except OSError:
        pass
    if libs:
        for path in sorted(glob.glob(os.path.join(libs, "prefix", "lib", "*.a"))):
            name = os.path.basename(path)[:-2]
            if name.startswith("libgtest") or name.startswith("libgmock"):
                continue
            sources.append((1, name, path))
        # The runtime Zig built for the target, found through the cache its wrappers name.
        try:
            wrapper = open(os.path.join(libs, "bin", "cc")).read()
            zig_cache = re.search(r"ZIG_GLOBAL_CACHE_DIR='([^']*)'", wrapper).group(1)
        except (OSError, AttributeError):
            zig_cache = None
        if zig_cache:
            for archive, library in RUNTIME_ARCHIVES.items():
                for path in glob.glob(os.path.join(zig_cache, "o", "*", archive)):
                    if is_mipsel_elf(path):
                        sources.append((2, library, path))
    best = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=8) as pool:
        named = list(pool.map(lambda s: (s, archive_names(s[2])), sources))
    unread = sorted({os.path.basename(s[2]) for s, (_, left) in named if left})
    if unread:
        print("router-cost: members of %s are LLVM bitcode, which binutils' nm cannot read "
              "and %s is missing for: their functions count as %r" % (
                  ", ".join(unread[:8]) + (" ..." if len(unread) > 8 else ""), LLVM_NM,
                  RUNTIME_REST), file=sys.stderr)
    for (rank, library, _), (names, _) in named:
        for name, strong in names.items():
            score = (0 if strong else 1, rank)
            if name not in best or score < best[name][0]:
                best[name] = (score, library)
    return {name: library for name, (_, library) in best.items()}


def library_of(name, libraries):
    if name in libraries:
        return libraries[name]
    # Clones and local copies the compiler renamed: foo.llvm.123, foo.cold, foo.constprop.0.
    base = name.split(".", 1)[0]
    if base in libraries:
        return libraries[base]
    return RUNTIME_REST


def read_blocks(path):
    """The plugin's blocks, in the order they were first translated; the file's total must
    be their sum, or the file holds no blocks (written without blocks=on)."""
    blocks = []
    with open(path) as f:
        total = int(f.readline().split()[1])
        for line in f:
            address, insns, count = line.split()
            blocks.append((int(address, 16), int(insns), int(count)))
    if sum(insns * count for _, insns, count in blocks) != total:
        sys.exit("router-cost: %s: the blocks do not add up to the count %d (no blocks=on?)" %
                 (path, total))
    return blocks


def entry_point(path):
    """(e_type, e_entry) of a 32-bit little-endian ELF file."""
    with open(path, "rb") as f:
        header = f.read(32)
    return int.from_bytes(header[16:18], "little"), int.from_bytes(header[24:28], "little")


def function_at(symbols, starts, at):
    """The name of the function holding address at: the nearest one starting at or before
    it that reaches it (a few back, past a smaller one nested in a larger one)."""
    i = bisect.bisect_right(starts, at) - 1
    for j in range(i, max(i - 8, -1), -1):
        start, size, _, name = symbols[j]
        if size is None and j == i or size is not None and at < start + size:
            return name
    return "(outside the file)"


def split(bin_path, blocks_path):
    """({library: instructions}, {function: instructions}, total)."""
    unstripped = bin_path + ".unstripped"
    if not os.path.exists(unstripped):
        unstripped = bin_path
    # Functions by start; of aliases at one address the global, longest one; labels of
    # no size are left out (a size of None is a symbol nm knows no size for).
    chosen = {}
    for symbol in nm(unstripped):
        address, size, kind, _ = symbol
        if kind not in "tTwWiI" or size == 0:
            continue
        rank = (kind.isupper(), size or 0)
        if address not in chosen or rank > chosen[address][0]:
            chosen[address] = (rank, symbol)
    symbols = [chosen[a][1] for a in sorted(chosen)]
    starts = [s[0] for s in symbols]
    blocks = read_blocks(blocks_path)
    # A position-independent file is loaded at an offset: the first block is the entry.
    bias = 0
    kind, entry = entry_point(unstripped)
    if kind == 3 and blocks:
        bias = blocks[0][0] - entry
    functions = collections.Counter()
    total = 0
    for address, insns, count in blocks:
        total += insns * count
        for k in range(insns):
            at = address + k * MIPS_INSN - bias
            functions[function_at(symbols, starts, at)] += count
    libraries = library_map(os.path.dirname(bin_path))
    by_library = collections.Counter()
    for name, n in functions.items():
        library = "(outside the file)" if name == "(outside the file)" else \
            library_of(name, libraries)
        by_library[library] += n
    return by_library, functions, total, libraries


def split_lines(bin_path, blocks_path, top=20):
    by_library, functions, total, libraries = split(bin_path, blocks_path)
    lines = ["%-28s %14s %7s" % ("library", "instructions", "share")]
    for library, n in by_library.most_common():
        lines.append("%-28s %14s %6.1f%%" % (library, format(n, ","), 100.0 * n / total))
    lines.append("")
    lines.append("%-60s %-12s %14s %7s" % ("costliest functions", "library", "instructions",
                                           "share"))
    for name, n in functions.most_common(top):
        library = "(outside the file)" if name == "(outside the file)" else \
            library_of(name, libraries)
        shown = name if len(name) <= 60 else name[:57] + "..."
        lines.append("%-60s %-12s %14s %6.1f%%" % (shown, library, format(n, ","),
                                                   100.0 * n / total))
    return lines


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    commands = parser.add_subparsers(dest="command", required=True)
    table = commands.add_parser("table")
    for option in ("--bin", "--qemu", "--plugin", "--curl-root", "--make-feed", "--certs",
                   "--work"):
        table.add_argument(option, required=True)
    table.add_argument("--jobs", type=int, default=4)
    table.add_argument("--save")
    table.add_argument("--only", help="run only the cases whose name this regex finds")
    one = commands.add_parser("split")
    one.add_argument("--bin", required=True)
    one.add_argument("--blocks", required=True)
    args = parser.parse_args()
    if args.command == "table":
        run_table(args)
    else:
        print("\n".join(split_lines(args.bin, args.blocks)))


if __name__ == "__main__":
    main()
