"""The Debian package of a build: ./package.sh deb --build DIR builds it, the test unpacks it
with dpkg-deb -x (nothing is installed on the machine), runs the unpacked tool against a
loopback feed and checks the control fields and the manual page.

Usage: REPOWATCH_BUILD_DIR=build python3 tests/packaging/deb_test.py -v
(CTest runs it for every native build.)
"""

import gzip
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

TESTS = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SOURCE = os.path.dirname(TESTS)
sys.path.insert(0, TESTS)

import harness  # noqa: E402
from test_feeds import RELEASES, RELEASE_BLOCKS  # noqa: E402

BUILD = os.environ.get("REPOWATCH_BUILD_DIR", "")
# ON when the build carries the hardening flags (cmake/hardening.cmake); sanitizer builds and
# -DREPOWATCH_HARDENING=OFF do not.
HARDENED = os.environ.get("REPOWATCH_HARDENED") == "ON"
# Every line hardening-check prints for a hardened file, with the answers it may give. Its
# stack-clash line looks only for the probe loop of a stack allocation whose size is known at
# run time, which the tool makes none of ("unknown"); the probes of large fixed frames are
# checked in the disassembly instead.
HARDENING_REPORT = {
    "Position Independent Executable": ("yes",),
    "Stack protected": ("yes",),
    "Fortify Source functions": ("yes",),
    "Read-only relocations": ("yes",),
    "Immediate binding": ("yes",),
    "Stack clash protection": ("yes", "unknown, no -fstack-clash-protection instructions found"),
    "Control flow integrity": ("yes",),
}
# A fixed time, so that the package's times can be checked.
EPOCH = "1700000000"
# Every variable the tool reads; the page must describe each.
ENVIRONMENT = ("SSL_CERT_FILE", "SSL_CERT_DIR", "REPOWATCH_STALL_TIMEOUT",
               "REPOWATCH_TRANSFER_TIMEOUT", "TZ")


def project_version():
    with open(os.path.join(SOURCE, "CMakeLists.txt"), encoding="utf-8") as f:
        return re.search(r"^project\(repowatch VERSION ([0-9.]+)", f.read(), re.M).group(1)


def output(*command, **kwargs):
    return subprocess.run(command, check=True, capture_output=True, **kwargs).stdout.decode()


def owning_package(path):
    """The Debian package that installed `path` (dpkg knows files under /lib or /usr/lib,
    whichever the package names)."""
    candidates = [path, os.path.realpath(path)]
    for p in list(candidates):
        candidates.append(p[4:] if p.startswith("/usr/") else "/usr" + p)
    for candidate in candidates:
        done = subprocess.run(["dpkg", "-S", candidate], capture_output=True)
        if done.returncode == 0:
            return done.stdout.decode().split(":")[0].strip()
    raise AssertionError("no package owns " + path)


@unittest.skipUnless(BUILD, "REPOWATCH_BUILD_DIR is not set")
class DebPackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="repowatch-deb-")
        env = dict(os.environ, SOURCE_DATE_EPOCH=EPOCH)
        done = subprocess.run([os.path.join(SOURCE, "package.sh"), "deb", "--build", BUILD,
                               "--out", os.path.join(cls.tmp, "out"), "--no-lint"],
                              capture_output=True, env=env, stdin=subprocess.DEVNULL)
        if done.returncode != 0:
            shutil.rmtree(cls.tmp)
            raise AssertionError("package.sh deb failed:\n" + done.stderr.decode())
        cls.deb = done.stdout.decode().strip().splitlines()[-1]
        cls.root = os.path.join(cls.tmp, "root")
        subprocess.run(["dpkg-deb", "-x", cls.deb, cls.root], check=True)
        cls.tool = os.path.join(cls.root, "usr", "bin", "repowatch")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp)

    def field(self, name):
        return output("dpkg-deb", "-f", self.deb, name).strip()

    def page(self):
        with gzip.open(os.path.join(self.root, "usr/share/man/man1/repowatch.1.gz")) as f:
            return f.read().decode("utf-8")

    def test_name_and_fields(self):
        version = project_version()
        arch = output("dpkg", "--print-architecture").strip()
        self.assertEqual(os.path.basename(self.deb), "repowatch_%s_%s.deb" % (version, arch))
        self.assertEqual(self.field("Package"), "repowatch")
        self.assertEqual(self.field("Version"), version)
        self.assertEqual(self.field("Architecture"), arch)
        self.assertRegex(self.field("Maintainer"), r"^[^<>]+ <[^<>@]+@[^<>@]+>$")
        self.assertRegex(self.field("Installed-Size"), r"^[1-9][0-9]*$")
        self.assertRegex(self.field("Description"), r"^\S.*\n .+")
        self.assertTrue(os.path.isfile(os.path.join(self.root, "usr/share/doc/repowatch/copyright")))
        with gzip.open(os.path.join(self.root, "usr/share/doc/repowatch/changelog.gz")) as f:
            self.assertTrue(f.read().decode().startswith("repowatch (%s) " % version))

    def test_contents_are_owned_by_root_with_the_fixed_time(self):
        listing = output("dpkg-deb", "-c", self.deb).splitlines()
        self.assertIn("./usr/bin/repowatch", " ".join(listing))
        for line in listing:
            self.assertIn(" root/root ", line)
            self.assertIn(" 2023-11-14 22:13 ", line)  # 1700000000, UTC
        self.assertEqual(os.stat(self.tool).st_mode & 0o7777, 0o755)

    def test_depends_names_the_packages_of_the_linked_libraries(self):
        # The libraries the tool names, resolved as the loader does, and their owners.
        needed = re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]",
                            output("readelf", "-d", self.tool, env=dict(os.environ, LC_ALL="C")))
        resolved = dict(re.findall(r"^\s*(\S+) => (/\S+)", output("ldd", self.tool), re.M))
        expected = {owning_package(resolved[soname]) for soname in needed}
        depends = {re.sub(r"[ (:].*", "", part.strip()) for part in self.field("Depends").split(",")}
        self.assertTrue(needed)
        self.assertEqual(depends, expected)

    def test_unpacked_tool_reads_a_loopback_feed(self):
        saved = harness.BIN
        harness.BIN = self.tool
        try:
            with tempfile.TemporaryDirectory() as out, harness.HttpServer() as server:
                server.serve("/octo/widget/releases.atom", RELEASES)
                status, stdout, stderr = harness.run_tool(
                    ["-u", server.url("/octo/widget"), "-n", "2", "-o", out])
                with open(os.path.join(out, "releases.atom"), encoding="utf-8") as f:
                    report = f.read()
        finally:
            harness.BIN = saved
        self.assertEqual((status, stderr), (0, b""))
        self.assertEqual(stdout.decode("utf-8"), "=== 发布版本信息 ===\n" + RELEASE_BLOCKS)
        self.assertEqual(report, RELEASE_BLOCKS)

    def require(self, program):
        if not shutil.which(program):
            self.fail("%s is missing (scripts/install-deps.sh --package installs it)" % program)

    @unittest.skipUnless(HARDENED, "the build is not hardened")
    def test_hardening_check_finds_every_mitigation(self):
        self.require("hardening-check")
        done = subprocess.run(["hardening-check", self.tool], capture_output=True,
                              env=dict(os.environ, LC_ALL="C"))
        lines = done.stdout.decode().splitlines()
        self.assertEqual(lines[0], self.tool + ":")
        report = dict(line.strip().split(": ", 1) for line in lines[1:] if line.strip())
        # Indirect branch tracking and shadow stacks are an x86-64 matter.
        expected = dict(HARDENING_REPORT)
        if os.uname().machine != "x86_64":
            del expected["Control flow integrity"]
            report.pop("Control flow integrity", None)
        self.assertEqual(sorted(report), sorted(expected))
        for name, answers in expected.items():
            self.assertTrue(report[name].startswith(answers), "%s: %s" % (name, report[name]))
        self.assertEqual(done.returncode, 0, done.stdout.decode())

    @unittest.skipUnless(HARDENED and os.uname().machine == "x86_64", "the build is not hardened")
    def test_large_stack_frames_are_probed_page_by_page(self):
        # gzip's 16 KiB output buffer lives on the stack: with stack-clash protection the frame
        # is reached one page at a time, each page touched (or ..., 0x0) before the next.
        disassembly = output("objdump", "-d", "--no-show-raw-insn", "-M", "intel", self.tool)
        probe = re.search(r"sub\s+rsp,0x1000\n\s*[0-9a-f]+:\s+or\s+QWORD PTR \[rsp\],0x0\n",
                          disassembly)
        self.assertTrue(probe, "no page-by-page probe of a large stack frame in " + self.tool)

    @unittest.skipUnless(HARDENED, "the build is not hardened")
    def test_lintian_reports_no_hardening_tag(self):
        self.require("lintian")
        root = ["--allow-root"] if os.getuid() == 0 else []
        done = subprocess.run(["lintian", "-I"] + root + [self.deb], capture_output=True)
        self.assertEqual(done.returncode, 0, done.stdout.decode() + done.stderr.decode())
        tags = re.findall(r"^[EWIPX]: repowatch(?: \w+)?: (\S+)", done.stdout.decode(), re.M)
        self.assertEqual([tag for tag in tags if tag.startswith("hardening-")], [])

    def test_page_is_in_place_and_renders_clean(self):
        page = self.page()
        self.assertTrue(page.startswith(".\\\""), "the page starts with its comment")
        self.assertRegex(page, r'\n\.TH REPOWATCH 1 \S+ "repowatch %s"' % re.escape(project_version()))
        # As man(1) formats it for a terminal, every warning on.
        groff = subprocess.run(["groff", "-k", "-ww", "-z", "-Tutf8", "-man"], input=page.encode(),
                               capture_output=True)
        self.assertEqual((groff.returncode, groff.stderr.decode()), (0, ""))
        if shutil.which("man"):
            path = os.path.join(self.root, "usr/share/man/man1/repowatch.1.gz")
            shown = subprocess.run(["man", "-l", path], capture_output=True,
                                   env=dict(os.environ, MANROFFOPT="-ww", LANG="C.UTF-8",
                                            MANPAGER="cat", PAGER="cat"))
            self.assertEqual((shown.returncode, shown.stderr.decode()), (0, ""))
            self.assertIn("REPOWATCH_TRANSFER_TIMEOUT", shown.stdout.decode("utf-8"))
        if shutil.which("mandoc"):
            mandoc = subprocess.run(["mandoc", "-T", "lint", "-W", "warning"],
                                    input=page.encode(), capture_output=True)
            self.assertEqual((mandoc.returncode, mandoc.stdout.decode() + mandoc.stderr.decode()),
                             (0, ""))

    def test_page_describes_every_option_and_variable_of_the_tool(self):
        page = self.page()
        # The options as the tool itself lists them.
        done = subprocess.run([self.tool, "-h"], capture_output=True)
        names = re.findall(r"^  -(\w+)", done.stderr.decode(), re.M)
        self.assertEqual(sorted(names), ["all", "c", "n", "o", "r", "u"])
        options = page[page.index("\n.SH OPTIONS"):page.index("\n.SH OUTPUT")]
        for name in names + ["h"]:
            self.assertRegex(options, r"\n\.B[IR]? \\-%s\b" % name)
        self.assertIn("\\-help", options)
        # Every variable the sources read, and those the tool is known to read.
        read = set()
        for directory, _, files in os.walk(SOURCE):
            if os.path.relpath(directory, SOURCE).split(os.sep)[0] in ("app", "feed", "report", "util"):
                for name in files:
                    if name.endswith((".cpp", ".h")) and not name.endswith("_test.cpp"):
                        with open(os.path.join(directory, name), encoding="utf-8") as f:
                            read.update(re.findall(r'(?:getenv|Environment)\("([A-Z_]+)"\)', f.read()))
        self.assertIn("SSL_CERT_FILE", read)
        environment = page[page.index("\n.SH ENVIRONMENT"):page.index("\n.SH FILES")]
        for variable in sorted(read | set(ENVIRONMENT)):
            self.assertIn("\n.B %s\n" % variable, environment)
        status_section = page[page.index("\n.SH EXIT STATUS"):page.index("\n.SH ENVIRONMENT")]
        self.assertEqual(re.findall(r"\n\.B (\d+)\n", status_section), ["0", "2"])
        self.assertIn("\n.SH LIMITS\n", page)

@unittest.skipUnless(BUILD, "REPOWATCH_BUILD_DIR is not set")
class StaticDebPackageTest(unittest.TestCase):
    """The variant around a static file: a small static program of this machine stands in
    for the tool."""

    def test_static_file_is_packed_unchanged_without_dependencies(self):
        with tempfile.TemporaryDirectory() as tmp:
            program = os.path.join(tmp, "stand-in")
            with open(program + ".c", "w") as f:
                f.write("int main(void) { return 0; }\n")
            subprocess.run(["cc", "-static", "-s", "-o", program, program + ".c"], check=True)
            done = subprocess.run([os.path.join(SOURCE, "package.sh"), "deb", "--static", program,
                                   "--build", BUILD, "--out", os.path.join(tmp, "out"), "--no-lint"],
                                  capture_output=True, stdin=subprocess.DEVNULL,
                                  env=dict(os.environ, SOURCE_DATE_EPOCH=EPOCH))
            self.assertEqual(done.returncode, 0, done.stderr.decode())
            deb = done.stdout.decode().strip()
            arch = output("dpkg", "--print-architecture").strip()
            self.assertEqual(os.path.basename(deb), "repowatch_%s_%s.deb" % (project_version(), arch))
            fields = output("dpkg-deb", "-f", deb)
            self.assertIn("\nArchitecture: %s\n" % arch, "\n" + fields)
            self.assertNotIn("Depends:", fields)
            root = os.path.join(tmp, "root")
            subprocess.run(["dpkg-deb", "-x", deb, root], check=True)
            with open(program, "rb") as f, open(os.path.join(root, "usr/bin/repowatch"), "rb") as g:
                self.assertTrue(f.read() == g.read(), "the packed file differs")
            self.assertTrue(os.path.isfile(os.path.join(root, "usr/share/man/man1/repowatch.1.gz")))
            with open(os.path.join(root, "usr/share/lintian/overrides/repowatch")) as f:
                self.assertIn("repowatch: statically-linked-binary [usr/bin/repowatch]", f.read())
            # A dynamic file is refused.
            done = subprocess.run([os.path.join(SOURCE, "package.sh"), "deb", "--static",
                                   os.path.realpath(sys.executable), "--build", BUILD, "--out", os.path.join(tmp, "refused"),
                                   "--no-lint"], capture_output=True, stdin=subprocess.DEVNULL)
            self.assertEqual(done.returncode, 1)
            self.assertIn("not a static executable", done.stderr.decode())


if __name__ == "__main__":
    unittest.main()
